/*
 * Describes the two test classes, Counter and Note, and holds the few member bodies that do more
 * than read or write a field. Each Class() builds its ClassDef through a chained builder.
 * Modifiers such as Help, Persist, OfEnum, Hidden, DefaultMember and Id attach to whichever
 * member, event or enum was declared just before them, as TypeInfoTest reads back. Both classes
 * take their library description from Library(). Counter's setters use the DispatchObject base to
 * raise events and to report property changes by name.
 */
#include "TestClasses.h"

#include <array>

#include "ole/ClassBuilder.h"

namespace comtest {

namespace {
// Builds a fresh value on each call, so both classes carry the same library id and a version that
// TypeInfoTest reads back as "1.0".
ole::TypeLibInfo Library() {
    return {kLibId, "LqTestLib", 1, 0, "Component model test library"};
}
}  // namespace

const ole::ClassDef& Counter::Class() {
    using ole::ValueType;
    // The chain runs once, on the first call. Each constructor passes the result to
    // DispatchObject, so every instance shares this one definition. Dispatch ids follow
    // declaration position from 1. Caption, as the default member, takes 0 in place of 2. Click is
    // forced to -600 in its slot 13, and Doubled still takes 14.
    static const ole::ClassDef def =
        ole::ClassBuilder<Counter>("Counter")
            .Help("Counter test control")
            .Clsid(kClsidCounter)
            .ProgId(kCounterProgId)
            .TypeLib(Library())
            .Control()
            .Interface("_Counter", kIidCounter, ole::kInterfaceDual | ole::kInterfaceHidden)
            .EventInterface("__Counter", kIidCounterEvents)
            .Enum("eShape", {{"Square", 0}, {"Round", 1}})
            .Help("Shapes of the counter")
            .Property("Count", &Counter::Count, &Counter::SetCount)
            .Help("The current count")
            .Persist(0)
            .Property("Caption", &Counter::Caption, &Counter::SetCaption)
            .DefaultMember()
            .Persist("")
            .Property("Enabled", &Counter::Enabled, &Counter::SetEnabled)
            .Persist(true)
            .Property("BackColor", &Counter::BackColor, &Counter::SetBackColor)
            .Persist(core::OleColor(0x8000000Fu))
            .Property("Style", &Counter::Style, &Counter::SetStyle)
            .OfEnum("eShape")
            .Persist(std::int16_t{0})
            .Property("Picture", &Counter::Picture, &Counter::SetPicture)
            .Persist(core::Variant::Nothing())
            .Property("Tag", &Counter::Tag, &Counter::SetTag)
            .Hidden()
            .Method("Add", &Counter::Add, {"By", "Times"})
            .Method("Swap", &Counter::Swap, {"A", "B"})
            .Method("Fail", &Counter::Fail)
            .Method("Version", &Counter::Version)
            .Method("Press", &Counter::Press, {"Button", "Shift", "X", "Y"})
            .Method("Click", &Counter::Click)
            .Id(-600)
            .ReadOnlyProperty("Doubled", [](const Counter& c) { return c.Count() * 2; })
            .Event("BeforeChange",
                   {{"NewValue", ValueType::Int32}, {"Cancel", ValueType::Bool, true}})
            .Event("Changed", {{"NewValue", ValueType::Int32}})
            .Help("The count changed")
            .Event("MouseDown", {{"Button", ValueType::Int16},
                                 {"Shift", ValueType::Int16},
                                 {"x", ValueType::Single},
                                 {"y", ValueType::Single}})
            .Event("Click")
            .Id(-600)
            .Build();
    return def;
}

void Counter::SetCount(std::int32_t value) {
    // The first element is NewValue and the second is Cancel, starting false. Cancel is declared
    // by reference in the event, so a sink can change args[1], and that change is read below.
    std::array<core::Variant, 2> args{value, false};
    RaiseEvent(EventId("BeforeChange"), args);
    // A cancelled change leaves count_ as it was and raises neither Changed nor a property
    // notification. For example, with a count of 5, SetCount(9) cancelled by a sink keeps 5.
    if (*args[1].ToBool()) return;
    count_ = value;
    // Changed is raised only after count_ is stored, so a handler that reads Count sees the new
    // value.
    RaiseEvent("Changed", value);
    PropertyChanged("Count");
}

void Counter::SetCaption(std::string value) {
    caption_ = std::move(value);
    PropertyChanged("caption");  // any spelling reaches containers under the member's own
}

core::Error Counter::SetStyle(Shape value) {
    // Shape is an enum class, but an automation caller can pass any 16-bit value. A value such as
    // 7 is refused and leaves style_ unchanged.
    if (value != Shape::Square && value != Shape::Round)
        return core::HostError(core::kErrInvalidPropertyValue);
    style_ = value;
    return {};
}

// Unlike SetCount, Add raises no events and sends no notification. A missing Times counts as 1, so
// from 5, Add(3) gives 8 and Add(3, 4) gives 17.
std::int32_t Counter::Add(std::int32_t by, std::optional<std::int32_t> times) {
    count_ += by * times.value_or(1);
    return count_;
}

const ole::ClassDef& Note::Class() {
    // This class has no Control(), no event interface and no Help. It passes both a versioned and
    // a version-independent ProgID.
    static const ole::ClassDef def = ole::ClassBuilder<Note>("Note")
                                         .Clsid(kClsidNote)
                                         .ProgId(kNoteProgId, kNoteViProgId)
                                         .TypeLib(Library())
                                         .Interface("_Note", kIidNote)
                                         .Property("Text", &Note::Text, &Note::SetText)
                                         .ReadOnlyProperty("Length", &Note::Length)
                                         .ReadOnlyProperty("LiveObjects", &Note::LiveObjects)
                                         .Build();
    return def;
}

std::int32_t Note::LiveObjects() const {
    // Reports the count kept by the module this file was compiled into, narrowed to the 32-bit
    // automation type.
    return static_cast<std::int32_t>(ole::LiveObjectCount());
}

}  // namespace comtest
