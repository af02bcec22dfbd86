// The standard picture object: a GDI bitmap or icon (or a recognised metafile) with its type
// and its size in HIMETRIC units. Pictures are reference-counted; the picture owns its handle
// and frees it with the last reference unless it was made from a handle it does not own.
// Late-bound callers reach it by dispatch as the host's StdPicture: Handle (the default member),
// hPal, Type, Width and Height (see PictureDispatch.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/RefPtr.h"
#include "core/WinTypes.h"
#include "ole/DispatchObject.h"

namespace ole {

enum PictureType : std::int16_t {
    PICTYPE_NONE = 0,
    PICTYPE_BITMAP = 1,  // also pictures loaded from GIF, JPEG and PNG data
    PICTYPE_METAFILE = 2,
    PICTYPE_ICON = 3,  // icons and cursors
    PICTYPE_ENHMETAFILE = 4,
};

// HIMETRIC (0.01 mm) per pixel at 96 dpi: 2540 / 96. Computed in 64 bits so that no 32-bit
// size can overflow on the way.
constexpr std::int32_t PixelsToHimetric(std::int32_t px) {
    return static_cast<std::int32_t>((std::int64_t{px} * 2540 + 48) / 96);
}
constexpr std::int32_t HimetricToPixels(std::int32_t hm) {
    return static_cast<std::int32_t>((std::int64_t{hm} * 96 + 1270) / 2540);
}

// Picture data decoded but not yet made into GDI objects (see Picture::Decode).
class DecodedPictureData;

class Picture : public DispatchObject {
public:
    static const ClassDef& Class();

    // An empty picture (type 0), as a control holds when it has no picture.
    static core::RefPtr<Picture> Empty();
    // Wraps an existing bitmap or icon; with `own` the picture deletes it at the end. Null when
    // the handle is not a live bitmap (icon).
    static core::RefPtr<Picture> FromBitmap(win::HBITMAP bitmap, bool own);
    static core::RefPtr<Picture> FromIcon(win::HICON icon, bool own);

    // Decodes BMP, ICO, CUR, GIF, JPEG, PNG, placeable WMF and EMF data. Unknown, corrupt or
    // truncated data gives error 481 (invalid picture), and so does a picture over the pixel
    // limit (16384 a side, 48 Mi pixels in all: codecs::kMaxPixels) or with too little data
    // for the size it declares, and so does one whose pixels would pass the process's budget
    // for decoded pictures (codecs::PixelBudget; a picture gives its share back when it goes).
    // Empty data gives an empty picture.
    static core::Result<core::RefPtr<Picture>> Load(std::span<const std::uint8_t> data);
    // Load in two steps. Decoding needs no GDI, so it may run on any thread (a download's
    // worker), and a bitmap's pixels are decoded once, into the memory the picture's bitmap
    // then keeps; only FromDecoded, which makes the GDI objects, runs on the UI thread. Decode
    // never returns null; data that does not decode gives what FromDecoded refuses as Load would.
    static std::shared_ptr<DecodedPictureData> Decode(std::vector<std::uint8_t> data, int iconSize);
    static core::Result<core::RefPtr<Picture>> FromDecoded(DecodedPictureData& decoded);

    // Error 53 when the file cannot be read, else as Load. `path` is a host path (callers map
    // Windows-style paths first).
    static core::Result<core::RefPtr<Picture>> LoadFile(const std::string& path);

    win::HANDLE Handle() const { return handle_; }
    std::int16_t Type() const { return type_; }
    std::int32_t Width() const { return widthHimetric_; }    // HIMETRIC
    std::int32_t Height() const { return heightHimetric_; }  // HIMETRIC
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    // Hot spot of a picture loaded from cursor data; (0, 0) otherwise.
    win::POINT HotSpot() const { return hotSpot_; }
    bool IsCursor() const { return isCursor_; }

    // Bytes that Load turns back into an equal picture: the data the picture was loaded from
    // when there was some, else a BMP (bitmaps) or ICO (icons) made from the handle. Empty for
    // an empty picture.
    std::vector<std::uint8_t> Save() const;

protected:
    ~Picture() override;

private:
    Picture();
    friend class PictureBuilder;

    win::HANDLE handle_ = 0;
    std::int16_t type_ = PICTYPE_NONE;
    bool owns_ = false;
    bool isCursor_ = false;
    std::int32_t widthHimetric_ = 0;
    std::int32_t heightHimetric_ = 0;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    win::POINT hotSpot_;
    std::vector<std::uint8_t> original_;
    std::size_t budgetBytes_ = 0;  // decoded pixels counted in the process's pixel budget
};

using PicturePtr = core::RefPtr<Picture>;

}  // namespace ole
