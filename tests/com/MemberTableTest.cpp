// The one registry of described members, behind both dispatch (ClassDef) and forms' property
// objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ole/MemberTable.h"
#include "ole/Picture.h"
#include "ole/ValueTraits.h"

namespace {

using core::Variant;
using ole::InvokeKind;

// A plain struct with no COM base, so the member table works on any class.
struct Thing {
    std::int32_t count = 0;
    std::string caption;
    ole::PicturePtr picture;
};

// Zero keeps each conversion's own error; any other number replaces it, as
// Table(kErrInvalidPropertyValue) does.
ole::MemberTable<Thing> Table(int conversionError = 0) {
    ole::MemberTable<Thing> t;
    t.AddProperty("Count", ole::ValueType::Int32,
                  ole::TypedGetter<Thing, std::int32_t>(&Thing::count),
                  ole::TypedPutter<Thing, std::int32_t>(
                      [](Thing& s, std::int32_t v) { s.count = v; }, conversionError));
    // A null putter makes Caption read-only.
    t.AddProperty("Caption", ole::ValueType::String,
                  ole::TypedGetter<Thing, std::string>(&Thing::caption), nullptr);
    t.AddProperty("Picture", ole::ValueType::Picture,
                  ole::TypedGetter<Thing, ole::PicturePtr>(&Thing::picture),
                  ole::TypedPutter<Thing, ole::PicturePtr>(
                      [](Thing& s, ole::PicturePtr p) { s.picture = std::move(p); }));
    return t;
}

TEST(MemberTable, ValuesTakeTheDeclaredTypeOrGiveTheConversionsError) {
    Thing thing;
    const auto table = Table();
    // Find returns a pointer, null when no member has the name.
    const auto* count = table.Find("count");  // without regard to case
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->info.type, ole::ValueType::Int32);
    EXPECT_FALSE(table.Assign(thing, *count, Variant("42")));
    EXPECT_EQ(thing.count, 42);
    // Get returns the declared Int32 type even though a string was assigned.
    const auto got = table.Invoke(thing, *count, InvokeKind::PropertyGet, {});
    ASSERT_TRUE(got.Ok());
    EXPECT_EQ(got->Type(), core::VarType::Int32);
    EXPECT_EQ(table.Assign(thing, *count, Variant("x")).Number(), core::kErrTypeMismatch);
    // A registry may say what a failed conversion is (forms: invalid property value).
    const auto forms = Table(core::kErrInvalidPropertyValue);
    EXPECT_EQ(forms.Assign(thing, *forms.Find("Count"), Variant("x")).Number(),
              core::kErrInvalidPropertyValue);
    // Neither failed assignment changed the stored 42.
    EXPECT_EQ(thing.count, 42);
}

TEST(MemberTable, KindsOfAccessFollowTheDeclaredType) {
    Thing thing;
    auto table = Table();
    const auto& caption = *table.Find("Caption");
    EXPECT_TRUE(caption.info.canGet);
    EXPECT_FALSE(caption.info.canLet || caption.info.canSet);
    Variant value("new");
    // A span of one element, pointing at value.
    EXPECT_EQ(
        table.Invoke(thing, caption, InvokeKind::PropertyLet, {&value, 1}).GetError().Number(),
        core::kErrNotSupported);

    // A picture is Set, not Let; a Let of a picture object is taken as its Set.
    const auto& picture = *table.Find("Picture");
    EXPECT_TRUE(picture.info.canSet);
    EXPECT_FALSE(picture.info.canLet);
    Variant notObject(std::int16_t{1});
    // Set of a non-object is refused with an object-required error.
    EXPECT_EQ(table.Invoke(thing, picture, InvokeKind::PropertySet, {&notObject, 1})
                  .GetError()
                  .Number(),
              core::kErrObjectRequired);
    Variant pic(ole::Picture::Empty());
    EXPECT_TRUE(table.Invoke(thing, picture, InvokeKind::PropertyLet, {&pic, 1}).Ok());
    EXPECT_TRUE(thing.picture);
    // Property Get takes no arguments, so passing one is an argument-count error.
    EXPECT_EQ(table.Invoke(thing, picture, InvokeKind::PropertyGet, {&pic, 1}).GetError().Number(),
              core::kErrWrongArgCount);

    // Let always (a form file gives a picture its bytes): both kinds reach the one putter.
    table.AddProperty("Picture", ole::ValueType::Picture, nullptr,
                      [](Thing&, const Variant& v) -> core::Error {
                          // The putter receives the raw Variant; 481 is simply a number passed
                          // back unchanged to show where the error came from.
                          return v.IsObjectLike() ? core::Error() : core::Error(481);
                      },
                      /*letAlways=*/true);
    const auto& again = *table.Find("Picture");
    // With letAlways set, the member accepts both Let and Set.
    EXPECT_TRUE(again.info.canLet && again.info.canSet);
    // Assign of a byte array reaches the putter, which returns its 481.
    EXPECT_EQ(table.Assign(thing, again, Variant(core::ByteArray{1, 2})).Number(), 481);
    EXPECT_FALSE(table.Assign(thing, again, pic));
}

TEST(MemberTable, ARedefinedMemberKeepsItsPlaceAndId) {
    auto table = Table();
    const ole::DispId id = table.Find("Caption")->info.id;
    // Adding a property under an existing name, in any case, replaces that member.
    table.AddProperty("CAPTION", ole::ValueType::String,
                      ole::TypedGetter<Thing, std::string>(&Thing::caption),
                      ole::TypedPutter<Thing, std::string>(
                          [](Thing& s, std::string v) { s.caption = std::move(v); }));
    // Still three members, and the replacement sits at the old index 1 under its new spelling.
    ASSERT_EQ(table.Members().size(), 3u);
    EXPECT_EQ(table.Members()[1].info.name, "CAPTION");
    EXPECT_EQ(table.Find("caption")->info.id, id);
    EXPECT_EQ(table.Find(id), table.Find("Caption"));
    // The new definition has a putter, so Caption can now be Let.
    EXPECT_TRUE(table.Find("Caption")->info.canLet);
}

}  // namespace
