// Basic value types of the services our programs were written against. Handles are small
// integers into typed tables (see core/HandleTable.h), never pointers.
#pragma once

#include <cstdint>

namespace win {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using HRESULT = std::int32_t;

using COLORREF = std::uint32_t;   // 0x00BBGGRR
using OLE_COLOR = std::uint32_t;  // COLORREF, or 0x80000000 | system colour index

using HANDLE = std::uint32_t;
using HGDIOBJ = HANDLE;
using HDC = HANDLE;
using HBITMAP = HANDLE;
using HPALETTE = HANDLE;
using HBRUSH = HANDLE;
using HPEN = HANDLE;
using HFONT = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HWND = HANDLE;

// BOOL truth values as ints; a true result elsewhere may be any nonzero value, so compare with
// FALSE rather than TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// Failure codes have the high bit set, so each cast keeps the 32-bit pattern and gives a negative
// HRESULT; S_OK and S_FALSE are the only non-negative ones here.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

// Coordinates are signed 32-bit values and start at zero.
struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// Each component is masked to its low 8 bits before shifting, so RGB(255, 128, 0) gives 0x000080FF
// and RGB(256, 0, 0) gives 0.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// These read back the low three bytes only, so the top byte of a system OLE_COLOR is ignored.
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

}  // namespace win
