// The host's property bag: an ordered list of entries, each a key and a Variant value, in which a
// control saves its settings and from which it restores them.
//
//   ReadProperty(key, default)   the stored value when the key is present (keys match without
//                                regard to case), else the default
//   ReadProperty(key)            the stored value, or error 327 when the key is absent
//   WriteProperty(key, v, def)   stores nothing when v equals def (core::ValuesEqual; a picture
//                                without an image counts as none), else stores or replaces
//   WriteProperty(key, v)        always stores
//
// A picture is stored as the bytes Picture::Save makes and read back as a new picture through
// Picture::Load, so the bag holds no live objects; other objects cannot be stored (error 13).
// Keys are 1 to 255 characters of letters, digits, '_' and '.', not starting with a digit or
// '.' (error 5 otherwise).
//
// Text form, one entry per line, in order:
//
//   Caption = "Save \"all\"\n"     text, with \" \\ \n \r \t and \xHH escapes
//   Style = 2                      Int16
//   Count = 70000&                 Int32
//   Ratio = 0.5!                   Single
//   Scale = 0.25                   Double (always with a '.' or an exponent)
//   BackColor = 0x8000000F         OLE colour
//   Enabled = true                 Bool (true / false)
//   Picture = picture("Qk0...")    a picture's bytes in base64; blob("ref") when kept in a
//                                  BlobStore beside the text
//   Data = bytes("AAEC")           a byte array in base64
//   Tag = empty | null | nothing | error(448)
//
// Blank lines and lines starting with '#' are skipped; '#' after a value starts a comment.
// The parser treats its input as hostile: any deviation is error 321 naming the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "core/Variant.h"
#include "ole/Unknown.h"

namespace ole {

// Where the text form keeps picture bytes when they live outside the text (a form's binary
// file beside it, for example).
class BlobStore {
  public:
    virtual ~BlobStore() = default;
    // Stores bytes and returns the reference the text will carry.
    virtual core::Result<std::string> Put(std::span<const std::uint8_t> bytes) = 0;
    virtual core::Result<core::ByteArray> Get(std::string_view ref) const = 0;
};

class PropertyBag {
  public:
    struct Entry {
        std::string key;
        core::Variant value;   // for a picture: its saved bytes
        bool picture = false;  // the bytes are a picture's
    };

    core::Result<core::Variant> ReadProperty(std::string_view key) const;
    core::Result<core::Variant> ReadProperty(std::string_view key,
                                             const core::Variant& defaultValue) const;
    core::Error WriteProperty(std::string_view key, const core::Variant& value);
    core::Error WriteProperty(std::string_view key, const core::Variant& value,
                              const core::Variant& defaultValue);

    // Stores a picture's saved bytes as they are; they are decoded (or found corrupt, error 481)
    // when the property is read. For loaders of stored bags.
    core::Error WritePictureData(std::string_view key, core::ByteArray bytes);

    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    bool Remove(std::string_view key);
    void Clear() { entries_.clear(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }

    // The text form. Without a blob store pictures are written inline.
    core::Result<std::string> ToText(BlobStore* blobs = nullptr) const;
    static core::Result<PropertyBag> FromText(std::string_view text,
                                              const BlobStore* blobs = nullptr);

    static bool IsValidKey(std::string_view key);

  private:
    const Entry* Find(std::string_view key) const;
    core::Error Store(std::string_view key, const core::Variant& value);
    void Put(Entry entry);  // replaces the entry with the same key, or appends

    std::vector<Entry> entries_;
};

// An object that saves and restores itself through property bags: the host calls InitNew for
// a new instance, LoadProperties for one created from stored data and SaveProperties to store
// it.
class PersistPropertyBag : public virtual Unknown {
  public:
    // The identifier of the property-bag persistence role.
    static constexpr Guid kIid = core::MakeGuid("{37D84F60-42CB-11CE-8135-00AA004BB851}");

    virtual core::Error InitNew() = 0;
    virtual core::Error LoadProperties(const PropertyBag& bag) = 0;
    virtual core::Error SaveProperties(PropertyBag& bag) = 0;
};

}  // namespace ole
