#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestClasses.h"
#include "TestPictures.h"
#include "gdi/Gdi.h"
#include "ole/Picture.h"
#include "ole/PropertyBag.h"

namespace {

using core::OleColor;
using core::Variant;
using ole::PropertyBag;

std::vector<std::string> Keys(const PropertyBag& bag) {
    std::vector<std::string> keys;
    for (const auto& e : bag.Entries()) keys.push_back(e.key);
    return keys;
}

ole::PicturePtr LoadBmp(int w, int h) {
    auto p = ole::Picture::Load(comtest::SolidBmp(w, h, 0x123456));
    EXPECT_TRUE(p.Ok());
    return p.Ok() ? p.Value() : ole::PicturePtr();
}

TEST(PropertyBag, WritesOnlyValuesThatDifferFromTheirDefault) {
    const auto emptyPicture = ole::Picture::Empty();
    struct Case {
        const char* key;
        Variant value, def;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"Style", 0, true, true},  // True (-1) is no style: the key is always written
        {"TextColor", OleColor(0x80000012u), std::int16_t{0}, true},
        {"Black", OleColor(0), std::int16_t{0}, false},  // compared as numbers
        {"Enabled", true, true, false},
        {"AutoSize", false, true, true},
        {"BackColor", OleColor(0x8000000Fu), OleColor(0x8000000Fu), false},
        {"Caption", "", "", false},
        {"ToolTip", "tip", "", true},
        {"Upper", "A", "a", true},               // text compares exactly
        {"Digits", "0", std::int16_t{0}, true},  // text never equals a number
        {"NoPicture", Variant(emptyPicture), Variant::Nothing(), false},
        {"NullPicture", Variant(ole::PicturePtr()), Variant::Nothing(), false},
        {"Ratio", 0.5f, 0.5, false},
        {"Nothing", Variant(), Variant(), false},
    };
    PropertyBag bag;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        ASSERT_FALSE(bag.WriteProperty(c.key, c.value, c.def)) << c.key;
        if (c.stored) expected.push_back(c.key);
    }
    EXPECT_EQ(Keys(bag), expected);
    EXPECT_EQ(*bag.ReadProperty("TextColor"), Variant(OleColor(0x80000012u)));  // kept as is
}

TEST(PropertyBag, ReadsKeysWithoutRegardToCaseAndFallsBackToTheDefault) {
    PropertyBag bag;
    ASSERT_FALSE(bag.WriteProperty("caption", "Save"));
    ASSERT_FALSE(bag.WriteProperty("_extentx", 2117));
    EXPECT_EQ(*bag.ReadProperty("Caption"), Variant("Save"));
    EXPECT_EQ(*bag.ReadProperty("CAPTION", "other"), Variant("Save"));
    EXPECT_EQ(*bag.ReadProperty("_ExtentX", 0), Variant(2117));
    EXPECT_EQ(*bag.ReadProperty("ToolTipText", "none"), Variant("none"));
    EXPECT_EQ(*bag.ReadProperty("TextColor", std::int16_t{0}), Variant(std::int16_t{0}));

    auto missing = bag.ReadProperty("ToolTipText");  // without a default the read fails
    ASSERT_FALSE(missing.Ok());
    EXPECT_EQ(missing.GetError().Number(), core::kErrDataValueNotFound);

    // Writing under another spelling replaces the entry in place.
    ASSERT_FALSE(bag.WriteProperty("CAPTION", "Load"));
    EXPECT_EQ(Keys(bag), (std::vector<std::string>{"CAPTION", "_extentx"}));
    EXPECT_EQ(*bag.ReadProperty("caption"), Variant("Load"));
    // A later write of the default drops the stale value instead of keeping it.
    ASSERT_FALSE(bag.WriteProperty("Caption", "", ""));
    EXPECT_FALSE(bag.Contains("caption"));
    EXPECT_EQ(bag.Size(), 1u);
}

TEST(PropertyBag, RefusesBadKeysAndObjectsItCannotSave) {
    PropertyBag bag;
    for (const char* key :
         {"", "1abc", ".x", "a b", "a=b", "a\\b", "Caption\n", "\xC3\xA9t\xC3\xA9"}) {
        EXPECT_EQ(bag.WriteProperty(key, 1).Number(), core::kErrInvalidProcedureCall) << key;
    }
    EXPECT_EQ(bag.WriteProperty(std::string(256, 'k'), 1).Number(), core::kErrInvalidProcedureCall);
    EXPECT_FALSE(bag.WriteProperty(std::string(255, 'k'), 1));
    auto counter = core::MakeRef<comtest::Counter>();
    EXPECT_EQ(bag.WriteProperty("Control", Variant(counter)).Number(), core::kErrTypeMismatch);
    EXPECT_FALSE(bag.Contains("Control"));
    EXPECT_FALSE(bag.WriteProperty("Nothing", Variant::Nothing()));  // Nothing itself is fine
    EXPECT_TRUE(bag.ReadProperty("nothing")->IsNothing());
}

