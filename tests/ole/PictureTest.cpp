// Picture objects on the GDI: types, sizes, pixels, saving and handle ownership.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CorruptInputs.h"
#include "TestImages.h"
#include "codecs/Image.h"
#include "gdi/Gdi.h"
#include "gdi/GdiPlatform.h"
#include "ole/Picture.h"

namespace {

using namespace oletest;
using namespace win;
using ole::Picture;
using ole::PicturePtr;

// Records the failure with its error number but still returns a null pointer. Callers then stop
// with ASSERT_TRUE instead of dereferencing it.
PicturePtr MustLoad(const Bytes& data) {
    auto result = Picture::Load(data);
    EXPECT_TRUE(result.Ok()) << result.GetError().Number();
    return result.Ok() ? result.Value() : PicturePtr();
}

// Width and height are optional outputs. The pixels come back in the same 0x00RRGGBB layout as
// kBackground and Pattern.
std::vector<std::uint32_t> BitmapPixels(HBITMAP bmp, int* w = nullptr, int* h = nullptr) {
    std::vector<std::uint32_t> rgb;
    int width = 0, height = 0;
    EXPECT_TRUE(gdi::ReadBitmapRgb(bmp, &rgb, &width, &height));
    if (w) *w = width;
    if (h) *h = height;
    return rgb;
}

// Must stay equal to the RGB(0x3C, 0x5A, 0x78) brush in DrawnIcon, or every expected masked pixel
// would differ.
constexpr std::uint32_t kBackground = 0x3C5A78;  // 0x00RRGGBB

// Draws the icon at its own size over kBackground and reads the result back.
std::vector<std::uint32_t> DrawnIcon(HICON icon, int w, int h) {
    // The bitmap is deselected before it is read. Every DC, brush and bitmap is released, so the
    // fixture's leak count stays unchanged.
    const HDC screen = GetDC(0);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    const HGDIOBJ old = SelectObject(dc, bmp);
    const HBRUSH brush = CreateSolidBrush(RGB(0x3C, 0x5A, 0x78));
    const RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, w, h, 0, 0, DI_NORMAL));
    SelectObject(dc, old);
    std::vector<std::uint32_t> out = BitmapPixels(bmp);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    return out;
}

// Snapshots the live GDI object counts before each test and compares them afterwards. Pictures
// held in test-body locals are gone by TearDown, so anything still counted is a real leak.
class PictureTest : public testing::Test {
protected:
    void SetUp() override { before_ = gdi::Live(); }
    void TearDown() override { EXPECT_EQ(gdi::Live(), before_) << "GDI objects leaked"; }
    gdi::LiveCounts before_;
};

// ---- Loading -----------------------------------------------------------------------------------

TEST_F(PictureTest, BitmapFormatsGiveBitmapsWithHimetricSizeAndExactPixels) {
    const Pixels p = Pattern(7, 5);
    const std::vector<std::pair<const char*, Bytes>> files = {{"bmp", MakeBmp24(p)},
                                                              {"png", MakePng(p, false)}};
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name);
        PicturePtr pic = MustLoad(data);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->Type(), ole::PICTYPE_BITMAP);
        EXPECT_EQ(GetObjectType(pic->Handle()), OBJ_BITMAP);
        EXPECT_EQ(pic->PixelWidth(), 7);
        EXPECT_EQ(pic->PixelHeight(), 5);
        EXPECT_EQ(pic->Width(), 185);   // 7 * 2540 / 96 = 185.2
        EXPECT_EQ(pic->Height(), 132);  // 5 * 2540 / 96 = 132.3
        EXPECT_FALSE(pic->IsCursor());
        int w = 0, h = 0;
        // The BMP stores rows bottom-up and the PNG top-down, yet both must read back in Pattern's
        // top-down order.
        EXPECT_EQ(BitmapPixels(pic->Handle(), &w, &h), p.rgb);
        EXPECT_EQ(w, 7);
        EXPECT_EQ(h, 5);
    }
}

