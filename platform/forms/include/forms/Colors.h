// Colours of forms and controls: OLE colours, stored as given and turned into RGB only when
// drawing. The high bit names a system colour.
#pragma once

#include <cstdint>

#include "core/OleColor.h"
#include "core/WinTypes.h"

namespace forms {

using OleColor = core::OleColor;

constexpr OleColor vbScrollBars{0x80000000};
constexpr OleColor vbDesktop{0x80000001};
constexpr OleColor vbActiveTitleBar{0x80000002};
constexpr OleColor vbMenuBar{0x80000004};
constexpr OleColor vbWindowBackground{0x80000005};
constexpr OleColor vbWindowFrame{0x80000006};
constexpr OleColor vbMenuText{0x80000007};
constexpr OleColor vbWindowText{0x80000008};
constexpr OleColor vbHighlight{0x8000000D};
constexpr OleColor vbHighlightText{0x8000000E};
constexpr OleColor vbButtonFace{0x8000000F};
constexpr OleColor vbButtonShadow{0x80000010};
constexpr OleColor vbGrayText{0x80000011};
constexpr OleColor vbButtonText{0x80000012};
constexpr OleColor vb3DHighlight{0x80000014};
constexpr OleColor vb3DDKShadow{0x80000015};
constexpr OleColor vb3DLight{0x80000016};
constexpr OleColor vbInfoText{0x80000017};
constexpr OleColor vbInfoBackground{0x80000018};

constexpr OleColor vbBlack{0x000000};
constexpr OleColor vbRed{0x0000FF};
constexpr OleColor vbGreen{0x00FF00};
constexpr OleColor vbYellow{0x00FFFF};
constexpr OleColor vbBlue{0xFF0000};
constexpr OleColor vbWhite{0xFFFFFF};

// RGB for drawing; an OLE colour that does not translate draws black.
win::COLORREF ToColorRef(OleColor color);

}  // namespace forms
