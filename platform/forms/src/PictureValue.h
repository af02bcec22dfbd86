// Pictures as property values: a blob of picture file data in a form file, read by the
// picture decoders; an empty value clears the picture.
#pragma once

#include "core/Error.h"
#include "forms/Value.h"
#include "ole/Picture.h"

namespace forms {

// Error 481 for data that is no picture.
core::Error PictureFromValue(const Value& value, ole::PicturePtr* out);
Value PictureToValue(const ole::PicturePtr& picture);

}  // namespace forms
