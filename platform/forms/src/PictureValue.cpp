/*
 * Converts between property values and picture objects: empty, Nothing, an empty string and an
 * empty byte array all mean no picture, a picture object is taken as it is, and other bytes are
 * loaded as a picture file.
 */
#include "PictureValue.h"

namespace forms {

core::Error PictureFromValue(const core::Variant& value, ole::PicturePtr* out) {
    if (value.IsEmpty() || value.IsNothing()) {
        *out = nullptr;
        return {};
    }
    if (value.Type() == core::VarType::Picture) {
        *out = value.ObjectAs<ole::Picture>();
        return {};
    }
    const core::ByteArray* bytes = value.BytesIf();
    if (!bytes) {
        if (const std::string* s = value.StringIf(); s && s->empty()) {
            *out = nullptr;
            return {};
        }
        // Any other type, a non-empty string included, is refused.
        return core::Error(core::kErrInvalidPicture, "a picture must be given as base64 data");
    }
    if (bytes->empty()) {
        *out = nullptr;
        return {};
    }
    auto loaded = ole::Picture::Load(*bytes);
    // A load failure passes on the loader's own error.
    if (!loaded.Ok()) return loaded.GetError();
    *out = *loaded;
    return {};
}

core::Variant PictureToValue(const ole::PicturePtr& picture) {
    // No picture becomes an empty byte array, which PictureFromValue reads back as no picture.
    if (!picture || picture->Type() == ole::PICTYPE_NONE) return core::Variant(core::ByteArray{});
    return core::Variant(picture->Save());
}

}  // namespace forms