TEST_F(PictureTest, GifAndJpegAreBitmaps) {
    // A 3 x 2 frame whose indexes map straight to the two table colours in the expected vector.
    PicturePtr gif = MustLoad(MakeGif(3, 2, {0x102030, 0xA0B0C0}, {0, 1, 1, 1, 0, 0}));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->Type(), ole::PICTYPE_BITMAP);
    EXPECT_EQ(
        BitmapPixels(gif->Handle()),
        (std::vector<std::uint32_t>{0x102030, 0xA0B0C0, 0xA0B0C0, 0xA0B0C0, 0x102030, 0x102030}));

    // A flat colour survives the lossy JPEG encoding to within 2 per channel, because MakeJpeg
    // turns off chroma subsampling.
    Pixels flat{16, 8, std::vector<std::uint32_t>(128, 0x4080C0)};
    PicturePtr jpeg = MustLoad(MakeJpeg(flat, false));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->Type(), ole::PICTYPE_BITMAP);
    EXPECT_EQ(jpeg->Width(), 423);   // 16 * 2540 / 96 = 423.3
    EXPECT_EQ(jpeg->Height(), 212);  // 8 * 2540 / 96 = 211.7
    for (std::uint32_t px : BitmapPixels(jpeg->Handle())) {
        ASSERT_NEAR(static_cast<int>(px >> 16), 0x40, 2);
        ASSERT_NEAR(static_cast<int>((px >> 8) & 0xFF), 0x80, 2);
        ASSERT_NEAR(static_cast<int>(px & 0xFF), 0xC0, 2);
    }
}

// A 32 x 32 four-bit icon with a diagonal band masked out (colour 0 there, so it shows the
// background).
struct TestIcon {
    // A full 16-entry table, as a 4-bit image without a colour count needs.
    std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                          0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080,
                                          0x101010, 0x202020, 0x303030, 0x404040,
                                          0x505050, 0x606060, 0x707070, 0x909090};
    std::vector<std::uint32_t> values;
    std::vector<std::uint8_t> mask;
    // A masked pixel has colour 0 (black) and a set AND bit, so drawing leaves the background.
    // values, mask and the palette indexes must line up one to one.
    std::vector<std::uint32_t> Expected() const {
        std::vector<std::uint32_t> e;
        for (std::size_t i = 0; i < values.size(); ++i)
            e.push_back(mask[i] ? kBackground : palette[values[i]]);
        return e;
    }
};

TestIcon MakeTestIcon(int size) {
    TestIcon t;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The band |x - y| < 3 masks up to five pixels per row. Unmasked pixels take 1 + (x/4
            // + y/4) % 15, always 1..15, so index 0 appears only under the mask (x=8, y=0 gives
            // 3).
            const bool masked = std::abs(x - y) < 3;
            t.mask.push_back(masked);
            t.values.push_back(masked ? 0 : 1 + (x / 4 + y / 4) % 15);
        }
    return t;
}

TEST_F(PictureTest, IconsAreType3AndDrawThroughTheirMask) {
    const TestIcon t = MakeTestIcon(32);
    PicturePtr pic = MustLoad(
        MakeIconFile(1, {{32, 32, 16, 1, 4, MakeIconDib(32, 32, 4, t.palette, t.values, t.mask)}}));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Type(), ole::PICTYPE_ICON);
    // 32 * 2540 / 96 = 846.7, rounded to 847. Sizes are rounded to nearest, as with the JPEG's
    // 211.7 becoming 212.
    EXPECT_EQ(pic->Width(), 847);
    EXPECT_EQ(pic->Height(), 847);
    EXPECT_FALSE(pic->IsCursor());
    EXPECT_EQ(DrawnIcon(pic->Handle(), 32, 32), t.Expected());
}

