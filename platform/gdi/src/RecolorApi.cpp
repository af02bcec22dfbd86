// Recolouring the pixels of one colour in a single pass over the surface. Done with blits it
// takes a comparison into a monochrome mask and a select back through it, which reads a large
// surface twice and writes it once; here each pixel is read and written once.
#include <algorithm>
#include <vector>

#include "DrawSupport.h"
#include "FastPaths.h"
#include "gdi/GdiPlatform.h"

namespace gdi {

using detail::DeviceContext;
using detail::Pattern;
using detail::PixelFormat;
using detail::Surface;

namespace {

std::vector<std::uint32_t>& RowStorage() {
    static auto* rows = new std::vector<std::uint32_t>;
    return *rows;
}
std::vector<std::uint32_t>& GeneralStorage() {
    static auto* rows = new std::vector<std::uint32_t>;
    return *rows;
}
std::vector<std::uint8_t>& MaskStorage() {
    static auto* rows = new std::vector<std::uint8_t>;
    return *rows;
}

// A tiled mask's rows are worked out once for the whole call when they take no more than this.
constexpr std::size_t kMaskBytesLimit = 64 * 1024;

// The mask's bits over columns [x, x + n) of each device row, in the kernels' layout (the
// first pixel in the low bit of the first byte, an even number of bytes).
class MaskRows {
  public:
    MaskRows(const Pattern* mask, int x, int n)
        : mask_(mask), x_(x), n_(n), bytes_((static_cast<std::size_t>(n) + 15) / 16 * 2) {
        if (!mask_) return;
        if (mask_->width <= 0 || mask_->height <= 0 || !mask_->values) {
            // A solid mask: all ones is no mask, all zeroes one row of them.
            if (mask_->solid) {
                mask_ = nullptr;
                return;
            }
            rows_ = 1;
        } else {
            rows_ = static_cast<std::size_t>(mask_->height) * bytes_ <= kMaskBytesLimit
                        ? mask_->height
                        : 0;
        }
        words_ = &RowStorage();
        words_->resize(static_cast<std::size_t>(n));
        std::vector<std::uint8_t>& storage = MaskStorage();
        storage.resize(static_cast<std::size_t>(std::max(rows_, 1)) * bytes_);
        data_ = storage.data();
        // Row r of the tile lies at device rows originY + r (mod height).
        for (int r = 0; r < rows_; ++r) Pack(mask_->originY + r, Row(r));
    }

    // nullptr when every bit is set.
    const std::uint8_t* At(int y) {
        if (!mask_) return nullptr;
        if (rows_ == 0) {
            Pack(y, Row(0));
            return Row(0);
        }
        int r = static_cast<int>((std::int64_t{y} - mask_->originY) % rows_);
        if (r < 0) r += rows_;
        return Row(r);
    }

  private:
    std::uint8_t* Row(int r) { return data_ + static_cast<std::size_t>(r) * bytes_; }
    void Pack(int y, std::uint8_t* out) {
        std::uint32_t* words = words_->data();
        detail::PatternRow(*mask_, x_, y, n_, words);
        std::fill_n(out, bytes_, std::uint8_t{0});
        for (int i = 0; i < n_; ++i)
            if (words[i]) out[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }

    const Pattern* mask_;
    int x_, n_;
    std::size_t bytes_;
    int rows_ = 0;  // rows kept: the tile's height, 1 for a solid mask, 0 to work each out
    std::vector<std::uint32_t>* words_ = nullptr;
    std::uint8_t* data_ = nullptr;
};

// Any surface: fetch, compare by colour, store, one row at a time.
void RecolorGeneral(const Surface& s, const win::RECT& r, std::uint32_t match, MaskRows& mask,
                    std::uint32_t paint) {
    // Kept pixels lose what is not colour (a 32-bit pixel's high byte, a 16-bit one's spare
    // bit), as a select through white does; an index is kept whole.
    const std::uint32_t keep =
        detail::IsIndexed(s.format) ? 0xFFFFFFFFu : detail::RgbToNearestNative(s, 0xFFFFFF);
    const int n = r.right - r.left;
    std::vector<std::uint32_t>& rows = GeneralStorage();
    rows.resize(static_cast<std::size_t>(n) * 2);
    std::uint32_t* native = rows.data();
    std::uint32_t* colour = native + n;
    for (int y = r.top; y < r.bottom; ++y) {
        detail::FetchRow(s, r.left, y, n, native);
        std::copy_n(native, n, colour);
        detail::NativeToRgb(s, colour, n, 0x000000, 0xFFFFFF);
        const std::uint8_t* m = mask.At(y);
        for (int i = 0; i < n; ++i) {
            const bool marked = !m || ((m[i / 8] >> (i % 8)) & 1) != 0;
            const bool hit = (colour[i] & 0xFFFFFFu) == match && marked;
            native[i] = hit ? paint : native[i] & keep;
        }
        detail::StoreRow(s, r.left, y, n, native);
    }
}

}  // namespace

bool RecolorMatching(win::HDC hdc, int x, int y, int w, int h, win::COLORREF match,
                     win::HBRUSH mask, win::COLORREF paint) {
    DeviceContext* d = nullptr;
    if (!detail::DCTarget(hdc, &d)) return false;
    const Surface& s = d->target->Pixels();
    // A negative size runs back from the position, as BitBlt's does; worked out in 64 bits.
    std::int64_t left = d->DeviceX(x), top = d->DeviceY(y);
    std::int64_t right = left + w, bottom = top + h;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, s.width);
    bottom = std::min<std::int64_t>(bottom, s.height);
    if (left >= right || top >= bottom) return true;

    Pattern maskPattern;
    const Pattern* maskOf = nullptr;
    if (mask) {
        const detail::Brush* b = detail::LookupBrush(mask);
        if (!b) return false;
        Surface mono;
        mono.format = PixelFormat::Mono;
        // A null brush marks nothing.
        if (!detail::MakePattern(*d, *b, mono, &maskPattern)) return true;
        maskOf = &maskPattern;
    }
    const std::uint32_t key = d->ResolveColor(match);
    const std::uint32_t ink = detail::InkNative(*d, s, d->ResolveColor(paint));
    const bool fast = detail::FastPathsEnabled() && s.format == PixelFormat::Rgb32 &&
                      (!maskOf || !maskOf->skip) && detail::kFastIndex.recolorRow;

    int clipCount = 0;
    const win::RECT* clip = d->ClipRects(&clipCount);
    const win::RECT whole{0, 0, s.width, s.height};
    if (!clip) {
        clip = &whole;
        clipCount = 1;
    }
    for (int c = 0; c < clipCount; ++c) {
        const win::RECT r{static_cast<int>(std::max<std::int64_t>(left, clip[c].left)),
                          static_cast<int>(std::max<std::int64_t>(top, clip[c].top)),
                          static_cast<int>(std::min<std::int64_t>(right, clip[c].right)),
                          static_cast<int>(std::min<std::int64_t>(bottom, clip[c].bottom))};
        if (r.left >= r.right || r.top >= r.bottom) continue;
        MaskRows rows(maskOf, r.left, r.right - r.left);
        if (!fast) {
            RecolorGeneral(s, r, key, rows, ink);
            continue;
        }
        for (int row = r.top; row < r.bottom; ++row) {
            detail::kFastIndex.recolorRow(reinterpret_cast<std::uint32_t*>(s.Row(row)) + r.left,
                                          rows.At(row), r.right - r.left, key, ink);
        }
    }
    return true;
}

}  // namespace gdi
