#include "PictureValue.h"

namespace forms {

core::Error PictureFromValue(const Value& value, ole::PicturePtr* out) {
    if (value.IsEmpty()) {
        *out = nullptr;
        return {};
    }
    const Blob* blob = value.AsBlob();
    if (!blob) {
        std::string s;
        if (value.ToString(&s) && s.empty()) {
            *out = nullptr;
            return {};
        }
        return core::Error(core::kErrInvalidPicture, "a picture must be given as base64 data");
    }
    if (blob->bytes.empty()) {
        *out = nullptr;
        return {};
    }
    auto loaded = ole::Picture::Load(blob->bytes);
    if (!loaded.Ok()) return loaded.GetError();
    *out = *loaded;
    return {};
}

Value PictureToValue(const ole::PicturePtr& picture) {
    if (!picture || picture->Type() == ole::PICTYPE_NONE) return Value(Blob{});
    return Value(Blob{picture->Save()});
}

}  // namespace forms