TEST_F(PictureTest, AlphaIconKeepsItsAlpha) {
    // Opaque and fully transparent pixels alternate by column; the mask says nothing.
    std::vector<std::uint32_t> values;
    // Odd columns are opaque 0xC08040 and even columns have alpha 0. An all-clear mask means only
    // the alpha can hide the even columns.
    for (int i = 0; i < 16 * 16; ++i) values.push_back(i % 2 ? 0xFFC08040u : 0x00FFFFFFu);
    PicturePtr pic = MustLoad(MakeIconFile(
        1, {{16, 16, 0, 1, 32,
             MakeIconDib(16, 16, 32, {}, values, std::vector<std::uint8_t>(256, 0))}}));
    ASSERT_TRUE(pic);
    const auto drawn = DrawnIcon(pic->Handle(), 16, 16);
    for (int i = 0; i < 16 * 16; ++i) ASSERT_EQ(drawn[i], i % 2 ? 0xC08040u : kBackground) << i;
}

TEST_F(PictureTest, IconFileChoosesTheSystemIconSize) {
    auto sizes = [](std::vector<int> list) {
        std::vector<IconEntry> entries;
        for (int s : list) {
            const TestIcon t = MakeTestIcon(s);
            entries.push_back({s, s, 16, 1, 4, MakeIconDib(s, s, 4, t.palette, t.values, t.mask)});
        }
        return MakeIconFile(1, entries);
    };
    // An exact 32 entry is taken over 16 and 48. Without one, 24 must win over 48 and 36 over 16,
    // as these expectations require.
    EXPECT_EQ(MustLoad(sizes({16, 32, 48}))->PixelWidth(), 32);
    EXPECT_EQ(MustLoad(sizes({48, 24}))->PixelWidth(), 24);
    EXPECT_EQ(MustLoad(sizes({16, 36}))->PixelWidth(), 36);
}

TEST_F(PictureTest, CursorKeepsItsHotSpot) {
    const TestIcon t = MakeTestIcon(32);
    // For a cursor file the planes and bit-count slots carry the hot spot (9, 14) that the checks
    // below read back.
    PicturePtr pic = MustLoad(MakeIconFile(
        2, {{32, 32, 16, 9, 14, MakeIconDib(32, 32, 4, t.palette, t.values, t.mask)}}));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Type(), ole::PICTYPE_ICON);
    EXPECT_TRUE(pic->IsCursor());
    EXPECT_EQ(pic->HotSpot().x, 9);
    EXPECT_EQ(pic->HotSpot().y, 14);
    // GetIconInfo hands back new mask and colour bitmaps that the caller must delete. Otherwise
    // the fixture reports them as leaked.
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(pic->Handle(), &info));
    EXPECT_EQ(info.fIcon, FALSE);
    EXPECT_EQ(info.xHotspot, 9u);
    EXPECT_EQ(info.yHotspot, 14u);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
}

TEST_F(PictureTest, MetafilesAreSizedWithoutAHandleAndSaveTheirBytes) {
    // 2880 x 1440 units at 1440 per inch is 2 x 1 inch: 5080 x 2540 HIMETRIC, and 192 pixels wide
    // at 96 per inch.
    const Bytes wmf = MakePlaceableWmf(2880, 1440, 1440);
    PicturePtr w = MustLoad(wmf);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Type(), ole::PICTYPE_METAFILE);
    EXPECT_EQ(w->Width(), 5080);
    EXPECT_EQ(w->Height(), 2540);
    EXPECT_EQ(w->PixelWidth(), 192);
    EXPECT_EQ(w->Save(), wmf);

    // The EMF frame is already in 0.01 mm, so 2540 gives Width 2540, and a 5080 height is two
    // inches, 192 pixels.
    const Bytes emf = MakeEmf(0, 0, 2540, 5080);
    PicturePtr e = MustLoad(emf);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Type(), ole::PICTYPE_ENHMETAFILE);
    EXPECT_EQ(e->Width(), 2540);
    EXPECT_EQ(e->Height(), 5080);
    EXPECT_EQ(e->PixelHeight(), 192);
    EXPECT_EQ(e->Save(), emf);
}

