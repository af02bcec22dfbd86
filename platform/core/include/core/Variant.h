// The host's Variant: the one value type that crosses dispatch calls, events and property bags.
//
// Kinds and their C++ payloads:
//   Empty, Null                 no payload
//   Bool                        bool inside; 0 / -1 when it meets numbers or a 16-bit boundary
//   Int16, Int32                std::int16_t, std::int32_t
//   Single, Double              float, double
//   String                      UTF-8 std::string
//   Color                       core::OleColor (the 32-bit unsigned colour value). It converts to
//                               and from Int32 by keeping the bit pattern, as the host treats
//                               colour properties as 32-bit signed integers: &H8000000F is
//                               -2147483633.
//   Picture                     a picture object (ole::Picture), or none
//   Bytes                       std::vector<std::uint8_t>
//   Object                      any reference-counted object (normally a dispatchable one), or
//                               Nothing
//   Error                       an error number; Missing() (448) marks an optional argument that
//                               was left out
//
// Conversions follow the host's coercion rules and report failure as the host's errors:
// 13 type mismatch, 6 overflow, 94 invalid use of Null. Numbers with a fraction become integers
// by rounding half to even. Text becomes a number when it is a decimal number (with optional
// sign, fraction and exponent, surrounding blanks allowed) or &H hex / &O octal of up to 32 bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/Error.h"
#include "core/OleColor.h"
#include "core/RefPtr.h"

namespace ole {
class Picture;  // only its name: a Variant tells pictures from other objects by static type
}

namespace core {

enum class VarType : std::uint8_t {
    Empty,
    Null,
    Bool,
    Int16,
    Int32,
    Single,
    Double,
    String,
    Color,
    Picture,
    Bytes,
    Object,
    Error,
};

using ByteArray = std::vector<std::uint8_t>;

class Variant {
  public:
    Variant() = default;                                 // Empty
    Variant(bool v) : v_(v) {}                           // NOLINT(google-explicit-constructor)
    Variant(std::int16_t v) : v_(v) {}                   // NOLINT(google-explicit-constructor)
    Variant(std::int32_t v) : v_(v) {}                   // NOLINT(google-explicit-constructor)
    Variant(float v) : v_(v) {}                          // NOLINT(google-explicit-constructor)
    Variant(double v) : v_(v) {}                         // NOLINT(google-explicit-constructor)
    Variant(const char* s) : v_(std::string(s)) {}       // NOLINT(google-explicit-constructor)
    Variant(std::string s) : v_(std::move(s)) {}         // NOLINT(google-explicit-constructor)
    Variant(std::string_view s) : v_(std::string(s)) {}  // NOLINT(google-explicit-constructor)
    Variant(OleColor c) : v_(c) {}                       // NOLINT(google-explicit-constructor)
    Variant(ByteArray bytes) : v_(std::move(bytes)) {}   // NOLINT(google-explicit-constructor)
    // A picture (ole::Picture or a class derived from it) becomes a Picture, any other
    // reference-counted object an Object. A null pointer gives "no picture" or Nothing.
    template <class T>
    requires std::is_base_of_v<RefCounted, T> Variant(
        const RefPtr<T>& object) {  // NOLINT(google-explicit-constructor)
        object_ = RefPtr<RefCounted>(object);
        if constexpr (std::is_same_v<T, ole::Picture> || std::is_base_of_v<ole::Picture, T>)
            v_ = PictureTag{};
        else
            v_ = ObjectTag{};
    }

    static Variant Null();
    static Variant Nothing();  // Object kind without an object
    static Variant FromError(int number);
    static Variant Missing();  // an optional argument left out: Error 448

    VarType Type() const { return static_cast<VarType>(v_.index()); }
    // The host's name of the kind: "Empty", "Integer", "Long", "String", ...
    const char* TypeName() const;

    bool IsEmpty() const { return Type() == VarType::Empty; }
    bool IsNull() const { return Type() == VarType::Null; }
    bool IsMissing() const {
        return Type() == VarType::Error && ErrorNumber() == kErrParamNotFound;
    }
    bool IsNumeric() const;  // Bool, Int16, Int32, Single, Double, Color
    // Picture or Object kind (with or without an object).
    bool IsObjectLike() const { return Type() == VarType::Picture || Type() == VarType::Object; }
    // Picture or Object kind without an object.
    bool IsNothing() const { return IsObjectLike() && ObjectPtr() == nullptr; }

    // Direct access without conversion; nullptr / 0 when the kind differs.
    const std::string* StringIf() const { return std::get_if<std::string>(&v_); }
    const ByteArray* BytesIf() const { return std::get_if<ByteArray>(&v_); }
    int ErrorNumber() const;
    RefCounted* ObjectPtr() const;  // the object of a Picture or Object, else nullptr
    // The object as T (dynamic_cast), with its own reference; null when it is not a T.
    template <class T>
    RefPtr<T> ObjectAs() const {
        return RefPtr<T>(dynamic_cast<T*>(ObjectPtr()));
    }

    // Conversions as the host performs them.
    Result<bool> ToBool() const;
    Result<std::int16_t> ToInt16() const;
    Result<std::int32_t> ToInt32() const;
    Result<float> ToSingle() const;
    Result<double> ToDouble() const;
    Result<std::string> ToString() const;
    Result<OleColor> ToColor() const;
    Result<ByteArray> ToBytes() const;
    // To any kind. Picture and Object targets accept only objects (or Nothing) and keep the
    // object; whether it really is a picture is for the component layer to check.
    Result<Variant> ConvertTo(VarType type) const;

    // The same kind and the same value; objects are equal when they are the same object.
    bool operator==(const Variant& o) const;

  private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    struct PictureTag {
        bool operator==(const PictureTag&) const = default;
    };
    struct ObjectTag {
        bool operator==(const ObjectTag&) const = default;
    };
    struct ErrorValue {
        int number = 0;
        bool operator==(const ErrorValue&) const = default;
    };

    // Alternatives in VarType order. The object of a Picture or Object lives beside them.
    std::variant<std::monostate, NullTag, bool, std::int16_t, std::int32_t, float, double,
                 std::string, OleColor, PictureTag, ByteArray, ObjectTag, ErrorValue>
        v_;
    RefPtr<RefCounted> object_;
};

// Equality as the host's write-default rule sees it: numbers of any kind (Bool as 0 / -1,
// Color as its signed 32-bit value) by numeric value, text by exact content, Empty = Empty,
// Null = Null, objects by identity with every "no object" equal to every other, byte arrays
// by content, errors by number. Text and numbers never compare equal.
bool ValuesEqual(const Variant& a, const Variant& b);

}  // namespace core
