// Bitmaps made on memory their creator filled first (see GdiPlatform.h).
#include "BufferPool.h"
#include "GdiState.h"
#include "gdi/GdiPlatform.h"

namespace gdi {

using detail::BufferPool;

void* AllocateBitmapMemory(std::size_t bytes) {
    return BufferPool::AcquireOnAnyThread(bytes);
}

void FreeBitmapMemory(void* memory, std::size_t bytes) {
    BufferPool::ReleaseOnAnyThread(static_cast<std::uint8_t*>(memory), bytes);
}

win::HBITMAP CreateBitmapOnMemory(int width, int height, void* memory, std::size_t bytes) {
    if (!memory || width <= 0 || height <= 0) return 0;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (bytes != stride * static_cast<std::size_t>(height)) return 0;
    // Made as any bitmap of that size would be, then its own pixels swapped for the memory.
    detail::Bitmap* b = nullptr;
    const win::HBITMAP h = detail::NewBitmap(
        {detail::PixelFormat::Rgb32, width, height, 32, false, false, true}, &b);
    if (!h) return 0;
    auto* pixels = static_cast<std::uint8_t*>(memory);
    b->TakeMemory(pixels, bytes, detail::PixelFormat::Rgb32, width, height, pixels,
                  static_cast<std::ptrdiff_t>(stride), false);
    return h;
}

}  // namespace gdi
