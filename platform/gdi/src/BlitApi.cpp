// BitBlt and StretchBlt between DCs.
#include "DrawSupport.h"
#include "Rop.h"
#include "gdi/Gdi.h"

namespace win {

namespace {

using gdi::detail::DeviceContext;

// Negative sizes: BitBlt just normalises; StretchBlt mirrors when the two signs differ, and a
// rectangle of width -w at x covers x - w + 1 .. x. False when that leaves the range of an int.
bool Normalise(int& pos, int& size, bool& mirror) {
    // A width of -4 at 10 becomes the span 7..10 with size 4, and the mirror flag toggles.
    // Negative widths on both rectangles of a stretch therefore cancel out.
    if (size < 0) {
        const std::int64_t start = std::int64_t{pos} + size + 1;
        if (size == INT32_MIN || start < INT32_MIN) return false;
        pos = static_cast<int>(start);
        size = -size;
        mirror = !mirror;
    }
    return true;
}

// BitBlt's normalisation: [x + w, x) for a negative width, the source moving with it.
bool Flip(int& pos, int& srcPos, int& size) {
    if (size < 0) {
        // A width of -4 at 10 becomes the span 6..9, and the source start moves back by the same
        // 4, so source and destination stay aligned.
        const std::int64_t start = std::int64_t{pos} + size;
        const std::int64_t srcStart = std::int64_t{srcPos} + size;
        if (size == INT32_MIN || start < INT32_MIN || srcStart < INT32_MIN) return false;
        pos = static_cast<int>(start);
        srcPos = static_cast<int>(srcStart);
        size = -size;
    }
    return true;
}

// Inlined into BitBlt and StretchBlt, each keeping only its own half.
[[gnu::always_inline]] inline BOOL Transfer(HDC dest, int x, int y, int w, int h, HDC src, int xs,
                                           int ys, int ws, int hs, DWORD rop, bool stretch) {
    DeviceContext* d = nullptr;
    gdi::detail::Bitmap* target = gdi::detail::DCTarget(dest, &d);
    if (!target) return FALSE;
    // The DWORD raster op is reduced to its table byte, which decides whether a source and a
    // pattern are read at all.
    const std::uint8_t table = gdi::detail::RopTable(rop);
    const bool useS = gdi::detail::RopUsesSource(table);

    bool mirrorX = false, mirrorY = false;
    if (stretch) {
        if (!Normalise(x, w, mirrorX) || !Normalise(y, h, mirrorY) ||
            !Normalise(xs, ws, mirrorX) || !Normalise(ys, hs, mirrorY))
            return FALSE;
        // A zero source size with a source-reading op fails, while a zero destination size below
        // draws nothing and succeeds.
        if (useS && (ws == 0 || hs == 0)) return FALSE;
    } else {
        if (!Flip(x, xs, w) || !Flip(y, ys, h)) return FALSE;
        ws = w;
        hs = h;
    }
    if (w == 0 || h == 0) return TRUE;

    // Unmirrored, unscaled copies try QuickBlit first. When it declines, or the source DC is
    // unknown, the general blit below runs.
    if (!mirrorX && !mirrorY && w == ws && h == hs) {
        const DeviceContext* s = useS ? gdi::detail::LookupDC(src) : nullptr;
        if ((s || !useS) && gdi::detail::QuickBlit(*d, d->DeviceX(x), d->DeviceY(y), w, h, s,
                                                   s ? s->DeviceX(xs) : 0,
                                                   s ? s->DeviceY(ys) : 0, table))
            return TRUE;
    }

    gdi::detail::BlitOp op = gdi::detail::DcBlit(*d);
    op.dx = d->DeviceX(x);
    op.dy = d->DeviceY(y);
    op.dw = w;
    op.dh = h;
    op.rop = table;
    op.mirrorX = mirrorX;
    op.mirrorY = mirrorY;
    if (useS) {
        DeviceContext* s = nullptr;
        const gdi::detail::Surface* ss = gdi::detail::DCSurface(src, &s);
        if (!ss) return FALSE;
        op.src = ss;
        op.sx = s->DeviceX(xs);
        op.sy = s->DeviceY(ys);
        op.sw = ws;
        op.sh = hs;
        // The source DC's background colour travels with the source, resolved through that DC.
        op.srcBackground = s->ResolveColor(s->st.bkColor);
    }
    gdi::detail::Pattern pattern;
    if (gdi::detail::RopUsesPattern(table)) {
        const gdi::detail::Brush* b = gdi::detail::LookupBrush(d->st.brush);
        // The pattern is built for the target's format from Shape(), so the target's pixels are
        // not touched. With no usable brush the call draws nothing yet returns TRUE. The pattern
        // lives in this stack frame, which outlasts Blit.
        if (!b || !gdi::detail::MakePattern(*d, *b, target->Shape(), &pattern)) return TRUE;
        op.pattern = &pattern;
    }
    gdi::detail::Blit(op);
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, DWORD rop) {
    // BitBlt passes its own size as the source size, so the copy is never scaled.
    return Transfer(dest, x, y, w, h, src, xSrc, ySrc, w, h, rop, false);
}

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
    return Transfer(dest, x, y, w, h, src, xSrc, ySrc, wSrc, hSrc, rop, true);
}

}  // namespace win
