// Pixel memory for bitmaps. Paints create and delete bitmaps of the same few sizes over and
// over, so freed buffers are kept for reuse and a new bitmap rarely reaches the allocator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdi::detail {

class BufferPool {
  public:
    // Zero-filled memory of at least `bytes` bytes, 64-byte aligned; nullptr when out of memory.
    static std::uint8_t* Acquire(std::size_t bytes);
    // The same without the zeroes: whatever a previous user left.
    static std::uint8_t* AcquireUncleared(std::size_t bytes);
    // Gives back a buffer of Acquire(bytes).
    static void Release(std::uint8_t* buffer, std::size_t bytes);

    // For memory filled off the UI thread and then given to a bitmap: these never touch the
    // pool, and what they hand out is memory Release accepts. Uncleared below the mapping size.
    static std::uint8_t* AcquireOnAnyThread(std::size_t bytes);
    static void ReleaseOnAnyThread(std::uint8_t* buffer, std::size_t bytes);
};

}  // namespace gdi::detail
