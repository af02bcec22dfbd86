// One name-keyed property registry on every form, control and menu item: the form loader, and
// later property bags and dispatch, set and read properties through it by name (without regard
// to case). A class registers each property once, in its constructor, with its getter and
// setter; a value that does not convert gives error 380 (invalid property value).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Error.h"
#include "core/OleColor.h"
#include "forms/Font.h"
#include "forms/Value.h"
#include "ole/Picture.h"

namespace forms {

class PropertyObject {
public:
    PropertyObject() = default;
    PropertyObject(const PropertyObject&) = delete;
    PropertyObject& operator=(const PropertyObject&) = delete;
    virtual ~PropertyObject() = default;

    // Error 438 (no such property) for an unknown name, 380 for a value that does not fit, 383
    // for a property that cannot be set.
    core::Error SetProperty(std::string_view name, const Value& value);
    bool GetProperty(std::string_view name, Value* out) const;
    bool HasProperty(std::string_view name) const;
    std::vector<std::string> PropertyNames() const;

protected:
    using Getter = std::function<Value()>;
    using Setter = std::function<core::Error(const Value&)>;
    void AddProperty(std::string name, Getter get, Setter set);
    // FontName, FontSize, FontBold, FontItalic, FontUnderline and FontStrikethru, each read from
    // and written back through the whole font.
    void AddFontProperties(std::function<const Font&()> get, std::function<void(const Font&)> set);
    // A picture, carried in form files as the bytes it was loaded from; bytes that are no
    // picture give error 481 and change nothing.
    void AddPictureProperty(std::string name, std::function<ole::PicturePtr()> get,
                            std::function<void(ole::PicturePtr)> set);

    // Typed registration: Prop("Caption", &Label::Caption, &Label::SetCaption). The value type
    // is the getter's: std::string, int, bool, double, or std::uint32_t or OleColor (colours,
    // written hex).
    template <class Self, class Get, class Set>
    void Prop(std::string name, Get get, Set set) {
        Self* self = static_cast<Self*>(this);
        using T = std::remove_cvref_t<std::invoke_result_t<Get, Self&>>;
        AddProperty(
            std::move(name), [self, get] { return ToValue<T>(std::invoke(get, *self)); },
            [self, set](const Value& v) -> core::Error {
                T t{};
                if (!FromValue<T>(v, &t)) return core::Error(core::kErrInvalidPropertyValue);
                std::invoke(set, *self, t);
                return {};
            });
    }

    template <class T>
    static Value ToValue(const T& v) {
        if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, core::OleColor>)
            return Value::Hex(static_cast<std::uint32_t>(v));
        else if constexpr (std::is_same_v<T, float>) return Value(static_cast<double>(v));
        else return Value(v);
    }
    template <class T>
    static bool FromValue(const Value& v, T* out) {
        if constexpr (std::is_same_v<T, std::string>) return v.ToString(out);
        else if constexpr (std::is_same_v<T, bool>) return v.ToBool(out);
        else if constexpr (std::is_same_v<T, int>) return v.ToInt32(out);
        else if constexpr (std::is_same_v<T, double>) return v.ToDouble(out);
        else if constexpr (std::is_same_v<T, float>) {
            double d = 0;
            if (!v.ToDouble(&d)) return false;
            *out = static_cast<float>(d);
            return true;
        } else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, core::OleColor>) {
            std::int64_t i = 0;
            if (!v.ToInt(&i) || i < INT32_MIN || i > 0xFFFFFFFFll) return false;
            *out = T(static_cast<std::uint32_t>(i));
            return true;
        } else {
            static_assert(sizeof(T) == 0, "no conversion for this property type");
        }
    }

private:
    struct Entry {
        std::string name;
        Getter get;
        Setter set;
    };
    const Entry* Find(std::string_view name) const;
    std::vector<Entry> entries_;
};

constexpr int kErrNoSuchProperty = 438;
constexpr int kErrPropertyReadOnly = 383;

}  // namespace forms
