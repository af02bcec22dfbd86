/*
 * Exercises late-bound access to comtest::Counter through its Dispatch interface. It covers
 * property Let and Get by name with conversions, the error number for each kind of refused call,
 * optional and by-reference method arguments, object-valued properties, and getting a Dispatch out
 * of a Variant. The fixture makes one Counter and its Dispatch for each test. In TearDown it
 * releases both and compares the live object count with a baseline taken during construction. Raw,
 * further down, is built from Variant lambdas to check raw members and to check that exceptions
 * thrown inside a member come back as error numbers.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestClasses.h"
#include "ole/ClassBuilder.h"
#include "ole/Dispatch.h"
#include "ole/Picture.h"

namespace {

using core::Variant;
using ole::InvokeKind;

class DispatchTest : public ::testing::Test {
  protected:
    // Both references keep the object alive, so both are dropped before the leak check.
    void TearDown() override {
        counter_.Reset();
        disp_.Reset();
        EXPECT_EQ(ole::LiveObjectCount(), baseline_) << "an object leaked";
    }
    // Declared first so it is initialised before counter_ exists; members initialise in
    // declaration order.
    std::size_t baseline_ = ole::LiveObjectCount();
    core::RefPtr<comtest::Counter> counter_ = core::MakeRef<comtest::Counter>();
    // Relies on counter_ being declared, and so initialised, above it.
    ole::DispatchPtr disp_ = counter_->QueryAs<ole::Dispatch>();
};

TEST_F(DispatchTest, PropertiesByNameConvertAsTheHostDoes) {
    // The string "12" is converted to the declared Long, and the name matches regardless of case.
    ASSERT_FALSE(disp_->Let("count", "12"));
    EXPECT_EQ(counter_->Count(), 12);
    auto got = disp_->Get("COUNT");
    ASSERT_TRUE(got.Ok());
    EXPECT_EQ(*got, Variant(12));  // Long, as declared

    // Zero converts to False for a Boolean property.
    ASSERT_FALSE(disp_->Let("Enabled", 0));
    EXPECT_FALSE(counter_->Enabled());
    EXPECT_EQ(*disp_->Get("Enabled"), Variant(false));
    // The "&H" hex text is parsed as a number for the colour.
    ASSERT_FALSE(disp_->Let("BackColor", "&H80000012"));
    EXPECT_EQ(counter_->BackColor(), core::OleColor(0x80000012u));
    // The number 2.5 becomes the text "2.5" for a String property.
    ASSERT_FALSE(disp_->Let("Caption", 2.5));
    EXPECT_EQ(counter_->Caption(), "2.5");
    // True converts to -1, which is not a valid Style value, so the value is refused instead of
    // clamped.
    EXPECT_EQ(disp_->Let("Style", true).Number(), core::kErrInvalidPropertyValue);  // -1
    ASSERT_FALSE(disp_->Let("Style", std::int16_t{1}));
    EXPECT_EQ(counter_->Style(), comtest::Shape::Round);
    EXPECT_EQ(*disp_->Get("Style"), Variant(std::int16_t{1}));
    // Doubled is twice Count: 2 × 12 = 24.
    EXPECT_EQ(*disp_->Get("Doubled"), Variant(24));

    // The default member answers to dispatch id 0.
    counter_->SetCaption("hello");
    // kDispIdValue reaches the class's default member, which here is Caption.
    auto byDefault = disp_->Invoke(ole::kDispIdValue, InvokeKind::PropertyGet, {});
    ASSERT_TRUE(byDefault.Ok());
    EXPECT_EQ(*byDefault, Variant("hello"));
}

TEST_F(DispatchTest, ReportsTheHostsErrorNumbers) {
    const auto picture = ole::Picture::Empty();
    struct Case {
        const char* member;
        InvokeKind kind;
        std::vector<Variant> args;
        int error;
    };
    // Each row names a member, an invoke kind, the arguments and the error number expected.
    const std::vector<Case> cases = {
        {"NoSuchThing", InvokeKind::PropertyGet, {}, core::kErrNotSupported},
        {"NoSuchThing", InvokeKind::Method, {}, core::kErrNotSupported},
        {"Doubled", InvokeKind::PropertyLet, {Variant(1)}, core::kErrNotSupported},  // read-only
        {"Count", InvokeKind::PropertySet, {Variant(picture)}, core::kErrNotSupported},
        {"Add", InvokeKind::PropertyLet, {Variant(1)}, core::kErrNotSupported},
        {"Count", InvokeKind::PropertyLet, {}, core::kErrWrongArgCount},
        {"Count", InvokeKind::PropertyLet, {Variant(1), Variant(2)}, core::kErrWrongArgCount},
        {"Count", InvokeKind::PropertyGet, {Variant(1)}, core::kErrWrongArgCount},
        {"Count", InvokeKind::Method, {Variant(1)}, core::kErrWrongArgCount},
        {"Add", InvokeKind::Method, {}, core::kErrWrongArgCount},
        {"Add", InvokeKind::Method, {Variant(1), Variant(2), Variant(3)}, core::kErrWrongArgCount},
        {"Add", InvokeKind::Method, {Variant::Missing()}, core::kErrArgumentNotOptional},
        {"Version", InvokeKind::Method, {Variant(1)}, core::kErrWrongArgCount},
        {"Count", InvokeKind::PropertyLet, {Variant("abc")}, core::kErrTypeMismatch},
        {"Count", InvokeKind::PropertyLet, {Variant(3e9)}, core::kErrOverflow},
        {"Count", InvokeKind::PropertyLet, {Variant::Null()}, core::kErrInvalidUseOfNull},
        {"Add", InvokeKind::Method, {Variant("x")}, core::kErrTypeMismatch},
        {"Add", InvokeKind::Method, {Variant(1), Variant("y")}, core::kErrTypeMismatch},
        {"Style", InvokeKind::PropertyLet, {Variant(7)}, core::kErrInvalidPropertyValue},
        {"Style", InvokeKind::PropertyLet, {Variant(70000)}, core::kErrOverflow},
        {"Fail", InvokeKind::Method, {}, core::kErrInvalidPropertyValue},
        {"Picture", InvokeKind::PropertySet, {Variant(5)}, core::kErrObjectRequired},
        {"Picture", InvokeKind::PropertyLet, {Variant(5)}, core::kErrNotSupported},
        {"Picture", InvokeKind::PropertySet, {Variant(counter_)}, core::kErrTypeMismatch},
    };
    for (const Case& c : cases) {
        // Labels any failure with the member and argument count, since many rows share a member.
        SCOPED_TRACE(std::string(c.member) + " with " + std::to_string(c.args.size()) + " args");
        // A mutable copy, because InvokeByName takes the arguments by reference and can write back
        // into them, as Swap shows.
        std::vector<Variant> args = c.args;
        const auto r = disp_->InvokeByName(c.member, c.kind, args);
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.GetError().Number(), c.error);
        // Every refusal must carry text as well as a number.
        EXPECT_FALSE(r.GetError().Description().empty());
    }
    // None of the refused calls changed anything.
    EXPECT_EQ(counter_->Count(), 0);
    EXPECT_EQ(counter_->Style(), comtest::Shape::Square);
    EXPECT_FALSE(counter_->Picture());
}

TEST_F(DispatchTest, MethodsTakeOptionalAndByReferenceArguments) {
    // Add's second argument repeats the first and defaults to once, so the total goes 0+5×1=5,
    // 5+2×3=11, 11+1×1=12, 12+1×2=14.
    auto r = disp_->Call("Add", {5});
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(*r, Variant(5));
    r = disp_->Call("add", {2, 3});
    EXPECT_EQ(*r, Variant(11));
    r = disp_->Call("Add", {std::int16_t{1}, Variant::Missing()});  // left out: once
    EXPECT_EQ(*r, Variant(12));
    r = disp_->Call("Add", {"1", 2.0});
    EXPECT_EQ(*r, Variant(14));

    // Swap exchanges its two by-reference arguments, writing the results into this vector.
    std::vector<Variant> args{Variant("left"), Variant(7)};
    r = disp_->InvokeByName("Swap", InvokeKind::Method, args);
    ASSERT_TRUE(r.Ok());
    // Swap returns nothing, which arrives as an Empty Variant.
    EXPECT_TRUE(r->IsEmpty());
    EXPECT_EQ(args[0], Variant(7));
    EXPECT_EQ(args[1], Variant("left"));

    // A method is reached by a property get too, and a property by a call without arguments.
    EXPECT_EQ(*disp_->Get("Version"), Variant("1.0"));
    // Calling a property with no arguments reads it, giving the 14 from the Adds above.
    EXPECT_EQ(*disp_->Call("Count"), Variant(14));
}

TEST_F(DispatchTest, ObjectPropertiesTakePicturesByReference) {
    auto picture = ole::Picture::Empty();
    ASSERT_FALSE(disp_->Set("Picture", Variant(picture)));
    // The property holds the same picture object, not a copy of it.
    EXPECT_EQ(counter_->Picture().Get(), picture.Get());
    auto got = disp_->Get("Picture");
    ASSERT_TRUE(got.Ok());
    EXPECT_EQ(got->Type(), core::VarType::Picture);
    EXPECT_EQ(got->ObjectPtr(), picture.Get());
    // Let with an object is taken as Set; Nothing clears.
    auto other = ole::Picture::Empty();
    // Let is accepted for the object-typed property and behaves as Set.
    ASSERT_FALSE(disp_->Let("Picture", Variant(other)));
    EXPECT_EQ(counter_->Picture().Get(), other.Get());
    ASSERT_FALSE(disp_->Set("Picture", Variant::Nothing()));
    EXPECT_FALSE(counter_->Picture());

    // A Variant property keeps whatever it is given, objects included.
    ASSERT_FALSE(disp_->Set("Tag", Variant(picture)));
    EXPECT_EQ(counter_->Tag().ObjectPtr(), picture.Get());
    ASSERT_FALSE(disp_->Let("Tag", core::ByteArray{1, 2}));
    EXPECT_EQ(counter_->Tag(), Variant(core::ByteArray{1, 2}));
}

TEST_F(DispatchTest, ReachesObjectsHeldInVariants) {
    const Variant v(counter_);
    // ToDispatch succeeds for a Variant that holds a Counter.
    auto d = ole::ToDispatch(v);
    ASSERT_TRUE(d.Ok());
    ASSERT_FALSE((*d)->Let("Count", 3));
    EXPECT_EQ(counter_->Count(), 3);
    // The type info is the one held by the Counter class definition.
    EXPECT_EQ((*d)->GetTypeInfo(), &comtest::Counter::Class().Info());

    // Reference-counted but without automation, so ToDispatch must refuse it.
    struct Thing : core::RefCounted {};
    const struct {
        Variant value;
        int error;
    } bad[] = {
        {Variant::Nothing(), core::kErrObjectVariableNotSet},
        {Variant(12), core::kErrObjectRequired},
        {Variant(core::MakeRef<Thing>()), core::kErrNoAutomation},
    };
    for (const auto& b : bad) {
        auto r = ole::ToDispatch(b.value);
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.GetError().Number(), b.error);
    }
}

}  // namespace

namespace {

// Members given directly as Variant functions, including ones that throw.
class Raw : public ole::DispatchObject {
  public:
    // Built once, as a function-local static, and shared by every Raw.
    static const ole::ClassDef& Class() {
        static const ole::ClassDef def =
            ole::ClassBuilder<Raw>("Raw")
                .RawProperty(
                    "Value", ole::ValueType::Variant,
                    [](Raw& r) -> core::Result<Variant> { return r.value; },
                    [](Raw& r, const Variant& v) -> core::Error {
                        // Null is rejected before being stored, so value keeps its previous
                        // contents.
                        if (v.IsNull()) return core::HostError(core::kErrInvalidUseOfNull);
                        r.value = v;
                        return {};
                    })
                .RawProperty("WriteOnly", ole::ValueType::Int32, nullptr,
                             [](Raw& r, const Variant& v) {
                                 r.value = v;
                                 return core::Error();
                             })
                .RawMethod("Sum", {{"A", ole::ValueType::Int32}, {"B", ole::ValueType::Int32}},
                           ole::ValueType::Int32,
                           [](Raw&, std::span<Variant> args) -> core::Result<Variant> {
                               // Reached only with exactly two arguments, since a call with one
                               // fails with a wrong-argument-count error before this runs.
                               return Variant(*args[0].ToInt32() + *args[1].ToInt32());
                           })
                .RawMethod("Throw", {}, ole::ValueType::Void,
                           [](Raw&, std::span<Variant>) -> core::Result<Variant> {
                               // Invoke catches this, and the caller sees kErrAutomation.
                               throw std::runtime_error("boom");
                           })
                .RawMethod("Exhaust", {}, ole::ValueType::Void,
                           [](Raw&, std::span<Variant>) -> core::Result<Variant> {
                               // Out-of-memory is reported separately, as kErrOutOfMemory.
                               throw std::bad_alloc();
                           })
                .Build();
        return def;
    }
    // Every instance describes itself with the same shared ClassDef.
    Raw() : DispatchObject(Class()) {}
    Variant value;
};

TEST(DispatchRaw, VariantMembersWorkAndExceptionsNeverLeaveInvoke) {
    auto raw = core::MakeRef<Raw>();
    // Used only through the Dispatch interface, as a late-bound caller would.
    ole::Dispatch& d = *raw;
    ASSERT_FALSE(d.Let("Value", "x"));
    EXPECT_EQ(*d.Get("value"), Variant("x"));
    EXPECT_EQ(d.Let("Value", Variant::Null()).Number(), core::kErrInvalidUseOfNull);
    ASSERT_FALSE(d.Let("WriteOnly", 4));
    EXPECT_EQ(raw->value, Variant(4));
    EXPECT_EQ(d.Get("WriteOnly").GetError().Number(), core::kErrNotSupported);
    EXPECT_EQ(*d.Call("Sum", {2, 3}), Variant(5));
    EXPECT_EQ(d.Call("Sum", {2}).GetError().Number(), core::kErrWrongArgCount);
    EXPECT_EQ(d.Call("Throw").GetError().Number(), core::kErrAutomation);
    EXPECT_EQ(d.Call("Exhaust").GetError().Number(), core::kErrOutOfMemory);
}

}  // namespace
