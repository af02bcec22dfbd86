/*
 * Builds the module's single GdiState on first use, fills it with stock objects, and provides the
 * object-creation helpers that the API calls share. BootState creates the state and registers
 * ReclaimWarmMemory with the buffer pool. It then makes the stock brushes, pens, fonts, default
 * palette, the two stock bitmaps and one brush per system colour, counting each in s.stock so that
 * Live() leaves them out. New objects are taken from the per-type ObjectPools and entered into the
 * handle tables. Bitmaps get their pixel memory from BufferPool through AllocatePixels.
 * WarmBitmaps keeps deleted bitmaps together with their memory and gives that memory back when the
 * pool reclaims it.
 */
#include "GdiState.h"

#include <cstring>

#include "BufferPool.h"

namespace gdi::detail {

// Null until BootState; State() boots on the first read.
GdiState* gState = nullptr;

// Values are COLORREFs with blue in the high byte, which is why navy reads 0x800000.
const win::COLORREF kClassicSysColors[win::COLOR_COUNT] = {
    0xC0C0C0,  // COLOR_SCROLLBAR
    0x808000,  // COLOR_BACKGROUND (teal desktop)
    0x800000,  // COLOR_ACTIVECAPTION (navy)
    0x808080,  // COLOR_INACTIVECAPTION
    0xC0C0C0,  // COLOR_MENU
    0xFFFFFF,  // COLOR_WINDOW
    0x000000,  // COLOR_WINDOWFRAME
    0x000000,  // COLOR_MENUTEXT
    0x000000,  // COLOR_WINDOWTEXT
    0xFFFFFF,  // COLOR_CAPTIONTEXT
    0xC0C0C0,  // COLOR_ACTIVEBORDER
    0xC0C0C0,  // COLOR_INACTIVEBORDER
    0x808080,  // COLOR_APPWORKSPACE
    0x800000,  // COLOR_HIGHLIGHT
    0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
    0xC0C0C0,  // COLOR_BTNFACE
    0x808080,  // COLOR_BTNSHADOW
    0x808080,  // COLOR_GRAYTEXT
    0x000000,  // COLOR_BTNTEXT
    0xC0C0C0,  // COLOR_INACTIVECAPTIONTEXT
    0xFFFFFF,  // COLOR_BTNHIGHLIGHT
    0x000000,  // COLOR_3DDKSHADOW
    0xC0C0C0,  // COLOR_3DLIGHT
    0x000000,  // COLOR_INFOTEXT
    0xE1FFFF,  // COLOR_INFOBK
};

// Each entry is red, green, blue, flags; copied into the stock default palette.
const win::PALETTEENTRY kStaticColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

namespace {

constexpr int kMaxSide = 32767;
// The pixel-memory cap for one bitmap in AllocatePixels. Inside WarmBitmaps member functions the
// unqualified name refers to the class's own 4 MiB limit instead.
constexpr std::size_t kMaxBytes = 256u << 20;

// Marks the object as stock and counts it against its table, so Live() can subtract it; returns
// the handle from table.Add.
template <class T>
std::uint32_t AddStock(core::HandleTable<T>& table, std::unique_ptr<T> object, std::size_t& count) {
    object->stock = true;
    ++count;
    return table.Add(std::move(object));
}

// sysColor -1 gives a brush that does not follow the colour scheme.
win::HBRUSH StockBrush(GdiState& s, win::UINT style, win::COLORREF color, int sysColor = -1) {
    auto b = std::make_unique<Brush>();
    b->style = style;
    b->color = color;
    b->sysColor = sysColor;
    return AddStock(s.brushes, std::move(b), s.stock.brushes);
}

win::HPEN StockPen(GdiState& s, int style, win::COLORREF color) {
    auto p = std::make_unique<Pen>();
    p->style = style;
    p->color = color;
    return AddStock(s.pens, std::move(p), s.stock.pens);
}

// The rest of the LOGFONT stays zero from value-initialisation, so strncpy's limit leaves the last
// face byte as the terminator.
win::HFONT StockFont(GdiState& s, const char* face, int height, int weight, int pitch) {
    auto f = std::make_unique<LogicalFont>();
    f->logFont.lfHeight = height;
    f->logFont.lfWeight = weight;
    f->logFont.lfPitchAndFamily = static_cast<win::BYTE>(pitch);
    std::strncpy(f->logFont.lfFaceName, face, sizeof f->logFont.lfFaceName - 1);
    return AddStock(s.fonts, std::move(f), s.stock.fonts);
}

win::HBITMAP StockBitmap(GdiState& s, const BitmapLayout& layout) {
    auto b = std::make_unique<Bitmap>();
    b->Reset();
    // Returns 0 when AllocatePixels refuses the layout.
    if (!AllocatePixels(*b, layout)) return 0;
    return AddStock(s.bitmaps, std::move(b), s.stock.bitmaps);
}

void CreateStockObjects(GdiState& s) {
    s.stockObjects[win::WHITE_BRUSH] = StockBrush(s, kBrushSolid, 0xFFFFFF);
    s.stockObjects[win::LTGRAY_BRUSH] = StockBrush(s, kBrushSolid, 0xC0C0C0);
    s.stockObjects[win::GRAY_BRUSH] = StockBrush(s, kBrushSolid, 0x808080);
    s.stockObjects[win::DKGRAY_BRUSH] = StockBrush(s, kBrushSolid, 0x404040);
    s.stockObjects[win::BLACK_BRUSH] = StockBrush(s, kBrushSolid, 0x000000);
    s.stockObjects[win::NULL_BRUSH] = StockBrush(s, kBrushNull, 0);
    s.stockObjects[win::WHITE_PEN] = StockPen(s, win::PS_SOLID, 0xFFFFFF);
    s.stockObjects[win::BLACK_PEN] = StockPen(s, win::PS_SOLID, 0x000000);
    s.stockObjects[win::NULL_PEN] = StockPen(s, win::PS_NULL, 0);
    // Fixed and device fonts are asked for by number only; fixed pitch is 1, variable 2.
    s.stockObjects[10] = StockFont(s, "Terminal", 12, win::FW_NORMAL, 1);       // OEM_FIXED_FONT
    s.stockObjects[11] = StockFont(s, "Courier", 13, win::FW_NORMAL, 1);        // ANSI_FIXED_FONT
    s.stockObjects[12] = StockFont(s, "MS Sans Serif", 13, win::FW_NORMAL, 2);  // ANSI_VAR_FONT
    s.stockObjects[win::SYSTEM_FONT] = StockFont(s, "MS Sans Serif", -11, win::FW_NORMAL, 2);
    s.stockObjects[14] = StockFont(s, "System", 16, win::FW_BOLD, 2);      // DEVICE_DEFAULT_FONT
    s.stockObjects[16] = StockFont(s, "Fixedsys", 15, win::FW_NORMAL, 1);  // SYSTEM_FIXED_FONT
    s.stockObjects[win::DEFAULT_GUI_FONT] = StockFont(s, "MS Sans Serif", -11, win::FW_NORMAL, 2);

    auto pal = std::make_unique<Palette>();
    pal->count = 20;
    for (int i = 0; i < 20; ++i) pal->entries[i] = kStaticColors[i];
    s.stockObjects[win::DEFAULT_PALETTE] = AddStock(s.palettes, std::move(pal), s.stock.palettes);

    // Layout fields in order: format, width, height, bitsPixel, dib, bottomUp. lazyBlack stays
    // false, so this memory comes cleared.
    s.defaultBitmap = StockBitmap(s, {PixelFormat::Mono, 1, 1, 1, false, false});
    s.screenBitmap = StockBitmap(s, {PixelFormat::Rgb32, 1024, 768, 32, false, false});
    // Kept as raw pointers so that making a DC needs no table look-up.
    s.defaultBitmapObject = s.bitmaps.Get(s.defaultBitmap);
    s.screenBitmapObject = s.bitmaps.Get(s.screenBitmap);

    for (int i = 0; i < win::COLOR_COUNT; ++i) {
        s.sysColors[i] = kClassicSysColors[i];
        // Passing index i as sysColor marks each brush as following scheme entry i.
        s.sysBrushes[i] = StockBrush(s, kBrushSolid, kClassicSysColors[i], i);
    }
}

std::uint8_t* ReclaimWarmMemory(std::size_t size) {
    // Gives nothing before boot; otherwise asks the warm bitmaps for memory of the rounded size.
    return gState ? gState->warmBitmaps.Surrender(size, gState->bitmapPool) : nullptr;
}

}  // namespace

void BootState() {
    // gState is set before any stock object is made, so anything that reaches State() during
    // creation sees this state rather than booting a second time.
    gState = new GdiState;
    BufferPool::SetReclaim(ReclaimWarmMemory);
    CreateStockObjects(*gState);
}

// Reached when Keep's fast path fails. A bitmap that cannot be kept at all (not plain pool memory,
// or too large alone) loses its memory, and its object goes to the object pool.
void WarmBitmaps::KeepSlow(std::unique_ptr<Bitmap> b, ObjectPool<Bitmap>& pool) {
    const std::size_t bytes = b->MemoryBytes();
    if (!b->PlainPoolMemory() || bytes > kMaxBitmapBytes || bytes > kMaxBytes) {
        b->FreeMemory();
        pool.Give(std::move(b));
        return;
    }
    // Room by dropping the first kept.
    while (count_ > 0 && (count_ == kKeep || bytes_ + bytes > kMaxBytes)) {
        std::unique_ptr<Bitmap> old(kept_[0]);
        for (int i = 1; i < count_; ++i) kept_[i - 1] = kept_[i];
        --count_;
        bytes_ -= old->MemoryBytes();
        old->FreeMemory();
        pool.Give(std::move(old));
    }
    bytes_ += bytes;
    kept_[count_++] = b.release();
}

std::uint8_t* WarmBitmaps::Surrender(std::size_t size, ObjectPool<Bitmap>& pool) {
    // Searches from the end of the array. A match on the pool's rounded size is enough, so a
    // bitmap whose exact byte count differs but rounds to the same size also qualifies.
    for (int i = count_ - 1; i >= 0; --i) {
        if (BufferPool::RoundedSize(kept_[i]->MemoryBytes()) != size) continue;
        std::unique_ptr<Bitmap> b(kept_[i]);
        // Shifting rather than swapping keeps the other kept bitmaps in their order.
        for (int j = i + 1; j < count_; ++j) kept_[j - 1] = kept_[j];
        --count_;
        bytes_ -= b->MemoryBytes();
        // The memory is detached before the object goes to the pool, so the pool keeps an empty
        // bitmap and the caller owns the memory.
        std::uint8_t* memory = b->DetachMemory();
        pool.Give(std::move(b));
        return memory;
    }
    return nullptr;
}

// Every check and the acquire come before `b` is touched, so on any failure `b` keeps its old
// state.
bool AllocatePixels(Bitmap& b, const BitmapLayout& layout) {
    if (layout.width <= 0 || layout.height <= 0 || layout.width > kMaxSide || layout.height > kMaxSide) {
        return false;
    }
    std::size_t stride;
    int widthBytes;
    if (layout.dib) {
        // DIB rows round up to 32 bits. Example: width 10 at 24 bits gives (240 + 31) / 32 * 4 =
        // 32 bytes.
        stride = (static_cast<std::size_t>(layout.width) * layout.bitsPixel + 31) / 32 * 4;
        widthBytes = static_cast<int>(stride);
    } else {
        // Rows without padding, so that full-width blits see one contiguous block.
        stride = static_cast<std::size_t>(layout.width) * (layout.format == PixelFormat::Mono ? 1 : 4);
        // The reported widthBytes rounds the bit width up to 16 bits. Example: width 10 at 1 bit
        // gives (10 + 15) / 16 * 2 = 2, while the row actually stored is 10 bytes.
        widthBytes =
            static_cast<int>((static_cast<std::size_t>(layout.width) * layout.bitsPixel + 15) / 16 * 2);
    }
    const std::size_t bytes = stride * static_cast<std::size_t>(layout.height);
    if (bytes > kMaxBytes) return false;
    // Only non-DIB layouts may use uncleared memory, which the bitmap is told it owes black.
    const bool lazy = layout.lazyBlack && !layout.dib;
    std::uint8_t* memory = lazy ? BufferPool::AcquireUncleared(bytes) : BufferPool::Acquire(bytes);
    if (!memory) return false;
    b.bitsPixel = layout.bitsPixel;
    b.widthBytes = widthBytes;
    b.dib = layout.dib;
    // Bottom-up rows start at the last row and step backwards. Example: height 3, stride 32: row 0
    // is at memory + 64, and each next row is 32 bytes lower.
    if (layout.bottomUp) {
        b.TakeMemory(memory, bytes, layout.format, layout.width, layout.height,
                     memory + stride * static_cast<std::size_t>(layout.height - 1),
                     -static_cast<std::ptrdiff_t>(stride), lazy);
    } else {
        b.TakeMemory(memory, bytes, layout.format, layout.width, layout.height, memory,
                     static_cast<std::ptrdiff_t>(stride), lazy);
    }
    return true;
}

void FreePixels(Bitmap& b) {
    b.FreeMemory();
}

// The slow path of NewBitmap, taken when no warm bitmap fits. A refused layout returns the object
// to its pool.
win::HBITMAP NewBitmapCold(const BitmapLayout& layout, Bitmap** out) {
    GdiState& s = State();
    std::unique_ptr<Bitmap> b = s.bitmapPool.Take();
    if (!AllocatePixels(*b, layout)) {
        s.bitmapPool.Give(std::move(b));
        return 0;
    }
    Bitmap* raw = b.get();
    const win::HBITMAP h = s.bitmaps.Add(std::move(b));
    if (!h) return 0;  // the table is full; the object went with the failed Add
    if (out) *out = raw;
    return h;
}

// The brush comes from the pool already Reset. `out` is set only when Add gave a handle.
win::HBRUSH NewBrush(Brush** out) {
    GdiState& s = State();
    std::unique_ptr<Brush> b = s.brushPool.Take();
    Brush* raw = b.get();
    const win::HBRUSH h = s.brushes.Add(std::move(b));
    if (h && out) *out = raw;
    return h;
}

win::HPEN NewPen(int style, int width, win::COLORREF color) {
    GdiState& s = State();
    std::unique_ptr<Pen> p = s.penPool.Take();
    p->style = style;
    p->width = width;
    p->color = color;
    return s.pens.Add(std::move(p));
}

// count must be at most 256, the size of entries.
win::HPALETTE NewPalette(int count, const win::PALETTEENTRY* entries) {
    GdiState& s = State();
    std::unique_ptr<Palette> p = s.palettePool.Take();
    p->count = count;
    for (int i = 0; i < count; ++i) p->entries[i] = entries[i];
    return s.palettes.Add(std::move(p));
}

win::HFONT NewFont(const win::LOGFONTA& lf) {
    GdiState& s = State();
    std::unique_ptr<LogicalFont> f = s.fontPool.Take();
    f->logFont = lf;
    // The caller's LOGFONT may lack a terminator; the last face byte is forced to zero.
    f->logFont.lfFaceName[sizeof f->logFont.lfFaceName - 1] = '\0';
    return s.fonts.Add(std::move(f));
}

}  // namespace gdi::detail

namespace gdi {

// Each count subtracts the stock objects made at boot. Regions are reported as their whole live
// count.
LiveCounts Live() {
    const detail::GdiState& s = detail::State();
    LiveCounts c;
    c.dcs = s.dcs.LiveCount() - s.stock.dcs;
    c.bitmaps = s.bitmaps.LiveCount() - s.stock.bitmaps;
    c.palettes = s.palettes.LiveCount() - s.stock.palettes;
    c.brushes = s.brushes.LiveCount() - s.stock.brushes;
    c.pens = s.pens.LiveCount() - s.stock.pens;
    c.fonts = s.fonts.LiveCount() - s.stock.fonts;
    c.icons = s.icons.LiveCount() - s.stock.icons;
    c.regions = s.regions.LiveCount();
    return c;
}

}  // namespace gdi
