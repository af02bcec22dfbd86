#include "forms/Value.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace forms {

// True becomes -1 and false 0. A float is rounded to the nearest integer. A string must be an
// optional sign followed by decimal digits only, so "1.5", " 7" and "" all fail.
bool Value::ToInt(std::int64_t* out) const {
    switch (GetType()) {
        case Type::Bool:
            *out = std::get<bool>(v_) ? -1 : 0;
            return true;
        case Type::Int:
            *out = std::get<std::int64_t>(v_);
            return true;
        case Type::Float: {
            const double d = std::get<double>(v_);
            // The ±9.2e18 bound keeps the rounded value inside the std::int64_t range, so the cast
            // below is defined. NaN and infinities fail.
            if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return false;
            *out = static_cast<std::int64_t>(std::nearbyint(d));
            return true;
        }
        case Type::String: {
            const std::string& s = std::get<std::string>(v_);
            // Strings longer than 20 characters are refused before parsing.
            if (s.empty() || s.size() > 20) return false;
            std::size_t i = 0;
            bool neg = false;
            if (s[0] == '-' || s[0] == '+') {
                neg = s[0] == '-';
                i = 1;
            }
            // A lone sign such as "+" or "-" has no digits and fails.
            if (i == s.size()) return false;
            std::int64_t v = 0;
            for (; i < s.size(); ++i) {
                if (s[i] < '0' || s[i] > '9') return false;
                // This refuses another digit whenever v * 10 + 9 could pass the int64 maximum.
                // Values within the last few units of that maximum are therefore refused as well.
                if (v > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return false;
                v = v * 10 + (s[i] - '0');
            }
            *out = neg ? -v : v;
            return true;
        }
        default:
            return false;
    }
}

bool Value::ToInt32(int* out) const {
    std::int64_t v = 0;
    if (!ToInt(&v)) return false;
    // When IsHex() is true, a value that fits in 32 unsigned bits keeps its bits. For example,
    // 4294967295 becomes -1 instead of failing the int range check below.
    if (IsHex() && v >= 0 && v <= 0xFFFFFFFFll) {
        *out = static_cast<int>(static_cast<std::uint32_t>(v));
        return true;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    *out = static_cast<int>(v);
    return true;
}

bool Value::ToDouble(double* out) const {
    switch (GetType()) {
        case Type::Float:
            *out = std::get<double>(v_);
            // A stored NaN or infinity is still written to `out`, but the call reports failure.
            return std::isfinite(*out);
        case Type::Int:
        case Type::Bool:
        case Type::String: {
            std::int64_t v = 0;
            // A string source must parse as an integer here, so "2.5" fails even though it names a
            // number.
            if (!ToInt(&v)) return false;
            *out = static_cast<double>(v);
            return true;
        }
        default:
            return false;
    }
}

bool Value::ToBool(bool* out) const {
    switch (GetType()) {
        case Type::Bool:
            *out = std::get<bool>(v_);
            return true;
        case Type::Int:
            *out = std::get<std::int64_t>(v_) != 0;
            return true;
        case Type::Float:
            *out = std::get<double>(v_) != 0.0;
            return true;
        case Type::String: {
            const std::string& s = std::get<std::string>(v_);
            // Only these two spellings are accepted as words. "TRUE" falls through to the integer
            // parse and fails. "0" gives false and "5" gives true.
            if (s == "True" || s == "true") {
                *out = true;
                return true;
            }
            if (s == "False" || s == "false") {
                *out = false;
                return true;
            }
            std::int64_t v = 0;
            if (!ToInt(&v)) return false;
            *out = v != 0;
            return true;
        }
        default:
            return false;
    }
}

bool Value::ToString(std::string* out) const {
    switch (GetType()) {
        case Type::String:
            *out = std::get<std::string>(v_);
            return true;
        case Type::Empty:
            out->clear();
            return true;
        case Type::Bool:
            *out = std::get<bool>(v_) ? "True" : "False";
            return true;
        case Type::Int:
            *out = std::to_string(std::get<std::int64_t>(v_));
            return true;
        case Type::Float: {
            char buf[64];
            // %.15g prints at most 15 significant digits, so 0.1 becomes "0.1" rather than a
            // longer exact expansion.
            std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v_));
            *out = buf;
            return true;
        }
        // Blob and any other type have no text form.
        default:
            return false;
    }
}

std::string Value::Describe() const {
    switch (GetType()) {
        case Type::Empty:
            return "(empty)";
        case Type::Blob:
            return "(" + std::to_string(std::get<Blob>(v_).bytes.size()) + " bytes)";
        case Type::String:
            return "\"" + std::get<std::string>(v_) + "\"";
        default: {
            std::string s;
            // If ToString fails, `s` stays empty and the description is "".
            ToString(&s);
            return s;
        }
    }
}

}  // namespace forms
