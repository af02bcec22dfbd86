// The module's global state: handle tables, object pools and stock objects. One UI thread,
// so no locking.
#pragma once

#include <memory>
#include <vector>

#include "BufferPool.h"
#include "DeviceContext.h"
#include "GdiObjects.h"
#include "core/HandleTable.h"
#include "gdi/GdiPlatform.h"

namespace gdi::detail {

// Keeps deleted objects for reuse, so creating one rarely allocates. A plain array rather
// than a vector: objects come and go on every paint, and this is all of their bookkeeping.
template <class T>
class ObjectPool {
  public:
    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool() {
        for (int i = 0; i < count_; ++i) delete free_[i];
    }

    std::unique_ptr<T> Take() {
        if (count_ == 0) return std::make_unique<T>();
        T* p = free_[--count_];
        p->Reset();
        return std::unique_ptr<T>(p);
    }
    void Give(std::unique_ptr<T> p) {
        if (p && count_ < kKeep) free_[count_++] = p.release();
    }

  private:
    static constexpr int kKeep = 64;
    T* free_[kKeep] = {};  // owned
    int count_ = 0;
};

// Bitmap layouts for creation; sizes are checked where they are made.
struct BitmapLayout {
    PixelFormat format = PixelFormat::Rgb32;
    int width = 0;
    int height = 0;
    int bitsPixel = 32;
    bool dib = false;
    bool bottomUp = false;
    // Black when first used rather than now (never for DIB sections: their bits go out).
    bool lazyBlack = false;
};
// Deleted bitmaps kept with their pixel memory: a paint's work bitmaps come and go in the same
// few sizes, and one kept whole comes back as a new bitmap without a trip through the buffer
// pool (its memory owes black again, as new pool memory does). The memory still belongs to the
// pool, which takes it back before its own buffers (BufferPool::SetReclaim).
class WarmBitmaps {
  public:
    WarmBitmaps() = default;
    WarmBitmaps(const WarmBitmaps&) = delete;
    WarmBitmaps& operator=(const WarmBitmaps&) = delete;
    ~WarmBitmaps() {
        for (int i = 0; i < count_; ++i) delete kept_[i];
    }

    // Keeps a deleted bitmap, or frees its memory and gives it to `pool`.
    void Keep(std::unique_ptr<Bitmap> b, ObjectPool<Bitmap>& pool) {
        const std::size_t bytes = b->MemoryBytes();
        if (count_ < kKeep && bytes <= kMaxBitmapBytes && bytes_ + bytes <= kMaxBytes &&
            b->PlainPoolMemory()) {
            bytes_ += bytes;
            kept_[count_++] = b.release();
            return;
        }
        KeepSlow(std::move(b), pool);
    }
    // A kept bitmap of the layout (plain pool memory, top row first), owing black; or nullptr.
    Bitmap* Take(const BitmapLayout& layout) {
        for (int i = count_ - 1; i >= 0; --i) {
            Bitmap* b = kept_[i];
            if (b->Width() == layout.width && b->Height() == layout.height &&
                b->Format() == layout.format && b->bitsPixel == layout.bitsPixel) {
                kept_[i] = kept_[--count_];
                bytes_ -= b->MemoryBytes();
                b->OweZero();
                return b;
            }
        }
        return nullptr;
    }
    // The memory of a kept bitmap of that rounded size, the bitmap going to `pool`; or nullptr.
    std::uint8_t* Surrender(std::size_t size, ObjectPool<Bitmap>& pool);

  private:
    void KeepSlow(std::unique_ptr<Bitmap> b, ObjectPool<Bitmap>& pool);

    static constexpr int kKeep = 8;
    static constexpr std::size_t kMaxBitmapBytes = BufferPool::kMapThreshold - BufferPool::kAlign;
    static constexpr std::size_t kMaxBytes = 4u << 20;
    Bitmap* kept_[kKeep] = {};  // owned
    int count_ = 0;
    std::size_t bytes_ = 0;
};

constexpr int kStockCount = 20;

struct GdiState {
    core::HandleTable<DeviceContext> dcs{core::HandleKind::DC};
    core::HandleTable<Bitmap> bitmaps{core::HandleKind::Bitmap};
    core::HandleTable<Palette> palettes{core::HandleKind::Palette};
    core::HandleTable<Brush> brushes{core::HandleKind::Brush};
    core::HandleTable<Pen> pens{core::HandleKind::Pen};
    core::HandleTable<LogicalFont> fonts{core::HandleKind::Font};
    core::HandleTable<Icon> icons{core::HandleKind::Icon};
    core::HandleTable<Region> regions{core::HandleKind::Region};

