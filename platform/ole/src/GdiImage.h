// Decoded pixels to GDI objects and back.
#pragma once

#include "DecodedImage.h"
#include "core/WinTypes.h"

namespace ole::detail {

// A screen-compatible 32-bit bitmap holding the image (alpha dropped). 0 on failure.
win::HBITMAP CreateBitmapFromImage(const DecodedImage& image);

// An icon or cursor: a 1-bit AND mask and a 32-bit colour image, which carries the alpha of
// images that have one. 0 on failure.
win::HICON CreateIconFromImage(const DecodedIcon& icon);

// Reads any bitmap back as opaque pixels.
bool ReadBitmapImage(win::HBITMAP bitmap, DecodedImage* out);

// Reads an icon back: colour (with alpha when it has some), mask, kind and hot spot.
bool ReadIconImage(win::HICON icon, DecodedIcon* out);

}  // namespace ole::detail
