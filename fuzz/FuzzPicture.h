// The body shared by the picture fuzz targets: load the data as a picture if it belongs to the
// target's family, exercise the result, release it, and trap if any GDI object outlives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <span>

#include "codecs/Codecs.h"
#include "gdi/Gdi.h"
#include "ole/Picture.h"

// A loaded picture has a handle exactly when its type needs one and saves as the bytes it came
// from; refused data is an invalid picture, or out of memory when the GDI cannot hold it.
inline void CheckPictureResult(const core::Result<ole::PicturePtr>& result, std::size_t size) {
    if (result.Ok()) {
        const ole::PicturePtr& pic = result.Value();
        const bool hasHandle = pic->Handle() != 0;
        const bool wantsHandle =
            pic->Type() == ole::PICTYPE_BITMAP || pic->Type() == ole::PICTYPE_ICON;
        if (hasHandle != wantsHandle || pic->Save().size() != size) std::abort();
    } else {
        const int error = result.GetError().Number();
        if (error != core::kErrInvalidPicture && error != core::kErrOutOfMemory) std::abort();
    }
}

inline int FuzzPictureLoad(const std::uint8_t* data, std::size_t size,
                           std::initializer_list<codecs::PictureFormat> family) {
    const std::span<const std::uint8_t> bytes(data, size);
    const codecs::PictureFormat format = codecs::SniffFormat(bytes);
    bool mine = false;
    for (auto f : family) mine = mine || f == format;
    if (!mine) return -1;  // keep the corpus to this family

    const gdi::LiveCounts before = gdi::Live();
    CheckPictureResult(ole::Picture::Load(bytes), size);
    if (!(gdi::Live() == before)) std::abort();  // a handle leaked
    return 0;
}
