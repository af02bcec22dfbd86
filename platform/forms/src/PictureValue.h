// Pictures as property values: the bytes of a picture file in a form file, read by the
// picture decoders, or a picture object as it is; an empty value clears the picture.
#pragma once

#include "core/Error.h"
#include "core/Variant.h"
#include "ole/Picture.h"

namespace forms {

// Error 481 for data that is no picture.
core::Error PictureFromValue(const core::Variant& value, ole::PicturePtr* out);
// The bytes the picture was loaded from (or saves as); none for no picture.
core::Variant PictureToValue(const ole::PicturePtr& picture);

}  // namespace forms
