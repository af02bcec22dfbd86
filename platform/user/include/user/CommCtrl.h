// The common-controls tooltip window class, "tooltips_class32": one window shows the tip of
// whichever of its tools the pointer rests on. Tools see the pointer through TTM_RELAYEVENT and
// supply their text on request (TTN_NEEDTEXTA in WM_NOTIFY) when registered with
// LPSTR_TEXTCALLBACKA.
#pragma once

#include "user/User.h"

namespace win {

inline constexpr const char* TOOLTIPS_CLASSA = "tooltips_class32";

// Tooltip window styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;  // also while the tool's window is inactive
constexpr DWORD TTS_NOPREFIX = 0x02;   // keep '&' in the text

// Tool flags.
constexpr UINT TTF_IDISHWND = 0x0001;  // uId is a window: the tool is its client area
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRANSPARENT = 0x0100;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;
constexpr UINT TTM_DELTOOLA = WM_USER + 5;
constexpr UINT TTM_NEWTOOLRECTA = WM_USER + 6;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_UPDATETIPTEXTA = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_POP = WM_USER + 28;

// TTM_SETDELAYTIME
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

// Notification codes (NMHDR::code; negative numbers as unsigned).
constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
constexpr UINT TTN_NEEDTEXTA = TTN_FIRST;
constexpr UINT TTN_GETDISPINFOA = TTN_NEEDTEXTA;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

// The text is asked for each time the tip is about to show.
inline char* const LPSTR_TEXTCALLBACKA = reinterpret_cast<char*>(static_cast<std::intptr_t>(-1));

struct TOOLINFOA {
    UINT cbSize = sizeof(TOOLINFOA);
    UINT uFlags = 0;
    HWND hwnd = 0;     // the window that gets the notifications
    UINT_PTR uId = 0;  // the tool's id, or its window with TTF_IDISHWND
    RECT rect;         // the tool's area in hwnd's client coordinates (without TTF_IDISHWND)
    HINSTANCE hinst = 0;
    char* lpszText = nullptr;  // ANSI text, or LPSTR_TEXTCALLBACKA
    LPARAM lParam = 0;
    void* lpReserved = nullptr;
};

struct NMTTDISPINFOA {
    NMHDR hdr;
    char* lpszText = nullptr;  // starts out pointing at szText
    char szText[80] = {};
    HINSTANCE hinst = 0;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};

// The classes are always registered here; kept for the programs that call it.
void InitCommonControls();

}  // namespace win