// Empty input is not an error: it gives a PICTYPE_NONE picture with no handle that saves as no
// bytes.
TEST_F(PictureTest, EmptyDataGivesAnEmptyPicture) {
    PicturePtr pic = MustLoad({});
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Type(), ole::PICTYPE_NONE);
    EXPECT_EQ(pic->Handle(), 0u);
    EXPECT_TRUE(pic->Save().empty());
}

TEST_F(PictureTest, CorruptDataIsAnInvalidPictureAndLeavesNothingBehind) {
    for (const NamedBytes& c : CorruptPictures()) {
        // Counts are taken per case, so a leak is reported against the named input.
        const gdi::LiveCounts live = gdi::Live();
        auto result = Picture::Load(c.data);
        EXPECT_FALSE(result.Ok()) << c.name;
        EXPECT_EQ(result.GetError().Number(), core::kErrInvalidPicture) << c.name;
        EXPECT_EQ(gdi::Live(), live) << c.name;
    }
}

// ---- Saving ------------------------------------------------------------------------------------

TEST_F(PictureTest, LoadedPictureSavesItsOriginalBytes) {
    const Bytes gif = MakeGif(2, 2, {0x000000, 0xFFFFFF}, {0, 1, 1, 0});
    // Save must return the exact loaded bytes, not a re-encoding.
    EXPECT_EQ(MustLoad(gif)->Save(), gif);
}

TEST_F(PictureTest, BitmapFromHandleSavesAsBmpThatLoadsBackEqual) {
    const Pixels p = Pattern(9, 4, 3);
    PicturePtr source = MustLoad(MakePng(p, false));
    ASSERT_TRUE(source);
    // Wrap a copy of the handle's pixels in a fresh bitmap, as a control would hand one over.
    const HBITMAP bmp = CreateBitmap(9, 4, 1, 32, nullptr);
    gdi::PixelView view;
    ASSERT_TRUE(gdi::GetPixelView(bmp, &view));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) view.pixels[y * view.stride + x] = p.At(x, y);
    // true hands ownership to the picture, as the ownership test relies on. The bitmap has no
    // source bytes, so Save has to encode it as a BMP.
    PicturePtr wrapped = Picture::FromBitmap(bmp, true);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->Width(), ole::PixelsToHimetric(9));

    const Bytes saved = wrapped->Save();
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved[0], 'B');
    PicturePtr back = MustLoad(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Type(), ole::PICTYPE_BITMAP);
    EXPECT_EQ(back->Width(), wrapped->Width());
    EXPECT_EQ(back->Height(), wrapped->Height());
    EXPECT_EQ(BitmapPixels(back->Handle()), p.rgb);
    // Loading the saved BMP and saving it again must reproduce it byte for byte.
    EXPECT_EQ(MustLoad(back->Save())->Save(), saved);
}

