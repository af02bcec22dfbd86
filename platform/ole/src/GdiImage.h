// Decoded pixels to GDI objects and back.
#pragma once

#include "codecs/Image.h"
#include "core/WinTypes.h"

namespace ole::detail {

using codecs::DecodedIcon;
using codecs::DecodedImage;
using codecs::PixelAllocator;

// A screen-compatible 32-bit bitmap holding the image (alpha dropped). 0 on failure.
win::HBITMAP CreateBitmapFromImage(const DecodedImage& image);

// Memory that a bitmap can take over as its pixels (any thread).
PixelAllocator BitmapMemory();
// Clears the alpha byte of every pixel, so that the words are what a bitmap holds (any thread).
void DropAlpha(DecodedImage* image);
// A bitmap whose pixels are the image's own memory, when it came from BitmapMemory() and its
// alpha is dropped (the image is left empty); otherwise a copy as CreateBitmapFromImage makes.
win::HBITMAP TakeBitmapFromImage(DecodedImage* image);

// An icon or cursor: a 1-bit AND mask and a 32-bit colour image, which carries the alpha of
// images that have one. 0 on failure.
win::HICON CreateIconFromImage(const DecodedIcon& icon);

// Reads any bitmap back as opaque pixels.
bool ReadBitmapImage(win::HBITMAP bitmap, DecodedImage* out);

// Reads an icon back: colour (with alpha when it has some), mask, kind and hot spot.
bool ReadIconImage(win::HICON icon, DecodedIcon* out);

}  // namespace ole::detail
