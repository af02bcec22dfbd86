// Rectangle arithmetic.
#include "Internal.h"
#include "Region.h"

namespace win {

using user::detail::RectEmpty;

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect) {
    if (!rect) return FALSE;
    *rect = {};
    return TRUE;
}

BOOL CopyRect(RECT* dest, const RECT* src) {
    if (!dest || !src) return FALSE;
    *dest = *src;
    return TRUE;
}

// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* rect) {
    return !rect || RectEmpty(*rect) ? TRUE : FALSE;
}

BOOL PtInRect(const RECT* rect, POINT pt) {
    return rect && user::detail::Contains(*rect, pt) ? TRUE : FALSE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    *rect = user::detail::Offset(*rect, dx, dy);
    return TRUE;
}

// Negative amounts shrink the rect; nothing stops it from inverting.
BOOL InflateRect(RECT* rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->top -= dy;
    rect->right += dx;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    *dest = user::detail::Intersect(*a, *b);
    // `dest` is written even when the result is empty and FALSE is returned.
    return RectEmpty(*dest) ? FALSE : TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    *dest = user::detail::Union(*a, *b);
    return RectEmpty(*dest) ? FALSE : TRUE;
}

// `a` changes only when `b` covers a whole side. For example, a (0,0,100,50) minus b
// (60,-10,200,80) overlaps at (60,0,100,50), which spans the full height and touches the right
// edge, giving (0,0,60,50). A `b` in the middle leaves `a` unchanged. A `b` covering all of `a`
// empties it, so `dest` is zeroed and FALSE is returned.
BOOL SubtractRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    RECT r = *a;
    const RECT i = user::detail::Intersect(*a, *b);
    if (!RectEmpty(i)) {
        // Only a cut through a whole side leaves a rectangle.
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    *dest = RectEmpty(r) ? RECT{} : r;
    return RectEmpty(*dest) ? FALSE : TRUE;
}

// A null pointer on either side compares unequal.
BOOL EqualRect(const RECT* a, const RECT* b) {
    if (!a || !b) return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

}  // namespace win
