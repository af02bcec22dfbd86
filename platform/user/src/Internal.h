// Calls between the window system's own modules.
#pragma once

#include <string>

#include "Region.h"
#include "State.h"
#include "WindowTree.h"

namespace user::detail {

// Messages.cpp
win::LRESULT Send(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

// Position.cpp
// Shows or hides without asking whether it changed; sends WM_SHOWWINDOW.
void SetVisible(Window& w, bool visible, bool activate);
// Moves/resizes in parent client coordinates; sends WM_MOVE / WM_SIZE when they change.
void SetBounds(win::HWND hwnd, const win::RECT& rect, bool repaint);
win::HWND HitTestWindow(win::POINT screen, win::HWND within, win::LRESULT* hitCode);
win::RECT DefaultTopLevelRect(int x, int y, int width, int height);
// Sends WM_SIZE and WM_MOVE for whatever changed since they were last sent; WM_SIZE always
// when `sizeKindChanged` (minimized, maximized, restored).
void ReportGeometry(win::HWND hwnd, bool sizeKindChanged = false);
// Minimizes, maximizes or restores a window; `fromNative` when the display already did it.
void SetWindowState(win::HWND hwnd, NativeState state, bool fromNative);

// Input.cpp
// Clears every input reference (capture, focus, hover, press, activation) into a dying subtree.
void ForgetSubtree(win::HWND root);
bool CookInput(win::MSG* out);
// `fromNative` when the display activated it, which then already has its keyboard focus.
void ActivateTopLevel(win::HWND hwnd, win::WORD how, bool fromNative = false);
void ActivateAnotherThan(win::HWND leaving);

// Paint.cpp
void InstallDCProvider();
void InvalidateWindowArea(Window& w, bool includeChildren, bool erase);
// After a window is hidden, moved or destroyed: repaint what it covered in `screenArea`.
void ExposeArea(win::HWND topLevel, const win::RECT& screenArea, win::HWND except);
void ReleaseDCsOf(win::HWND hwnd);
void EnsureSurface(Window& w);
void DestroySurface(Window& w);
void AddDirty(Window& top, const win::RECT& windowArea);
bool NeedsPaint(const Window& w);
std::size_t LiveWindowDCs();
void ReleaseAllDCs();
win::HWND FindWindowToPaint(win::HWND filter);

// NonClient.cpp
win::LRESULT NcHitTest(Window& w, win::POINT screen);
void DrawNonClient(win::HWND hwnd);
bool IsActiveCaption(const Window& w);

// Native.cpp
void CreateNative(Window& w);
void DestroyNative(Window& w);
void UpdateNativeBounds(Window& w);
NativeWindowDesc DescribeNative(const Window& w);
// The start of a window's text that the display system is given as its title.
std::string NativeTitle(std::string_view text);

// ToolTip.cpp
void RegisterToolTipClass();

// Caret.cpp
void HideCaretForPaint(win::HWND hwnd);
void ShowCaretAfterPaint(win::HWND hwnd);
void ForgetCaretOf(win::HWND hwnd);

// Cursors.cpp
void ApplyCursor(win::HCURSOR cursor);

}  // namespace user::detail
