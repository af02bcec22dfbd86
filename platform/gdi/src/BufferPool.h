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

    // Memory parked elsewhere (deleted bitmaps kept with their pixels) that the pool takes back
    // before anything it holds itself: `reclaim(size)` hands over a buffer of that rounded size
    // or returns nullptr. Buffers that size and up are mapped, never kept or reclaimed.
    using Reclaim = std::uint8_t* (*)(std::size_t size);
    static void SetReclaim(Reclaim reclaim);
    static std::size_t RoundedSize(std::size_t bytes) {
        return ((bytes == 0 ? 1 : bytes) + kAlign - 1) / kAlign * kAlign;
    }
    static constexpr std::size_t kAlign = 64;
    static constexpr std::size_t kMapThreshold = 1u << 20;

    // For memory filled off the UI thread and then given to a bitmap: these never touch the
    // pool, and what they hand out is memory Release accepts. Uncleared below the mapping size.
    static std::uint8_t* AcquireOnAnyThread(std::size_t bytes);
    static void ReleaseOnAnyThread(std::uint8_t* buffer, std::size_t bytes);
};

}  // namespace gdi::detail
