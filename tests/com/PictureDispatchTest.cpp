/*
 * Checks that a loaded picture, reached through a Variant as a late-bound caller holds it, answers
 * the standard picture properties by name and by dispatch id, refuses writes and members it does
 * not support, and leaves no GDI object or live object behind once the block ends.
 */
#include <gtest/gtest.h>

#include "TestPictures.h"
#include "gdi/Gdi.h"
#include "ole/Dispatch.h"
#include "ole/Picture.h"

namespace {

using core::Variant;

TEST(PictureDispatch, PicturesAnswerAsTheHostsStdPicture) {
    const gdi::LiveCounts before = gdi::Live();
    const std::size_t objects = ole::LiveObjectCount();
    {
        auto loaded = ole::Picture::Load(comtest::SolidBmp(96, 48, 0x00FF00));
        ASSERT_TRUE(loaded.Ok());
        const ole::PicturePtr picture = *loaded;
        // Reached the way a late-bound caller holds it: in a Variant.
        auto d = ole::ToDispatch(Variant(picture));
        ASSERT_TRUE(d.Ok()) << d.GetError().Description();
        ole::Dispatch& disp = **d;

        // Names match without regard to case, and the default member kDispIdValue reads the same
        // as Handle.
        EXPECT_EQ(*disp.Get("Handle"), Variant(static_cast<std::int32_t>(picture->Handle())));
        EXPECT_NE(*disp.Get("handle"), Variant(0));
        EXPECT_EQ(*disp.Invoke(ole::kDispIdValue, ole::InvokeKind::PropertyGet, {}),
                  *disp.Get("Handle"));
        EXPECT_EQ(*disp.Get("Type"), Variant(std::int16_t{ole::PICTYPE_BITMAP}));
        EXPECT_EQ(*disp.Get("Width"), Variant(2540));  // 96 pixels at 96 dpi: one inch
        // Height is 48 pixels, half the width, so half of 2540.
        EXPECT_EQ(*disp.Get("Height"), Variant(1270));
        EXPECT_EQ(*disp.Get("hPal"), Variant(0));
        EXPECT_EQ(*disp.GetIdOfName("Height"), 5);
        // Properties are read-only through dispatch: a Let fails with kErrNotSupported.
        EXPECT_EQ(disp.Let("Width", 5).Number(), core::kErrNotSupported);
        EXPECT_EQ(disp.Get("Render").GetError().Number(), core::kErrNotSupported);

        // An empty picture still dispatches, with type PICTYPE_NONE and handle 0.
        auto empty = ole::ToDispatch(Variant(ole::Picture::Empty()));
        ASSERT_TRUE(empty.Ok());
        EXPECT_EQ(*(*empty)->Get("Type"), Variant(std::int16_t{ole::PICTYPE_NONE}));
        EXPECT_EQ(*(*empty)->Get("Handle"), Variant(0));
    }
    // Comparing the GDI counts shows each bitmap handle the picture created was released with it.
    EXPECT_EQ(gdi::Live(), before);
    EXPECT_EQ(ole::LiveObjectCount(), objects);
}

}  // namespace
