// How C++ member types meet Variants: the declared type a C++ type publishes as, and the
// conversions in both directions (with the host's coercion errors). ClassBuilder uses these to
// turn typed getters, setters and methods into dispatch members, and forms' objects to turn
// theirs into properties (TypedGetter, TypedPutter below).
//
//   bool -> Boolean, std::int16_t -> Integer, std::int32_t -> Long, float -> Single,
//   double -> Double, std::string -> String, core::OleColor -> OLE_COLOR,
//   core::ByteArray -> Byte(), ole::PicturePtr -> Picture, core::RefPtr<X> -> Object,
//   core::Variant -> Variant, an enum -> Integer or Long by the size of its underlying type.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <type_traits>

#include "core/Error.h"
#include "core/OleColor.h"
#include "core/RefPtr.h"
#include "core/Variant.h"
#include "ole/Picture.h"
#include "ole/TypeInfo.h"
#include "ole/Unknown.h"

namespace ole {

template <class T>
struct ValueTraits;

template <>
struct ValueTraits<bool> {
    static constexpr ValueType kType = ValueType::Bool;
    static core::Result<bool> From(const core::Variant& v) { return v.ToBool(); }
    static core::Variant To(bool v) { return core::Variant(v); }
};

template <>
struct ValueTraits<std::int16_t> {
    static constexpr ValueType kType = ValueType::Int16;
    static core::Result<std::int16_t> From(const core::Variant& v) { return v.ToInt16(); }
    static core::Variant To(std::int16_t v) { return core::Variant(v); }
};

template <>
struct ValueTraits<std::int32_t> {
    static constexpr ValueType kType = ValueType::Int32;
    static core::Result<std::int32_t> From(const core::Variant& v) { return v.ToInt32(); }
    static core::Variant To(std::int32_t v) { return core::Variant(v); }
};

template <>
struct ValueTraits<float> {
    static constexpr ValueType kType = ValueType::Single;
    static core::Result<float> From(const core::Variant& v) { return v.ToSingle(); }
    static core::Variant To(float v) { return core::Variant(v); }
};

template <>
struct ValueTraits<double> {
    static constexpr ValueType kType = ValueType::Double;
    static core::Result<double> From(const core::Variant& v) { return v.ToDouble(); }
    static core::Variant To(double v) { return core::Variant(v); }
};

template <>
struct ValueTraits<std::string> {
    static constexpr ValueType kType = ValueType::String;
    static core::Result<std::string> From(const core::Variant& v) { return v.ToString(); }
    static core::Variant To(std::string v) { return core::Variant(std::move(v)); }
};

template <>
struct ValueTraits<core::OleColor> {
    static constexpr ValueType kType = ValueType::Color;
    static core::Result<core::OleColor> From(const core::Variant& v) { return v.ToColor(); }
    static core::Variant To(core::OleColor v) { return core::Variant(v); }
};

template <>
struct ValueTraits<core::ByteArray> {
    static constexpr ValueType kType = ValueType::Bytes;
    static core::Result<core::ByteArray> From(const core::Variant& v) { return v.ToBytes(); }
    static core::Variant To(core::ByteArray v) { return core::Variant(std::move(v)); }
};

template <>
struct ValueTraits<core::Variant> {
    static constexpr ValueType kType = ValueType::Variant;
    static core::Result<core::Variant> From(const core::Variant& v) { return v; }
    static core::Variant To(core::Variant v) { return v; }
};

// Pictures and other objects. Nothing gives a null pointer; a value that is not an object, or
// an object of another kind, is a type mismatch.
template <class X>
struct ValueTraits<core::RefPtr<X>> {
    static constexpr bool kPicture = std::is_base_of_v<Picture, X>;
    static constexpr ValueType kType = kPicture ? ValueType::Picture : ValueType::Object;
    static core::Result<core::RefPtr<X>> From(const core::Variant& v) {
        if (!v.IsObjectLike()) return core::HostError(core::kErrTypeMismatch);
        if (v.IsNothing()) return core::RefPtr<X>();
        if (core::RefPtr<X> x = v.ObjectAs<X>()) return x;
        if constexpr (requires { X::kIid; }) {
            if (const auto unknown = v.ObjectAs<Unknown>()) {
                if (core::RefPtr<X> x = unknown->template QueryAs<X>()) return x;
            }
        }
        return core::HostError(core::kErrTypeMismatch);
    }
    static core::Variant To(core::RefPtr<X> v) { return core::Variant(v); }
};

template <class E>
requires std::is_enum_v<E>
struct ValueTraits<E> {
    using Int =
        std::conditional_t<(sizeof(std::underlying_type_t<E>) <= 2), std::int16_t, std::int32_t>;
    static constexpr ValueType kType = ValueTraits<Int>::kType;
    static core::Result<E> From(const core::Variant& v) {
        const core::Result<Int> i = ValueTraits<Int>::From(v);
        if (!i) return i.GetError();
        return static_cast<E>(*i);
    }
    static core::Variant To(E v) { return core::Variant(static_cast<Int>(v)); }
};

// A getter of a T (an Object's member function, or a callable taking the Object) as a Variant
// getter.
template <class Object, class T, class G>
std::function<core::Result<core::Variant>(Object&)> TypedGetter(G getter) {
    return [getter](Object& self) -> core::Result<core::Variant> {
        return ValueTraits<T>::To(std::invoke(getter, self));
    };
}

// A setter of a T as a Variant setter: the value converts to T by the host's coercion rules
// first; when it does not, the conversion's error is returned (or `conversionError`, when
// given), and the setter is not called. The setter returns void or core::Error.
template <class Object, class T, class S>
std::function<core::Error(Object&, const core::Variant&)> TypedPutter(S setter,
                                                                      int conversionError = 0) {
    return [setter, conversionError](Object& self, const core::Variant& v) -> core::Error {
        auto value = ValueTraits<T>::From(v);
        if (!value) return conversionError ? core::Error(conversionError) : value.GetError();
        using R = std::invoke_result_t<S&, Object&, T>;
        if constexpr (std::is_void_v<R>) {
            std::invoke(setter, self, std::move(*value));
            return {};
        } else {
            return std::invoke(setter, self, std::move(*value));
        }
    };
}

}  // namespace ole
