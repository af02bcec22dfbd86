#include "BufferPool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace gdi::detail {
namespace {

constexpr std::size_t kAlign = BufferPool::kAlign;
constexpr int kMaxKept = 32;
constexpr std::size_t kMaxKeptBytes = 16u << 20;
// Large buffers are not worth keeping; a paint's work bitmaps are small.
constexpr std::size_t kMaxKeptBuffer = 4u << 20;
// Buffers of BufferPool::kMapThreshold bytes and more (the screen, big window surfaces) are
// mapped straight from the system: they arrive zeroed and cost no memory until their pages are
// written.
constexpr std::size_t kMapThreshold = BufferPool::kMapThreshold;
constexpr std::size_t kHugePage = 2u << 20;

std::uint8_t* MapZeroed(std::size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
}

struct Kept {
    std::uint8_t* buffer;
    std::size_t bytes;
};

struct Pool {
    Kept kept[kMaxKept];
    int count = 0;
    std::size_t keptBytes = 0;
    BufferPool::Reclaim reclaim = nullptr;
};

// Never destroyed: bitmaps may still be released while other statics shut down.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

std::size_t Rounded(std::size_t bytes) {
    return (bytes + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

void BufferPool::SetReclaim(Reclaim reclaim) {
    ThePool().reclaim = reclaim;
}

std::uint8_t* BufferPool::Acquire(std::size_t bytes) {
    if (Rounded(bytes) >= kMapThreshold) return MapZeroed(Rounded(bytes));
    std::uint8_t* buffer = AcquireUncleared(bytes);
    if (buffer) std::memset(buffer, 0, Rounded(bytes == 0 ? 1 : bytes));
    return buffer;
}

std::uint8_t* BufferPool::AcquireUncleared(std::size_t bytes) {
    const std::size_t size = Rounded(bytes == 0 ? 1 : bytes);
    if (size >= kMapThreshold) return MapZeroed(size);
    Pool& pool = ThePool();
    // Parked memory was freed last, so it goes first, as the pool's own newest buffers would.
    if (pool.reclaim) {
        if (std::uint8_t* buffer = pool.reclaim(size)) return buffer;
    }
    for (int i = pool.count - 1; i >= 0; --i) {
        if (pool.kept[i].bytes == size) {
            std::uint8_t* buffer = pool.kept[i].buffer;
            pool.kept[i] = pool.kept[--pool.count];
            pool.keptBytes -= size;
            return buffer;
        }
    }
    return static_cast<std::uint8_t*>(std::aligned_alloc(kAlign, size));
}

void BufferPool::Release(std::uint8_t* buffer, std::size_t bytes) {
    if (!buffer) return;
    const std::size_t size = Rounded(bytes == 0 ? 1 : bytes);
    if (size >= kMapThreshold) {
        munmap(buffer, size);
        return;
    }
    Pool& pool = ThePool();
    if (size > kMaxKeptBuffer) {
        std::free(buffer);
        return;
    }
    // Make room by dropping the oldest buffers.
    while (pool.count > 0 && (pool.count == kMaxKept || pool.keptBytes + size > kMaxKeptBytes)) {
        std::free(pool.kept[0].buffer);
        pool.keptBytes -= pool.kept[0].bytes;
        for (int i = 1; i < pool.count; ++i) pool.kept[i - 1] = pool.kept[i];
        --pool.count;
    }
    pool.kept[pool.count++] = {buffer, size};
    pool.keptBytes += size;
}

std::uint8_t* BufferPool::AcquireOnAnyThread(std::size_t bytes) {
    const std::size_t size = Rounded(bytes == 0 ? 1 : bytes);
    if (size >= kMapThreshold) {
        // A decoded photo: filled once and then sampled all over by stretched paints, which
        // would miss the TLB on every row with small pages.
        std::uint8_t* p = MapZeroed(size);
        if (p && size >= kHugePage) madvise(p, size, MADV_HUGEPAGE);
        return p;
    }
    return static_cast<std::uint8_t*>(std::aligned_alloc(kAlign, size));
}

void BufferPool::ReleaseOnAnyThread(std::uint8_t* buffer, std::size_t bytes) {
    if (!buffer) return;
    const std::size_t size = Rounded(bytes == 0 ? 1 : bytes);
    if (size >= kMapThreshold)
        munmap(buffer, size);
    else
        std::free(buffer);
}

}  // namespace gdi::detail