TEST_F(PictureTest, IconFromHandleSavesAsIcoThatLoadsBackEqual) {
    const TestIcon t = MakeTestIcon(32);
    std::vector<std::uint32_t> alphaValues;
    // Every third pixel is fully transparent and the rest opaque 0x204060.
    for (int i = 0; i < 32 * 32; ++i) alphaValues.push_back(i % 3 ? 0xFF204060u : 0u);
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"4-bit icon", MakeIconFile(1, {{32, 32, 16, 1, 4,
                                         MakeIconDib(32, 32, 4, t.palette, t.values, t.mask)}})},
        {"alpha icon", MakeIconFile(1, {{32, 32, 0, 1, 32,
                                         MakeIconDib(32, 32, 32, {}, alphaValues,
                                                     std::vector<std::uint8_t>(1024, 0))}})},
        {"cursor", MakeIconFile(2, {{32, 32, 16, 5, 6,
                                     MakeIconDib(32, 32, 4, t.palette, t.values, t.mask)}})},
    };
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name);
        PicturePtr loaded = MustLoad(data);
        ASSERT_TRUE(loaded);
        // Each wrapped picture owns its own copy, so destroying it leaves the loaded picture's
        // handle intact.
        const HICON copy = CopyIcon(loaded->Handle());
        PicturePtr wrapped = Picture::FromIcon(copy, true);
        ASSERT_TRUE(wrapped);
        EXPECT_EQ(wrapped->Type(), ole::PICTYPE_ICON);
        EXPECT_EQ(wrapped->Width(), 847);
        EXPECT_EQ(wrapped->IsCursor(), loaded->IsCursor());

        PicturePtr back = MustLoad(wrapped->Save());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Type(), ole::PICTYPE_ICON);
        EXPECT_EQ(back->Width(), 847);
        EXPECT_EQ(back->Height(), 847);
        EXPECT_EQ(back->IsCursor(), loaded->IsCursor());
        EXPECT_EQ(back->HotSpot().x, loaded->HotSpot().x);
        EXPECT_EQ(back->HotSpot().y, loaded->HotSpot().y);
        EXPECT_EQ(DrawnIcon(back->Handle(), 32, 32), DrawnIcon(loaded->Handle(), 32, 32));
    }
}

// ---- Ownership ---------------------------------------------------------------------------------

TEST_F(PictureTest, OwnedHandlesDieWithTheLastReferenceAndBorrowedOnesDoNot) {
    // GetObjectType returns 0 once the bitmap is deleted. The handle lives while any reference
    // remains and dies with the last one.
    const HBITMAP owned = CreateBitmap(4, 4, 1, 32, nullptr);
    {
        PicturePtr pic = Picture::FromBitmap(owned, true);
        PicturePtr second = pic;
        pic.Reset();
        EXPECT_EQ(GetObjectType(owned), OBJ_BITMAP);  // one reference left
    }
    EXPECT_EQ(GetObjectType(owned), 0u);

    // With false the picture never deletes the handle, so the test deletes it itself.
    const HBITMAP borrowed = CreateBitmap(4, 4, 1, 32, nullptr);
    Picture::FromBitmap(borrowed, false).Reset();
    EXPECT_EQ(GetObjectType(borrowed), OBJ_BITMAP);
    DeleteObject(borrowed);

    PicturePtr icon = MustLoad(
        MakeIconFile(1, {{8, 8, 0, 1, 24,
                          MakeIconDib(8, 8, 24, {}, std::vector<std::uint32_t>(64, 0x123456),
                                      std::vector<std::uint8_t>(64, 0))}}));
    const HICON borrowedIcon = CopyIcon(icon->Handle());
    Picture::FromIcon(borrowedIcon, false).Reset();
    // DestroyIcon succeeds only on a live handle, which proves the borrowing picture left it
    // alone.
    EXPECT_TRUE(DestroyIcon(borrowedIcon));  // still alive until now
}

TEST_F(PictureTest, FactoriesRefuseHandlesOfTheWrongKind) {
    // A null handle, a number that is no handle, and a real GDI object of the wrong kind must all
    // be refused.
    EXPECT_FALSE(Picture::FromBitmap(0, true));
    EXPECT_FALSE(Picture::FromBitmap(12345, true));
    EXPECT_FALSE(Picture::FromIcon(0, true));
    const HBRUSH brush = CreateSolidBrush(0);
    EXPECT_FALSE(Picture::FromBitmap(brush, false));
    DeleteObject(brush);
}

// ---- Files -------------------------------------------------------------------------------------

