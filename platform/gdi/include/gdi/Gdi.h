// The drawing services: device contexts, bitmaps, palettes, brushes, pens, fonts, icons, blits
// and text, in the shape our painting code was written against. Everything is software and
// exact to the pixel. Handles are table entries (core/HandleTable.h): a stale or wrong handle
// makes a call fail (0, FALSE or CLR_INVALID), never crash. UI thread only.
#pragma once

#include <cstddef>

#include "core/WinTypes.h"

namespace win {

using HRGN = HANDLE;

// ---- Constants -------------------------------------------------------------------------------

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr HGDIOBJ HGDI_ERROR = 0xFFFFFFFFu;

// Ternary raster operations (the high word's low byte is the truth table).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Map modes. Only MM_TEXT changes nothing; the others are stored and reported.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Stretch modes (stored; stretching is always nearest-neighbour).
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Binary raster operations for pens (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOP = 11;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_ALTERNATE = 8;  // every other pixel; cosmetic pens of ExtCreatePen only
constexpr DWORD PS_STYLE_MASK = 0x0000000F;
constexpr DWORD PS_COSMETIC = 0x00000000;
constexpr DWORD PS_GEOMETRIC = 0x00010000;
constexpr DWORD PS_TYPE_MASK = 0x000F0000;
constexpr DWORD PS_ENDCAP_ROUND = 0x00000000;
constexpr DWORD PS_JOIN_ROUND = 0x00000000;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;
constexpr int DEFAULT_GUI_FONT = 17;

// Object types (GetObjectType, GetCurrentObject).
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_DC = 3;
constexpr UINT OBJ_PAL = 5;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;
constexpr UINT OBJ_REGION = 8;
constexpr UINT OBJ_MEMDC = 10;

// DIB colour usage and compression.
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

// DrawIconEx flags.
constexpr UINT DI_MASK = 1;
constexpr UINT DI_IMAGE = 2;
constexpr UINT DI_NORMAL = 3;

// GetSystemMetrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;

// System colour indexes (GetSysColor; an OLE colour 0x80000000 | index names one).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_COUNT = 25;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

// Font weights and character sets.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;

// DrawTextA format flags.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// ---- Structures ------------------------------------------------------------------------------

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;  // DIB sections only
};

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;  // negative: top-down rows
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

// Room for a full colour table; callers fill only the entries their bit depth uses
// (biClrUsed, or 2^bits when that is 0).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

struct LOGPALETTE {
    WORD palVersion = 0x300;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[256];
};

// Brush styles and hatches.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERNPT = 6;
constexpr int HS_HORIZONTAL = 0;  // -----
constexpr int HS_VERTICAL = 1;    // |||||
constexpr int HS_FDIAGONAL = 2;   // \\\ (top left to bottom right)
constexpr int HS_BDIAGONAL = 3;   // ///// (bottom left to top right)
constexpr int HS_CROSS = 4;       // +++++
constexpr int HS_DIAGCROSS = 5;   // xxxxx

// Region combinations and kinds.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

struct LOGBRUSH {
    UINT lbStyle = 0;  // BS_SOLID, BS_NULL or BS_HATCHED
    COLORREF lbColor = 0;
    LONG lbHatch = 0;
};

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};

struct LOGFONTA {
    LONG lfHeight = 0;  // < 0: character height in pixels; > 0: cell height
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = ANSI_CHARSET;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

struct TEXTMETRICA {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    BYTE tmFirstChar = 0x20;
    BYTE tmLastChar = 0xFF;
    BYTE tmDefaultChar = '?';
    BYTE tmBreakChar = ' ';
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = ANSI_CHARSET;
};

struct ICONINFO {
    BOOL fIcon = TRUE;  // FALSE: a cursor with a hot spot
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    HBITMAP hbmMask = 0;   // AND mask; for a monochrome icon without colour, twice the height
    HBITMAP hbmColor = 0;  // XOR image; 0 for a monochrome icon
};

// ---- Device contexts -------------------------------------------------------------------------

// GetDC(0) is a DC on the whole screen; any other window is served by the window system.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HDC CreateCompatibleDC(HDC hdc);  // 0: compatible with the screen
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);  // the previous object; 0 on failure
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// The new depth; 0 when the saved states' clips would hold more than 2^20 rectangles in all.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);  // negative: relative to the newest

COLORREF SetBkColor(HDC hdc, COLORREF color);  // previous, or CLR_INVALID
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);  // previous, or 0
int GetBkMode(HDC hdc);
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC hdc, POINT* org);

// Clipping in logical coordinates. Returns a region kind: 0 error, 1 null, 2 simple, 3 complex.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, RECT* rect);
// Regions are in device coordinates (the DC's viewport origin does not move them); a region
// selected as the clip is copied, so the caller may change or delete it afterwards. Selecting
// 0 removes the clip.
int SelectClipRgn(HDC hdc, HRGN rgn);
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
// The brush origin (device coordinates): where the (0, 0) pixel of pattern and hatched brushes
// falls. SaveDC keeps it.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC hdc, POINT* org);