TEST(PropertyBag, StoresPicturesAsTheirBytesAndReadsBackNewPictures) {
    const gdi::LiveCounts before = gdi::Live();
    {
        PropertyBag bag;
        {
            auto picture = LoadBmp(3, 2);
            ASSERT_TRUE(picture);
            ASSERT_FALSE(bag.WriteProperty("Picture", Variant(picture), Variant::Nothing()));
            // The bag keeps bytes, not the object.
            EXPECT_EQ(picture->RefCount(), 1u);
            ASSERT_TRUE(bag.Entries()[0].picture);
            EXPECT_EQ(*bag.Entries()[0].value.BytesIf(), picture->Save());
        }
        auto first = bag.ReadProperty("picture");
        auto second = bag.ReadProperty("PICTURE", Variant::Nothing());
        ASSERT_TRUE(first.Ok());
        ASSERT_TRUE(second.Ok());
        EXPECT_EQ(first->Type(), core::VarType::Picture);
        const auto a = first->ObjectAs<ole::Picture>();
        const auto b = second->ObjectAs<ole::Picture>();
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.Get(), b.Get());
        EXPECT_EQ(a->Type(), ole::PICTYPE_BITMAP);
        EXPECT_EQ(a->PixelWidth(), 3);
        EXPECT_EQ(a->PixelHeight(), 2);
        EXPECT_NE(a->Handle(), b->Handle());

        // A picture held as a plain object is still a picture to the bag.
        ASSERT_FALSE(
            bag.WriteProperty("Icon", Variant(a).ConvertTo(core::VarType::Object).Value()));
        EXPECT_TRUE(bag.Entries().back().picture);

        // Damaged bytes are found when the picture is read, not before.
        ASSERT_FALSE(bag.WritePictureData("Broken", {'B', 'M', 1, 2, 3}));
        auto broken = bag.ReadProperty("Broken");
        ASSERT_FALSE(broken.Ok());
        EXPECT_EQ(broken.GetError().Number(), core::kErrInvalidPicture);

        // A picture property written without a default and no image comes back empty.
        ASSERT_FALSE(bag.WriteProperty("MouseIcon", Variant(ole::PicturePtr())));
        auto none = bag.ReadProperty("MouseIcon");
        ASSERT_TRUE(none.Ok());
        ASSERT_TRUE(none->ObjectAs<ole::Picture>());
        EXPECT_EQ(none->ObjectAs<ole::Picture>()->Type(), ole::PICTYPE_NONE);
    }
    EXPECT_EQ(gdi::Live(), before) << "a picture's GDI object leaked";
}

TEST(PropertyBag, GenericPersistenceSavesAndLoadsDeclaredProperties) {
    const std::size_t baseline = ole::LiveObjectCount();
    {
        // A fresh object saved at once writes only what differs from the declared defaults.
        auto fresh = core::MakeRef<comtest::Counter>();
        PropertyBag bag;
        ASSERT_FALSE(fresh->SaveProperties(bag));
        EXPECT_TRUE(bag.Entries().empty());

        auto counter = core::MakeRef<comtest::Counter>();
        counter->SetCaption("Go");
        counter->SetCount(3);
        counter->SetEnabled(false);
        counter->SetPicture(LoadBmp(2, 2));
        ASSERT_FALSE(counter->SaveProperties(bag));
        EXPECT_EQ(Keys(bag), (std::vector<std::string>{"Count", "Caption", "Enabled", "Picture"}));

        // Loading a bag whose keys are spelt otherwise and one of whose values is of the wrong
        // kind: that property is skipped, the others apply.
        PropertyBag stored;
        ASSERT_FALSE(stored.WriteProperty("caption", "Loaded"));
        ASSERT_FALSE(stored.WriteProperty("COUNT", "not a number"));
        ASSERT_FALSE(stored.WriteProperty("backcolor", OleColor(0x00FF00)));
        ASSERT_FALSE(stored.WriteProperty("Style", std::int16_t{1}));
        auto loaded = core::MakeRef<comtest::Counter>();
        loaded->SetCount(9);
        loaded->SetEnabled(false);
        ASSERT_FALSE(loaded->LoadProperties(stored));
        EXPECT_EQ(loaded->Caption(), "Loaded");
        EXPECT_EQ(loaded->Count(), 9);   // a value of the wrong kind is skipped
        EXPECT_TRUE(loaded->Enabled());  // an absent key applies its default
        EXPECT_EQ(loaded->BackColor(), OleColor(0x00FF00));
        EXPECT_EQ(loaded->Style(), comtest::Shape::Round);

        auto copy = core::MakeRef<comtest::Counter>();
        ASSERT_FALSE(copy->LoadProperties(bag));
        EXPECT_EQ(copy->Caption(), "Go");
        EXPECT_EQ(copy->Count(), 3);
        EXPECT_FALSE(copy->Enabled());
        ASSERT_TRUE(copy->Picture());
        EXPECT_EQ(copy->Picture()->PixelWidth(), 2);
    }
    EXPECT_EQ(ole::LiveObjectCount(), baseline);
}

}  // namespace
