// A bitmap: its pixel memory, its layout and what GetObject reports of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Pixels.h"
#include "core/WinTypes.h"

namespace gdi::detail {

struct BlitOp;
class DeviceContext;

// A bitmap and its pixel memory. The memory is reached only through Pixels(), or by a blit set
// up with DcBlit: a bitmap created black (CreateCompatibleBitmap, CreateBitmap without bits)
// gets its zeroes when its pixels are first used, and not at all when a blit overwrites every
// pixel first, as the work bitmaps of a paint are.
class Bitmap {
  public:
    Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap() { FreeMemory(); }

    // The pixels, ready to be read or drawn on.
    const Surface& Pixels() {
        if (owesZero_) PayZero();
        return surface_;
    }
    // Format, size and colour table; `top` is null, so no pixel can be reached through it.
    Surface Shape() const {
        Surface s = surface_;
        s.top = nullptr;
        return s;
    }
    bool HasPixels() const { return surface_.top != nullptr; }
    int Width() const { return surface_.width; }
    int Height() const { return surface_.height; }
    PixelFormat Format() const { return surface_.format; }
    bool BottomUp() const { return surface_.stride < 0; }
    // A DIB section's bits, which its creator holds (so they are never owed).
    void* DibBits() {
        if (!dib) return nullptr;
        Pixels();
        return memory_;
    }

    void SetTableSize(int count) {
        tableSize = count;
        surface_.table = IsIndexed(surface_.format) || HasMasks(surface_.format) ? table : nullptr;
        surface_.tableSize = IsIndexed(surface_.format) ? count : 0;
    }

    // Takes pool memory of `bytes` bytes for pixels of the given layout, rows `stride` bytes
    // apart from the top row at `top` (inside the memory). `owesZero`: the memory is not
    // cleared yet, and must read as black.
    void TakeMemory(std::uint8_t* memory, std::size_t bytes, PixelFormat format, int width,
                    int height, std::uint8_t* top, std::ptrdiff_t stride, bool owesZero);
    void FreeMemory();

    // For bitmaps kept with their memory after deletion (WarmBitmaps): whether the memory is
    // one pool buffer holding exactly the pixels, top row first; its size; handing it over;
    // and owing black again when the bitmap comes back as a new one.
    bool PlainPoolMemory() const {
        if (!memory_ || dib || surface_.top != memory_) return false;
        if (surface_.format != PixelFormat::Rgb32 && surface_.format != PixelFormat::Mono)
            return false;
        const std::ptrdiff_t stride =
            static_cast<std::ptrdiff_t>(surface_.width) * (surface_.format == PixelFormat::Mono ? 1 : 4);
        return surface_.stride == stride &&
               memoryBytes_ == static_cast<std::size_t>(stride) * static_cast<std::size_t>(surface_.height);
    }
    std::size_t MemoryBytes() const { return memoryBytes_; }
    std::uint8_t* DetachMemory() {
        std::uint8_t* memory = memory_;
        memory_ = nullptr;
        memoryBytes_ = 0;
        surface_.top = nullptr;
        owesZero_ = false;
        return memory;
    }
    void OweZero() { owesZero_ = true; }

    // For the blitter: a blit from DcBlit settles the debt before it draws, by clearing the
    // memory or, when it writes every pixel without reading them, by forgiving it.
    bool OwesZero() const { return owesZero_; }
    bool IsSurface(const Surface* s) const { return s == &surface_; }
    void PayZero();
    void ForgiveZero() { owesZero_ = false; }

    void Reset() {
        FreeMemory();
        surface_ = Surface{};
        bitsPixel = 0;
        widthBytes = 0;
        dib = false;
        stock = false;
        selectedInto = 0;
        surfaceUsers = 0;
        tableSize = 0;
    }
    bool InUse() const { return selectedInto != 0 || surfaceUsers > 0; }

  private:
    friend BlitOp DcBlit(const DeviceContext& dc);
    friend bool QuickBlit(const DeviceContext& d, int dx, int dy, int w, int h,
                          const DeviceContext* s, int sx, int sy, std::uint8_t rop);
    // The pixels as they are, for DcBlit alone: the blit it sets up settles them.
    const Surface& UnsettledPixels() const { return surface_; }

    // What every blit reads comes first, in one cache line.
    Surface surface_;
    std::uint8_t* memory_ = nullptr;  // pool buffer; for DIB sections the caller's bits
    std::size_t memoryBytes_ = 0;
    bool owesZero_ = false;

  public:
    bool dib = false;
    bool stock = false;
    int bitsPixel = 0;          // as GetObject reports it
    int widthBytes = 0;         // as GetObject reports it
    win::HDC selectedInto = 0;  // memory DC holding it (not tracked for stock bitmaps)
    int surfaceUsers = 0;       // surface DCs drawing on it
    int tableSize = 0;
    std::uint32_t table[256];  // DIB colour table, 0x00RRGGBB
};

}  // namespace gdi::detail