// ---- Objects ---------------------------------------------------------------------------------

BOOL DeleteObject(HGDIOBJ obj);  // fails while the object is selected into a DC
int GetObjectA(HGDIOBJ obj, int size, void* out);
inline int GetObject(HGDIOBJ obj, int size, void* out) { return GetObjectA(obj, size, out); }
DWORD GetObjectType(HGDIOBJ obj);
HGDIOBJ GetStockObject(int index);

// ---- Bitmaps ---------------------------------------------------------------------------------

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// planes 1 and bits 1 make a monochrome bitmap; bits 32 a screen-compatible one. `bits` holds
// rows padded to 16 bits, top row first, or is null for a black bitmap.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
// Copies rows of a bitmap to or from a caller's buffer in a DIB layout (the bitmap must not be
// selected into a DC for SetDIBits' target checks; the original services allow either).
int GetDIBits(HDC hdc, HBITMAP bmp, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info,
              UINT usage);
int SetDIBits(HDC hdc, HBITMAP bmp, UINT startScan, UINT scanLines, const void* bits,
              const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC hdc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                  int hSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// ---- Palettes and colours --------------------------------------------------------------------

HPALETTE CreateHalftonePalette(HDC hdc);
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);  // previous, or 0
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);

DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
// Changes the current scheme, as the control panel does; programs see it at once.
BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors);
// Back to the classic default scheme (tests use this to start clean).
void ResetSysColors();
int GetSystemMetrics(int index);

// OLE colour to COLORREF: 0x80000000 | index is a system colour, 0x01000000 | index an entry of
// `pal`, 0x02bbggrr and 0x00bbggrr plain RGB. E_INVALIDARG for anything else.
HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE pal, COLORREF* out);

// ---- Drawing ---------------------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HBRUSH CreatePatternBrush(HBITMAP bmp);
// Lines of `color` on 8 x 8 cells; between them the DC's background colour when the
// background mode is OPAQUE, the destination untouched when it is TRANSPARENT.
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// A packed DIB (header, colour table, bits) as a pattern in its own colours. DIB_RGB_COLORS only.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);

// A pen wider than 1 draws geometrically: the outline of its figure, with round ends and joins,
// solid whatever its style. One-pixel pens draw their style's dashes, the pattern running on
// across the segments of a figure; the gaps take the background colour when the background
// mode is OPAQUE and are left alone when it is TRANSPARENT.
HPEN CreatePen(int style, int width, COLORREF color);
// Cosmetic pens (width 1, PS_ALTERNATE allowed) and geometric ones with round ends and joins;
// the brush must be solid, and user styles are not taken (0).
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
BOOL LineTo(HDC hdc, int x, int y);  // the end point itself is not drawn; one figure a call
BOOL Polyline(HDC hdc, const POINT* points, int count);  // one figure; the position stays
BOOL GetCurrentPositionEx(HDC hdc, POINT* pos);

COLORREF GetPixel(HDC hdc, int x, int y);  // CLR_INVALID outside the bitmap or clip
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop);

// ---- Regions ---------------------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// dest = a <mode> b (b unused for RGN_COPY); returns the kind of the result, or RGN_ERROR.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* box);
BOOL PtInRegion(HRGN rgn, int x, int y);
// Fill a region given in logical coordinates: PaintRgn with the selected brush through the mix
// mode, FillRgn with `brush` as PATCOPY.
BOOL PaintRgn(HDC hdc, HRGN rgn);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);

// ---- Icons -----------------------------------------------------------------------------------

HICON CreateIconIndirect(const ICONINFO* info);  // copies the bitmaps; the caller keeps its own
BOOL GetIconInfo(HICON icon, ICONINFO* info);    // fresh copies the caller must delete
BOOL DestroyIcon(HICON icon);
HICON CopyIcon(HICON icon);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);  // at SM_CXICON x SM_CYICON
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker,
                UINT flags);  // cx or cy 0: the icon's own size

// ---- Fonts and text --------------------------------------------------------------------------

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face);
HFONT CreateFontIndirectA(const LOGFONTA* font);
// Text is in the ANSI code page; TextOutA draws in the text colour, and fills the cell with the
// background colour when the mode is OPAQUE.
BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length);
BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
int GetTextFaceA(HDC hdc, int count, char* face);
int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, UINT format);

}  // namespace win

// ---- Our own accounting, for tests and the window system -----------------------------------

namespace gdi {

struct LiveCounts {
    std::size_t dcs = 0;
    std::size_t bitmaps = 0;
    std::size_t palettes = 0;
    std::size_t brushes = 0;
    std::size_t pens = 0;
    std::size_t fonts = 0;
    std::size_t icons = 0;
    std::size_t regions = 0;
    std::size_t Total() const {
        return dcs + bitmaps + palettes + brushes + pens + fonts + icons + regions;
    }
    bool operator==(const LiveCounts&) const = default;
};

// Objects currently alive, stock objects not counted.
LiveCounts Live();

}  // namespace gdi
