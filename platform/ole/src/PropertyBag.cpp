/*
 * Keeps named values in insertion order, with names matched through NamesEqual, and allows at most
 * one entry per name. Pictures are stored as their saved bytes with the entry's picture flag set,
 * and each read decodes those bytes into a new Picture. Writing with a default removes the entry
 * when the value equals the default, so the bag keeps only values that differ from their defaults.
 */
#include "ole/PropertyBag.h"

#include "ole/Picture.h"
#include "ole/TypeInfo.h"

namespace ole {
namespace {

// A key is a letter or underscore, then letters, digits, underscores or dots, at most 255
// characters: "Font.Size" is valid, "1a" is not.
bool IsKeyStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsKeyChar(char c) {
    return IsKeyStart(c) || (c >= '0' && c <= '9') || c == '.';
}

// A picture value without an image: Nothing, a null picture or an empty picture (type 0).
bool IsNoPicture(const core::Variant& v) {
    // Values that are not objects never count as "no picture".
    if (!v.IsObjectLike()) return false;
    if (v.IsNothing()) return true;
    const PicturePtr p = v.ObjectAs<Picture>();
    return p && p->Type() == PICTYPE_NONE;
}

}  // namespace

bool PropertyBag::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > 255 || !IsKeyStart(key[0])) return false;
    for (char c : key)
        if (!IsKeyChar(c)) return false;
    return true;
}

// A linear search; Put keeps names unique, so the first match is the only one.
const PropertyBag::Entry* PropertyBag::Find(std::string_view key) const {
    for (const Entry& e : entries_)
        if (NamesEqual(e.key, key)) return &e;
    return nullptr;
}

bool PropertyBag::Remove(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (NamesEqual(it->key, key)) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

core::Result<core::Variant> PropertyBag::ReadProperty(std::string_view key) const {
    const Entry* e = Find(key);
    if (!e) {
        return core::Error(core::kErrDataValueNotFound,
                           std::string("Data value named '") + std::string(key) + "' not found");
    }
    // Picture entries hold bytes, and empty bytes load as an empty picture.
    if (!e->picture) return e->value;
    const core::ByteArray* bytes = e->value.BytesIf();
    if (!bytes) return core::HostError(core::kErrInvalidPicture);
    auto picture = Picture::Load(*bytes);
    if (!picture) return picture.GetError();
    return core::Variant(picture.Value());
}

core::Result<core::Variant> PropertyBag::ReadProperty(std::string_view key,
                                                      const core::Variant& defaultValue) const {
    // A missing name gives the default rather than an error.
    if (!Find(key)) return defaultValue;
    return ReadProperty(key);
}

core::Error PropertyBag::WriteProperty(std::string_view key, const core::Variant& value) {
    if (!IsValidKey(key))
        return core::Error(core::kErrInvalidProcedureCall, "Invalid property name");
    return Store(key, value);
}

core::Error PropertyBag::WriteProperty(std::string_view key, const core::Variant& value,
                                       const core::Variant& defaultValue) {
    if (!IsValidKey(key))
        return core::Error(core::kErrInvalidProcedureCall, "Invalid property name");
    // Two values without an image count as equal even if ValuesEqual does not say so, e.g. Nothing
    // against an empty picture.
    const bool equal =
        (IsNoPicture(value) && IsNoPicture(defaultValue)) || core::ValuesEqual(value, defaultValue);
    if (equal) {
        // The value is the default: the bag must not keep an older one.
        Remove(key);
        return {};
    }
    return Store(key, value);
}

// Stores the bytes as a picture without decoding them; the text parser uses this.
core::Error PropertyBag::WritePictureData(std::string_view key, core::ByteArray bytes) {
    if (!IsValidKey(key))
        return core::Error(core::kErrInvalidProcedureCall, "Invalid property name");
    Put({std::string(key), core::Variant(std::move(bytes)), true});
    return {};
}

// An existing entry is replaced in place, so the bag keeps its order.
void PropertyBag::Put(Entry entry) {
    for (Entry& e : entries_) {
        if (NamesEqual(e.key, entry.key)) {
            e = std::move(entry);
            return;
        }
    }
    entries_.push_back(std::move(entry));
}

// A picture is stored as its Save bytes, and a Nothing of picture type as empty picture bytes. A
// plain Nothing is kept as it is, and any other object is refused.
core::Error PropertyBag::Store(std::string_view key, const core::Variant& value) {
    Entry entry{std::string(key), value, false};
    if (value.IsObjectLike()) {
        const PicturePtr picture = value.ObjectAs<Picture>();
        if (picture || (value.Type() == core::VarType::Picture && value.IsNothing())) {
            entry.value = core::Variant(picture ? picture->Save() : core::ByteArray());
            entry.picture = true;
        } else if (!value.IsNothing()) {
            return core::Error(core::kErrTypeMismatch, "Only pictures can be stored as objects");
        }
    }
    Put(std::move(entry));
    return {};
}

}  // namespace ole
