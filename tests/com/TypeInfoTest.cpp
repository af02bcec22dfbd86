/*
 * Checks the type description that Counter's and Note's builder chains produce. This covers class
 * and library attributes, member order, dispatch ids, access kinds and value types, parameters,
 * events, enumerations, and lookup by name. Every test reads the same ClassInfo through Info(), so
 * the results depend only on the Class() definitions and on no object instance. Lookups ignore
 * case. A failed lookup gives nullptr, or a kErrNotSupported error from IdOfName.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestClasses.h"
#include "ole/TypeInfo.h"

namespace {

using ole::ValueType;

const ole::ClassInfo& Info() {
    return comtest::Counter::Class().Info();
}

// Keeps the stored order, so comparing its result with a vector checks the order as well as the
// contents.
std::vector<std::string> Names(const std::vector<ole::MemberInfo>& members) {
    std::vector<std::string> out;
    for (const auto& m : members) out.push_back(m.name);
    return out;
}

TEST(TypeInfo, DescribesTheClassItsInterfacesAndLibrary) {
    const ole::ClassInfo& c = Info();
    EXPECT_EQ(c.name, "Counter");
    EXPECT_EQ(c.clsid, comtest::kClsidCounter);
    EXPECT_EQ(c.progId, "LqTest.Counter");
    // Counter's ProgID has no version suffix, so both forms match. Note's versioned form differs,
    // as checked below.
    EXPECT_EQ(c.VersionIndependentProgId(), "LqTest.Counter");
    EXPECT_EQ(c.help, "Counter test control");
    EXPECT_TRUE(c.IsControl());
    EXPECT_EQ(c.typeLib.id, comtest::kLibId);
    EXPECT_EQ(c.typeLib.VersionString(), "1.0");
    EXPECT_EQ(c.interface.name, "_Counter");
    EXPECT_EQ(c.interface.iid, comtest::kIidCounter);
    EXPECT_EQ(c.interface.flags, ole::kInterfaceDual | ole::kInterfaceHidden);
    EXPECT_EQ(c.events.name, "__Counter");
    // The event interface carries kInterfaceSource, although its declaration passes no flags.
    EXPECT_EQ(c.events.flags, ole::kInterfaceSource);

    const ole::ClassInfo& note = comtest::Note::Class().Info();
    EXPECT_FALSE(note.IsControl());
    EXPECT_EQ(note.progId, "LqTest.Note.1");
    EXPECT_EQ(note.VersionIndependentProgId(), "LqTest.Note");
    EXPECT_TRUE(note.events.members.empty());
}

TEST(TypeInfo, ListsMembersInDeclarationOrderWithIdsKindsAndTypes) {
    const ole::ClassInfo& c = Info();
    EXPECT_EQ(Names(c.interface.members),
              (std::vector<std::string>{"Count", "Caption", "Enabled", "BackColor", "Style",
                                        "Picture", "Tag", "Add", "Swap", "Fail", "Version", "Press",
                                        "Click", "Doubled"}));

    struct Expect {
        const char* name;
        ole::DispId id;
        bool method, get, let, set;
        ValueType type;
    };
    // Press is left out here and checked with the parameters below. Its id would be 12, which is
    // why Click's slot is 13 and Doubled's is 14.
    const Expect table[] = {
        {"Count", 1, false, true, true, false, ValueType::Int32},
        {"Caption", 0, false, true, true, false, ValueType::String},  // the default member
        {"Enabled", 3, false, true, true, false, ValueType::Bool},
        {"BackColor", 4, false, true, true, false, ValueType::Color},
        {"Style", 5, false, true, true, false, ValueType::Int16},
        {"Picture", 6, false, true, false, true, ValueType::Picture},  // object: Set, not Let
        {"Tag", 7, false, true, true, true, ValueType::Variant},       // Variant: both
        {"Add", 8, true, false, false, false, ValueType::Int32},
        {"Swap", 9, true, false, false, false, ValueType::Void},
        {"Fail", 10, true, false, false, false, ValueType::Void},
        {"Version", 11, true, false, false, false, ValueType::String},
        {"Click", -600, true, false, false, false, ValueType::Void},
        {"Doubled", 14, false, true, false, false, ValueType::Int32},  // ids go on after -600
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.name);
        const ole::MemberInfo* m = c.FindMember(e.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, e.id);
        EXPECT_EQ(m->isMethod, e.method);
        EXPECT_EQ(m->canGet, e.get);
        EXPECT_EQ(m->canLet, e.let);
        EXPECT_EQ(m->canSet, e.set);
        EXPECT_EQ(m->type, e.type);
        // Finding by id must give the very same pointer as finding by name, not just an equal
        // entry.
        EXPECT_EQ(c.FindMember(e.id), m);
    }
    EXPECT_EQ(c.FindMember("Style")->enumName, "eShape");
    EXPECT_TRUE(c.FindMember("Tag")->IsHidden());
    EXPECT_FALSE(c.FindMember("Count")->IsHidden());
    EXPECT_EQ(c.FindMember("Caption")->flags & ole::kMemberDefault, ole::kMemberDefault);
    EXPECT_EQ(c.FindMember("Count")->help, "The current count");
}

// Parameter traits come from the C++ signatures. std::optional makes Times optional, a Variant&
// makes Swap's parameters by reference, and double maps to Double.
TEST(TypeInfo, DescribesParametersOptionalAndByReference) {
    const ole::MemberInfo* add = Info().FindMember("Add");
    ASSERT_EQ(add->params.size(), 2u);
    EXPECT_EQ(add->params[0].name, "By");
    EXPECT_EQ(add->params[0].type, ValueType::Int32);
    EXPECT_FALSE(add->params[0].optional);
    EXPECT_EQ(add->params[1].name, "Times");
    EXPECT_TRUE(add->params[1].optional);
    // Only the leading non-optional parameters count as required, so By alone gives 1.
    EXPECT_EQ(add->RequiredParams(), 1u);

    const ole::MemberInfo* swap = Info().FindMember("Swap");
    ASSERT_EQ(swap->params.size(), 2u);
    EXPECT_TRUE(swap->params[0].byRef);
    EXPECT_EQ(swap->params[0].type, ValueType::Variant);

    const ole::MemberInfo* press = Info().FindMember("Press");
    ASSERT_EQ(press->params.size(), 4u);
    EXPECT_EQ(press->params[3].name, "Y");
    EXPECT_EQ(press->params[3].type, ValueType::Double);
    EXPECT_EQ(press->type, ValueType::Void);  // a core::Error result is no value
}

// Event ids are positional too, so MouseDown, declared third, is 3. The third field true on Cancel
// marks it by reference.
TEST(TypeInfo, ListsEventsAndEnumerations) {
    const ole::ClassInfo& c = Info();
    EXPECT_EQ(Names(c.events.members),
              (std::vector<std::string>{"BeforeChange", "Changed", "MouseDown", "Click"}));
    const ole::MemberInfo* before = c.FindEvent("beforechange");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->id, 1);
    ASSERT_EQ(before->params.size(), 2u);
    EXPECT_FALSE(before->params[0].byRef);
    EXPECT_TRUE(before->params[1].byRef);
    EXPECT_EQ(before->params[1].type, ValueType::Bool);
    EXPECT_EQ(c.FindEvent("Changed")->help, "The count changed");
    const ole::MemberInfo* down = c.FindEvent(3);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->name, "MouseDown");
    EXPECT_EQ(down->params[2].type, ValueType::Single);
    EXPECT_EQ(c.FindEvent("Click")->id, -600);
    // Events and interface members live in separate lists, so neither lookup finds the other's
    // names.
    EXPECT_EQ(c.FindEvent("Count"), nullptr);  // members are not events

    // Enum lookup ignores case like member lookup. Find works both by name and by value, and gives
    // nullptr for a value the enum lacks.
    const ole::EnumInfo* shape = c.FindEnum("ESHAPE");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->help, "Shapes of the counter");
    ASSERT_EQ(shape->values.size(), 2u);
    EXPECT_EQ(shape->values[1].name, "Round");
    EXPECT_EQ(shape->Find("round")->value, 1);
    EXPECT_EQ(shape->Find(0)->name, "Square");
    EXPECT_EQ(shape->Find(7), nullptr);
}

TEST(TypeInfo, FindsMembersByNameWithoutRegardToCase) {
    const ole::ClassDef& def = comtest::Counter::Class();
    for (const char* spelling : {"backcolor", "BACKCOLOR", "BackColor", "bAcKcOlOr"}) {
        auto id = def.IdOfName(spelling);
        ASSERT_TRUE(id.Ok()) << spelling;
        EXPECT_EQ(*id, 4);
    }
    // Matching ignores only case. An empty name, a trailing space, a prefix, another spelling or
    // an event name all fail.
    for (const char* missing : {"", "BackColour", "BackColor ", "Back", "MouseDown"}) {
        auto id = def.IdOfName(missing);
        ASSERT_FALSE(id.Ok()) << missing;
        EXPECT_EQ(id.GetError().Number(), core::kErrNotSupported);
    }
    EXPECT_EQ(Info().FindMember(12345), nullptr);
}

}  // namespace
