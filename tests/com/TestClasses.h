// Two small component classes used by the tests, compiled both into the test program (for
// in-process tests) and into the test server library lq_com_testserver (for loading by ProgID).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/OleColor.h"
#include "core/Variant.h"
#include "ole/ClassDef.h"
#include "ole/DispatchObject.h"
#include "ole/Picture.h"

namespace comtest {

constexpr core::Guid kLibId = core::MakeGuid("{A18123F3-5C2E-4E60-B8E1-3EE0A737FD5C}");
constexpr core::Guid kClsidCounter = core::MakeGuid("{D776C2C8-66F5-4167-A24D-54B6FEEF8AB6}");
constexpr core::Guid kIidCounter = core::MakeGuid("{B10D7D0A-65DF-4515-9E6A-93701177946D}");
constexpr core::Guid kIidCounterEvents = core::MakeGuid("{360BE082-1099-4ADE-9FC2-57C238D47CBF}");
constexpr core::Guid kClsidNote = core::MakeGuid("{99E8D92D-9C2E-4B07-B4AA-8D7110D356B1}");
constexpr core::Guid kIidNote = core::MakeGuid("{43DA6BED-CC67-48CB-AB9F-C82DF5DCBE44}");

constexpr const char* kCounterProgId = "LqTest.Counter";
constexpr const char* kNoteProgId = "LqTest.Note.1";
constexpr const char* kNoteViProgId = "LqTest.Note";

enum class Shape : std::int16_t { Square = 0, Round = 1 };

// A control-like class with properties of every kind, methods with optional and by-reference
// parameters, events, and generic property-bag persistence.
class Counter : public ole::DispatchObject {
  public:
    static const ole::ClassDef& Class();
    Counter() : DispatchObject(Class()) {}

    std::int32_t Count() const { return count_; }
    // Raises BeforeChange (whose Cancel a sink may set) and, unless cancelled, Changed.
    void SetCount(std::int32_t value);
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    core::OleColor BackColor() const { return backColor_; }
    void SetBackColor(core::OleColor value) { backColor_ = value; }
    Shape Style() const { return style_; }
    core::Error SetStyle(Shape value);  // 380 for a value outside the enumeration
    ole::PicturePtr Picture() const { return picture_; }
    void SetPicture(ole::PicturePtr value) { picture_ = std::move(value); }
    const core::Variant& Tag() const { return tag_; }
    void SetTag(core::Variant value) { tag_ = std::move(value); }

    std::int32_t Add(std::int32_t by, std::optional<std::int32_t> times);
    void Swap(core::Variant& a, core::Variant& b) { std::swap(a, b); }
    core::Error Fail() { return core::HostError(core::kErrInvalidPropertyValue); }
    std::string Version() const { return "1.0"; }
    // Raises MouseDown with the values as given (the event converts them to its types).
    core::Error Press(std::int32_t button, std::int32_t shift, double x, double y) {
        return RaiseEvent("MouseDown", button, shift, x, y);
    }
    core::Error Click() { return RaiseEvent("Click"); }

  private:
    std::int32_t count_ = 0;
    std::string caption_;
    bool enabled_ = true;
    core::OleColor backColor_{0x8000000Fu};
    Shape style_ = Shape::Square;
    ole::PicturePtr picture_;
    core::Variant tag_;
};

// A plain automation class, not a control, with a versioned ProgID.
class Note : public ole::DispatchObject {
  public:
    static const ole::ClassDef& Class();
    Note() : DispatchObject(Class()) {}

    const std::string& Text() const { return text_; }
    void SetText(std::string value) { text_ = std::move(value); }
    std::int32_t Length() const { return static_cast<std::int32_t>(text_.size()); }
    // Component objects alive in the module this class was compiled into.
    std::int32_t LiveObjects() const;

  private:
    std::string text_;
};

}  // namespace comtest