TEST_F(PictureTest, LoadFileReadsPicturesAndReportsUnreadableFiles) {
    // The process id in the name keeps concurrent runs from sharing files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lq_ole_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Bytes bmp = MakeBmp24(Pattern(3, 3));
    {
        std::ofstream f(dir / "a.bmp", std::ios::binary);
        f.write(reinterpret_cast<const char*>(bmp.data()),
                static_cast<std::streamsize>(bmp.size()));
        std::ofstream g(dir / "bad.gif", std::ios::binary);
        g << "GIF89a and then nothing useful";
    }
    auto ok = Picture::LoadFile((dir / "a.bmp").string());
    ASSERT_TRUE(ok.Ok());
    EXPECT_EQ(ok.Value()->PixelWidth(), 3);
    EXPECT_EQ(ok.Value()->Save(), bmp);
    ok = Picture::LoadFile("");  // release the picture before the leak check
    EXPECT_EQ(ok.GetError().Number(), core::kErrFileNotFound);
    EXPECT_EQ(Picture::LoadFile((dir / "missing.bmp").string()).GetError().Number(),
              core::kErrFileNotFound);
    // A directory reports file-not-found, while a readable file with bad contents reports an
    // invalid picture.
    EXPECT_EQ(Picture::LoadFile(dir.string()).GetError().Number(), core::kErrFileNotFound);
    EXPECT_EQ(Picture::LoadFile((dir / "bad.gif").string()).GetError().Number(),
              core::kErrInvalidPicture);
    std::filesystem::remove_all(dir);
}

// ---- The budget for decoded pictures -----------------------------------------------------------

class PictureBudgetTest : public PictureTest {
protected:
    // SetLimit(0) goes back to the default limit, and it runs before the base class's leak check.
    void TearDown() override {
        codecs::PixelBudget::SetLimit(0);
        PictureTest::TearDown();
    }
};

// A 24-bit icon with an all-clear mask. The directory width and height are one byte each, so sizes
// up to 255 are stored as given.
Bytes SquareIcon(int size) {
    const Pixels p = Pattern(size, size);
    IconEntry e;
    e.dirWidth = e.dirHeight = size;
    e.bitCount = 24;
    e.image = MakeIconDib(size, size, 24, {}, p.rgb,
                          std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size, 0));
    return MakeIconFile(1, {e});
}

// Every decoded format holds its pixels' bytes while its picture lives and gives them back with
// it; loads that would pass the limit fail as invalid pictures until others are freed.
TEST_F(PictureBudgetTest, DecodedPicturesHoldTheirBytesAndLoadsPastTheLimitFailAsInvalid) {
    // Other pictures may already hold budget, so every expectation is relative to base.
    const std::size_t base = codecs::PixelBudget::InUse();
    const Pixels p = Pattern(64, 64);
    std::vector<std::uint8_t> indexes(64 * 64);
    for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<std::uint8_t>(i % 4);
    const std::vector<std::pair<const char*, Bytes>> formats = {
        {"bmp", MakeBmp24(p)},
        {"gif", MakeGif(64, 64, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, indexes)},
        {"png", MakePng(p, false)},
        {"jpeg", MakeJpeg(p, false)},
        {"ico", SquareIcon(64)},
    };
    for (const auto& [name, data] : formats) {
        {
            const PicturePtr pic = MustLoad(data);
            // Each 64 x 64 decode charges 64*64*4 = 16384 bytes, four per pixel, whatever the
            // source format, including the four-colour GIF.
            EXPECT_EQ(codecs::PixelBudget::InUse(), base + 64 * 64 * 4) << name;
        }
        EXPECT_EQ(codecs::PixelBudget::InUse(), base) << name;
    }

    // Room for four 128 x 128 pictures (64 KiB each) and not a fifth.
    codecs::PixelBudget::SetLimit(base + 4 * 64 * 1024);
    const Bytes bmp = MakeBmp24(Pattern(128, 128));
    std::vector<PicturePtr> held;
    for (int i = 0; i < 4; ++i) held.push_back(MustLoad(bmp));
    const auto refused = Picture::Load(bmp);
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.GetError().Number(), core::kErrInvalidPicture);
    // The 128 icon needs the same 64 KiB and is refused as well.
    const auto refusedIcon = Picture::Load(SquareIcon(128));
    ASSERT_FALSE(refusedIcon.Ok());
    EXPECT_EQ(refusedIcon.GetError().Number(), core::kErrInvalidPicture);
    // The decode that took the refused one's memory asked for nothing lasting.
    EXPECT_EQ(codecs::PixelBudget::InUse(), base + 4 * 64 * 1024);

    // Dropping one held picture returns 64 KiB, so the next load fits again.
    held.pop_back();
    held.push_back(MustLoad(bmp));
    held.clear();
    EXPECT_EQ(codecs::PixelBudget::InUse(), base);

    // Decoded on one side and installed on the other, as a download does: the decoded data
    // holds its share until it becomes a picture or goes.
    {
        // The decoded data holds 64 KiB on its own. After FromDecoded the picture keeps that
        // share, so dropping the decoded data does not return it.
        auto decoded = Picture::Decode(bmp, 32);
        EXPECT_EQ(codecs::PixelBudget::InUse(), base + 64 * 1024);
        auto pic = Picture::FromDecoded(*decoded);
        ASSERT_TRUE(pic.Ok());
        decoded.reset();
        EXPECT_EQ(codecs::PixelBudget::InUse(), base + 64 * 1024);
    }
    {
        // Decoded data dropped without becoming a picture gives its share straight back.
        auto decoded = Picture::Decode(bmp, 32);
        decoded.reset();
        EXPECT_EQ(codecs::PixelBudget::InUse(), base);
    }
}

