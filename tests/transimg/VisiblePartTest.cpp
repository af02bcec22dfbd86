// A paint works only on what its destination's clip lets through: the pixels that show are
// exactly those of a paint onto an unclipped destination, and a huge picture in a small box
// costs the box.
#include <sys/resource.h>

#include <vector>

#include "PaintFixture.h"

namespace painttest {
namespace {

using namespace win;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr OLE_COLOR kSysHighlight = 0x80000014;
constexpr OLE_COLOR kSysShadow = 0x80000010;

COLORREF Speckled(int x, int y) {
    const std::uint32_t h = (static_cast<std::uint32_t>(x) * 73856093u) ^
                            (static_cast<std::uint32_t>(y) * 19349663u);
    if (h % 3 == 0) return kMagenta;
    if (h % 5 == 0) return kWhite;
    return (h * 2654435761u) & 0x7F7F7F;  // dark enough to emboss
}

HICON SpeckledIcon() {
    const int size = 32, rowBytes = 4;
    std::vector<BYTE> andBits(static_cast<size_t>(rowBytes) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x + 2 * y) % 7 == 0) andBits[y * rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    ICONINFO info;
    info.fIcon = TRUE;
    info.hbmMask = CreateBitmap(size, size, 1, 1, andBits.data());
    info.hbmColor = MakeBitmap(size, size, Speckled);
    const HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return icon;
}

enum class Method { TransparentDC, DisabledDC, DisabledWhiteMask, TransparentIcon, DisabledIcon };

struct Case {
    const char* name;
    int sw, sh, xDest, yDest, wReq, hReq;
    RECT clip;      // logical, after the viewport origin below
    POINT origin;   // the destination's viewport origin
};

// Every method, unstretched, shrunk, grown and mirrored, with clips inside, across and outside
// the shown rectangle, and a destination origin that moves them.
TEST_F(PaintTest, PaintThroughAClipShowsExactlyTheUnclippedPaintsPixels) {
    const std::vector<Case> cases = {
        {"unstretched, corner", 30, 24, 2, 3, 30, 24, {0, 0, 9, 7}, {0, 0}},
        {"unstretched, middle", 30, 24, 2, 3, 30, 24, {10, 8, 17, 15}, {0, 0}},
        {"unstretched, one pixel", 30, 24, 2, 3, 30, 24, {12, 12, 13, 13}, {0, 0}},
        {"shrunk", 36, 30, 1, 1, 17, 13, {5, 4, 12, 9}, {0, 0}},
        {"grown", 7, 5, 0, 2, 33, 27, {9, 10, 20, 21}, {0, 0}},
        {"mirrored across", 24, 18, 30, 1, -21, 17, {4, 2, 15, 12}, {0, 0}},
        {"mirrored both ways", 17, 13, 33, 26, -26, -22, {12, 9, 24, 20}, {0, 0}},
        {"clip past the picture", 20, 16, 5, 5, 20, 16, {18, 14, 40, 32}, {0, 0}},
        {"clip off the picture", 20, 16, 5, 5, 20, 16, {26, 2, 34, 30}, {0, 0}},
        {"moved origin", 30, 24, -3, -2, 30, 24, {4, 5, 15, 13}, {3, 2}},
        {"moved origin, shrunk", 40, 33, 0, 0, 23, 19, {-2, -1, 9, 8}, {5, 4}},
    };
    const Method methods[] = {Method::TransparentDC, Method::DisabledDC,
                              Method::DisabledWhiteMask, Method::TransparentIcon,
                              Method::DisabledIcon};
    constexpr int kW = 40, kH = 32;
    int total = 0;  // pixels the paints changed inside the clips: the cases are not vacuous
    for (const Case& c : cases) {
        for (const Method m : methods) {
            auto paint = [&](bool clipped) {
                auto dest = std::make_unique<MemDC>(kW, kH, Pattern);
                SetViewportOrgEx(dest->dc(), c.origin.x, c.origin.y, nullptr);
                if (clipped)
                    IntersectClipRect(dest->dc(), c.clip.left, c.clip.top, c.clip.right,
                                      c.clip.bottom);
                MemDC src(c.sw, c.sh, Speckled);
                const HDC d = dest->dc();
                switch (m) {
                    case Method::TransparentDC:
                        painter()->PaintTransparentDC(d, c.xDest, c.yDest, c.sw, c.sh, src.dc(),
                                                      0, 0, c.wReq, c.hReq, kMagenta, 0);
                        break;
                    case Method::DisabledDC:
                    case Method::DisabledWhiteMask:
                        painter()->PaintDisabledDC(
                            d, c.xDest, c.yDest, c.sw, c.sh, src.dc(), 0, 0, c.wReq, c.hReq,
                            m == Method::DisabledDC ? kMagenta : kWhite, kSysHighlight,
                            kSysShadow, 0);
                        break;
                    case Method::TransparentIcon:
                    case Method::DisabledIcon: {
                        auto pic = ole::Picture::FromIcon(SpeckledIcon(), true);
                        if (m == Method::TransparentIcon)
                            painter()->PaintTransparentStdPic(d, c.xDest, c.yDest, c.sw, c.sh,
                                                              pic.Get(), 0, 0, c.wReq, c.hReq,
                                                              kMagenta, 0);
                        else
                            (void)painter()->PaintDisabledStdPic(
                                d, c.xDest, c.yDest, c.sw, c.sh, pic.Get(), 0, 0, c.wReq,
                                c.hReq, kMagenta, kSysHighlight, kSysShadow, 0);
                        break;
                    }
                }
                // Read back in device pixels, the clip gone (reads outside it fail).
                SelectClipRgn(d, 0);
                SetViewportOrgEx(d, 0, 0, nullptr);
                return dest;
            };
            const auto whole = paint(false);
            const auto part = paint(true);
            const RECT shown{c.clip.left + c.origin.x, c.clip.top + c.origin.y,
                             c.clip.right + c.origin.x, c.clip.bottom + c.origin.y};
            int differences = 0, changed = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const bool inside =
                        x >= shown.left && x < shown.right && y >= shown.top && y < shown.bottom;
                    const COLORREF expected = inside ? whole->At(x, y) : Pattern(x, y);
                    differences += part->At(x, y) != expected;
                    changed += inside && expected != Pattern(x, y);
                }
            EXPECT_EQ(differences, 0) << c.name << ", method " << static_cast<int>(m);
            total += changed;
        }
    }
    EXPECT_GT(total, 1000);
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A 4096 x 4096 picture (64 MiB) shown unstretched in a 32 x 32 box used to be composed whole:
// two more bitmaps of its size and a mask, 144 MiB for each transparent paint and more for a
// disabled one. Now each costs the box; the bound is generous.
TEST_F(PaintTest, HugePictureInASmallBoxCostsTheBox) {
    constexpr int kSide = 4096;
    const HDC screen = GetDC(0);
    const HBITMAP big = CreateCompatibleBitmap(screen, kSide, kSide);
    ReleaseDC(0, screen);
    ASSERT_NE(big, HBITMAP{0});
    auto pic = ole::Picture::FromBitmap(big, true);
    {
        const HDC dc = CreateCompatibleDC(0);
        const HGDIOBJ old = SelectObject(dc, big);
        PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);  // every page of the picture touched now
        const RECT square{8, 8, 24, 24};
        const HBRUSH black = CreateSolidBrush(0);
        FillRect(dc, &square, black);
        DeleteObject(black);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    MemDC box(32, 32, Pattern);
    const long before = PeakKilobytes();
    painter()->PaintTransparentStdPic(box.dc(), 0, 0, kSide, kSide, pic.Get(), 0, 0, kSide, kSide,
                                      kWhite, 0);
    EXPECT_EQ(box.At(10, 10), RGB(0, 0, 0));
    EXPECT_EQ(box.At(2, 2), Pattern(2, 2));
    (void)painter()->PaintDisabledStdPic(box.dc(), 0, 0, kSide, kSide, pic.Get(), 0, 0, kSide,
                                         kSide, kMagenta, kSysHighlight, kSysShadow, 0);
    const long grown = PeakKilobytes() - before;
    EXPECT_LT(grown, 32L * 1024) << "peak grew by " << grown / 1024 << " MiB";
}

}  // namespace
}  // namespace painttest