    ObjectPool<DeviceContext> dcPool;
    ObjectPool<Bitmap> bitmapPool;
    ObjectPool<Palette> palettePool;
    ObjectPool<Brush> brushPool;
    ObjectPool<Pen> penPool;
    ObjectPool<LogicalFont> fontPool;
    ObjectPool<Icon> iconPool;
    ObjectPool<Region> regionPool;
    WarmBitmaps warmBitmaps;

    LiveCounts stock;  // stock objects per table, left out of Live()
    win::HGDIOBJ stockObjects[kStockCount] = {};
    win::HBITMAP defaultBitmap = 0;  // the 1 x 1 monochrome bitmap of a new memory DC
    win::HBITMAP screenBitmap = 0;
    Bitmap* defaultBitmapObject = nullptr;  // their objects, for making DCs
    Bitmap* screenBitmapObject = nullptr;
    win::HBRUSH sysBrushes[win::COLOR_COUNT] = {};
    win::COLORREF sysColors[win::COLOR_COUNT] = {};

    WindowDCGetter windowDC = nullptr;
    WindowDCReleaser releaseWindowDC = nullptr;
};

// Hidden: read on every handle look-up, so straight from the library's own data, not through
// its table of exported symbols.
extern GdiState* gState __attribute__((visibility("hidden")));
void BootState();

inline GdiState& State() {
    if (__builtin_expect(gState == nullptr, 0)) BootState();
    return *gState;
}

inline DeviceContext* LookupDC(win::HDC h) {
    return State().dcs.Get(h);
}
inline Bitmap* LookupBitmap(win::HBITMAP h) {
    return State().bitmaps.Get(h);
}
inline Palette* LookupPalette(win::HPALETTE h) {
    return State().palettes.Get(h);
}
inline Brush* LookupBrush(win::HBRUSH h) {
    return State().brushes.Get(h);
}
inline Pen* LookupPen(win::HPEN h) {
    return State().pens.Get(h);
}
inline LogicalFont* LookupFont(win::HFONT h) {
    return State().fonts.Get(h);
}
inline Icon* LookupIcon(win::HICON h) {
    return State().icons.Get(h);
}
inline Region* LookupRegion(win::HRGN h) {
    return State().regions.Get(h);
}

// The bitmap a DC draws on, when it has pixels, or nullptr; `dc` gets the DC. For calls that
// draw only through DcBlit or look only at the bitmap's shape.
inline Bitmap* DCTarget(win::HDC h, DeviceContext** dc) {
    DeviceContext* d = LookupDC(h);
    if (dc) *dc = d;
    if (!d || !d->target || !d->target->HasPixels()) return nullptr;
    return d->target;
}

// The pixels a DC draws on, ready to be read or written, or nullptr.
inline const Surface* DCSurface(win::HDC h, DeviceContext** dc) {
    Bitmap* b = DCTarget(h, dc);
    return b ? &b->Pixels() : nullptr;
}

// Bitmap creation shared by the API calls. Sizes are checked; 0 when refused.
win::HBITMAP NewBitmapCold(const BitmapLayout& layout, Bitmap** out);
inline win::HBITMAP NewBitmap(const BitmapLayout& layout, Bitmap** out) {
    GdiState& s = State();
    if (layout.lazyBlack && !layout.dib && !layout.bottomUp) {
        if (Bitmap* b = s.warmBitmaps.Take(layout)) {
            const win::HBITMAP h = s.bitmaps.Add(std::unique_ptr<Bitmap>(b));
            if (h && out) *out = b;
            return h;
        }
    }
    return NewBitmapCold(layout, out);
}
// Deletes a bitmap that is neither stock nor in use: `h` must be live.
inline void DeleteBitmap(win::HBITMAP h) {
    GdiState& s = State();
    s.warmBitmaps.Keep(s.bitmaps.RemoveLive(h), s.bitmapPool);
}
// Gives `b` new black pixels of the layout's layout (keeps its old ones on failure).
bool AllocatePixels(Bitmap& b, const BitmapLayout& layout);
void FreePixels(Bitmap& b);

// Objects with stock flags are owned by the state; these add counted ones.
win::HBRUSH NewBrush(Brush** out);
win::HPEN NewPen(int style, int width, win::COLORREF color);
win::HPALETTE NewPalette(int count, const win::PALETTEENTRY* entries);
win::HFONT NewFont(const win::LOGFONTA& lf);

}  // namespace gdi::detail

namespace gdi::detail {

// The classic Windows colour scheme, indexed by COLOR_*.
extern const win::COLORREF kClassicSysColors[win::COLOR_COUNT];
// The 20 static colours of the default palette.
extern const win::PALETTEENTRY kStaticColors[20];
// The 256 entries of the halftone palette.
void HalftoneEntries(win::PALETTEENTRY out[256]);

}  // namespace gdi::detail