// Saving reads a picture made from a handle back into memory: that never fails for the budget.
TEST_F(PictureBudgetTest, SavingAPictureMadeFromAHandleIsOutsideTheBudget) {
    // The BitBlt copy has no source bytes, so Save must read pixels back. A limit of 1 byte would
    // make any budgeted allocation fail.
    const Bytes bmp = MakeBmp24(Pattern(16, 16));
    const PicturePtr loaded = MustLoad(bmp);
    const HDC screen = GetDC(0);
    const HBITMAP copy = CreateCompatibleBitmap(screen, 16, 16);
    const HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    const HGDIOBJ oldFrom = SelectObject(from, loaded->Handle()), oldTo = SelectObject(to, copy);
    BitBlt(to, 0, 0, 16, 16, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(0, screen);
    ASSERT_NE(copy, HBITMAP{0});
    const PicturePtr fromHandle = Picture::FromBitmap(copy, true);
    codecs::PixelBudget::SetLimit(1);
    const std::vector<std::uint8_t> saved = fromHandle->Save();
    EXPECT_FALSE(saved.empty());
    // The default limit is restored so the saved bytes can be loaded and compared.
    codecs::PixelBudget::SetLimit(0);
    const PicturePtr back = MustLoad(saved);
    EXPECT_EQ(BitmapPixels(static_cast<HBITMAP>(back->Handle())),
              BitmapPixels(static_cast<HBITMAP>(loaded->Handle())));
}

TEST_F(PictureBudgetTest, TheLimitComesFromTheEnvironment) {
    // The variable is read in MiB on SetLimit(0): "3" gives 3 << 20. Empty, zero, trailing junk
    // and negative values fall back to 256 MiB, as does an unset variable.
    ASSERT_EQ(setenv("LQ_PICTURE_BUDGET_MB", "3", 1), 0);
    codecs::PixelBudget::SetLimit(0);
    EXPECT_EQ(codecs::PixelBudget::Limit(), std::size_t{3} << 20);
    for (const char* bad : {"", "0", "12x", "-5"}) {
        ASSERT_EQ(setenv("LQ_PICTURE_BUDGET_MB", bad, 1), 0);
        codecs::PixelBudget::SetLimit(0);
        EXPECT_EQ(codecs::PixelBudget::Limit(), std::size_t{256} << 20) << '"' << bad << '"';
    }
    ASSERT_EQ(unsetenv("LQ_PICTURE_BUDGET_MB"), 0);
    codecs::PixelBudget::SetLimit(0);
    EXPECT_EQ(codecs::PixelBudget::Limit(), std::size_t{256} << 20);
}

}  // namespace
