// The name-keyed property registry of every form, control and menu item: the form loader sets
// properties through it by name (without regard to case), and tools read them. A class
// registers each property once, in its constructor, with its getter and setter.
//
// The properties live in the registry a component's members live in (ole::MemberTable, behind
// ole::ClassDef): each is described by an ole::MemberInfo with its declared type (from the C++
// type through ole::ValueTraits), values are core::Variant, and a value converts to the
// declared type by the host's coercion rules. So a number read from a form file takes the type
// its property declares, whatever its literal looked like. A value that does not convert gives
// error 380 (invalid property value).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Error.h"
#include "core/Variant.h"
#include "forms/Font.h"
#include "ole/MemberTable.h"
#include "ole/Picture.h"
#include "ole/TypeInfo.h"
#include "ole/ValueTraits.h"

namespace forms {

class PropertyObject {
public:
    PropertyObject() = default;
    PropertyObject(const PropertyObject&) = delete;
    PropertyObject& operator=(const PropertyObject&) = delete;
    virtual ~PropertyObject() = default;

    // Error 438 (no such property) for an unknown name, 380 for a value that does not fit, 383
    // for a property that cannot be set.
    core::Error SetProperty(std::string_view name, const core::Variant& value);
    bool GetProperty(std::string_view name, core::Variant* out) const;
    bool HasProperty(std::string_view name) const;
    std::vector<std::string> PropertyNames() const;
    // The property as type information describes a member: name, declared type, whether it
    // can be read and set. Null for an unknown name.
    const ole::MemberInfo* DescribeProperty(std::string_view name) const;
    // Every property, described and reachable, in the order they were registered.
    const ole::MemberTable<PropertyObject>& Properties() const { return properties_; }

protected:
    using Getter = std::function<core::Variant()>;
    using Setter = std::function<core::Error(const core::Variant&)>;
    // A property of the declared type; `set` gets the value as given (a null `set`: read-only).
    void AddProperty(std::string name, ole::ValueType type, Getter get, Setter set);
    // FontName, FontSize, FontBold, FontItalic, FontUnderline and FontStrikethru, each read from
    // and written back through the whole font.
    void AddFontProperties(std::function<const Font&()> get, std::function<void(const Font&)> set);
    // A picture, carried in form files as the bytes it was loaded from (a picture object is
    // taken as it is); bytes that are no picture give error 481 and change nothing.
    void AddPictureProperty(std::string name, std::function<ole::PicturePtr()> get,
                            std::function<void(ole::PicturePtr)> set);

    // Typed registration: Prop<Label>("Caption", &Label::Caption, &Label::SetCaption). The
    // declared type is the getter's, as ole::ValueTraits maps it (std::string, int, bool,
    // double, float, OleColor, ...).
    template <class Self, class Get, class Set>
    void Prop(std::string name, Get get, Set set) {
        using T = std::remove_cvref_t<std::invoke_result_t<Get, Self&>>;
        properties_.AddProperty(
            std::move(name), ole::ValueTraits<T>::kType,
            ole::TypedGetter<PropertyObject, T>([get](PropertyObject& self) -> decltype(auto) {
                return std::invoke(get, static_cast<Self&>(self));
            }),
            ole::TypedPutter<PropertyObject, T>(
                [set](PropertyObject& self, T value) {
                    std::invoke(set, static_cast<Self&>(self), std::move(value));
                },
                core::kErrInvalidPropertyValue),
            kLetAlways);
    }
    // A property that can only be read.
    template <class Get>
    void ReadOnlyProp(std::string name, Get get) {
        using T = std::remove_cvref_t<std::invoke_result_t<Get>>;
        properties_.AddProperty(
            std::move(name), ole::ValueTraits<T>::kType,
            ole::TypedGetter<PropertyObject, T>([get](PropertyObject&) -> decltype(auto) {
                return get();
            }),
            nullptr);
    }

private:
    // Form files give every property its value by Let, pictures as their bytes included.
    static constexpr bool kLetAlways = true;
    ole::MemberTable<PropertyObject> properties_;
};

constexpr int kErrNoSuchProperty = 438;
constexpr int kErrPropertyReadOnly = 383;

}  // namespace forms
