/*
 * Builds Picture objects from GDI handles or from encoded bytes, and turns them back into bytes.
 * Loading runs in two steps: Decode turns bytes into pixels in memory without GDI, with bitmap
 * pixels placed in BitmapMemory and their alpha dropped, and FromDecoded turns that result into a
 * handle, a size and a budget charge. PictureBuilder is the only code that writes Picture's
 * fields. A loaded picture keeps its original bytes, so Save returns them unchanged, while a
 * picture made from a handle is read back and encoded as BMP or ICO/CUR. The destructor returns
 * the budget charge and deletes the handle only when the picture owns it.
 */
#include "ole/Picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "GdiImage.h"
#include "codecs/Codecs.h"
#include "gdi/Gdi.h"

namespace ole {

// Fills in pictures for the factories; the only code that sees Picture's fields.
class PictureBuilder {
public:
    static core::RefPtr<Picture> New(std::int16_t type) {
        auto pic = core::RefPtr<Picture>::Adopt(new Picture());
        pic->type_ = type;
        return pic;
    }
    // own decides whether the destructor deletes or destroys the handle.
    static void SetHandle(Picture& pic, win::HANDLE handle, bool own) {
        pic.handle_ = handle;
        pic.owns_ = own;
    }
    // Pixel size is what is known here; the HIMETRIC size is derived from it so both stay
    // consistent.
    static void SetPixelSize(Picture& pic, int width, int height) {
        pic.pixelWidth_ = width;
        pic.pixelHeight_ = height;
        pic.widthHimetric_ = PixelsToHimetric(width);
        pic.heightHimetric_ = PixelsToHimetric(height);
    }
    static void SetHimetricSize(Picture& pic, std::int32_t width, std::int32_t height) {
        pic.widthHimetric_ = width;
        pic.heightHimetric_ = height;
        pic.pixelWidth_ = ClampedPixels(width);
        pic.pixelHeight_ = ClampedPixels(height);
    }
    // The picture holds the decoded pixels' share of the budget as long as it lives.
    static void SetCharge(Picture& pic, codecs::BudgetCharge charge) {
        // The charge's byte count moves into the picture, and the destructor gives it back to
        // PixelBuilder's budget.
        pic.budgetBytes_ = charge.Detach();
    }
    static void SetCursor(Picture& pic, bool cursor, int x, int y) {
        pic.isCursor_ = cursor;
        // Pictures that are not cursors get a zero hot spot.
        pic.hotSpot_ = cursor ? win::POINT{x, y} : win::POINT{};
    }

private:
    // One inch is 2540 HIMETRIC and 96 pixels, and adding 1270 rounds halves up: 26458 becomes
    // (26458*96+1270)/2540 = 1000. The 64-bit product cannot overflow, and negative results clamp
    // to 0.
    static int ClampedPixels(std::int32_t himetric) {
        const std::int64_t px = (std::int64_t{himetric} * 96 + 1270) / 2540;
        return static_cast<int>(std::clamp<std::int64_t>(px, 0, std::numeric_limits<int>::max()));
    }
};

// Carries Decode's result to FromDecoded: the original bytes, whether decoding succeeded, and the
// decoded pixels or metafile size.
class DecodedPictureData {
public:
    std::vector<std::uint8_t> original;
    bool decoded = false;
    codecs::DecodedPicture picture;
};

namespace {

// Larger than any picture the decoders accept (48 Mi pixels of 32 bits, plus headers).
constexpr off_t kMaxFileBytes = off_t{300} << 20;

core::Error InvalidPicture() {
    return core::Error(core::kErrInvalidPicture, "Invalid picture");
}

}  // namespace

core::RefPtr<Picture> Picture::Empty() {
    return PictureBuilder::New(PICTYPE_NONE);
}

// Only a handle that GDI reports as a bitmap and can describe is accepted; the size comes from its
// BITMAP.
core::RefPtr<Picture> Picture::FromBitmap(win::HBITMAP bitmap, bool own) {
    win::BITMAP bm;
    if (win::GetObjectType(bitmap) != win::OBJ_BITMAP ||
        win::GetObject(bitmap, sizeof(bm), &bm) == 0)
        return nullptr;
    auto pic = PictureBuilder::New(PICTYPE_BITMAP);
    PictureBuilder::SetHandle(*pic, bitmap, own);
    PictureBuilder::SetPixelSize(*pic, bm.bmWidth, bm.bmHeight);
    return pic;
}

core::RefPtr<Picture> Picture::FromIcon(win::HICON icon, bool own) {
    win::ICONINFO info;
    // GetIconInfo hands back mask and colour bitmaps that the caller must delete, which happens
    // next on every path.
    if (!win::GetIconInfo(icon, &info)) return nullptr;
    win::BITMAP bm;
    const bool sized = win::GetObject(info.hbmMask, sizeof(bm), &bm) != 0;
    win::DeleteObject(info.hbmMask);
    if (info.hbmColor) win::DeleteObject(info.hbmColor);
    if (!sized) return nullptr;
    auto pic = PictureBuilder::New(PICTYPE_ICON);
    PictureBuilder::SetHandle(*pic, icon, own);
    // A monochrome icon's mask holds the AND and XOR halves one above the other.
    PictureBuilder::SetPixelSize(*pic, bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2);
    // fIcon is false for cursors, and only cursors keep the hot spot.
    PictureBuilder::SetCursor(*pic, !info.fIcon, static_cast<int>(info.xHotspot),
                              static_cast<int>(info.yHotspot));
    return pic;
}

// Uses no GDI, so it can run away from the thread that later calls FromDecoded. Bitmap pixels go
// into BitmapMemory with alpha dropped, which is what lets TakeBitmapFromImage adopt them rather
// than copy. Empty data is left undecoded, and FromDecoded turns it into an empty picture.
std::shared_ptr<DecodedPictureData> Picture::Decode(std::vector<std::uint8_t> data, int iconSize) {
    auto d = std::make_shared<DecodedPictureData>();
    d->original = std::move(data);
    if (d->original.empty()) return d;
    d->decoded = codecs::DecodePicture(d->original, iconSize, &d->picture, detail::BitmapMemory());
    if (d->decoded && d->picture.type == PICTYPE_BITMAP) detail::DropAlpha(&d->picture.bitmap);
    return d;
}

// Empty original bytes give an empty picture and failed decoding an invalid-picture error;
// otherwise the picture's type is the decoded type.
core::Result<core::RefPtr<Picture>> Picture::FromDecoded(DecodedPictureData& d) {
    if (d.original.empty()) return Empty();
    if (!d.decoded) return InvalidPicture();
    codecs::DecodedPicture& decoded = d.picture;
    auto pic = PictureBuilder::New(decoded.type);
    switch (decoded.type) {
        case PICTYPE_BITMAP: {
            // Read before TakeBitmapFromImage, which can leave the image empty.
            const int width = decoded.bitmap.width, height = decoded.bitmap.height;
            // The charge is taken out before the pixel memory is handed to the bitmap.
            codecs::BudgetCharge charge = decoded.bitmap.argb.TakeCharge();
            const win::HBITMAP bmp = detail::TakeBitmapFromImage(&decoded.bitmap);
            if (!bmp) return core::Error(core::kErrOutOfMemory, "Out of memory");
            PictureBuilder::SetHandle(*pic, bmp, true);
            PictureBuilder::SetCharge(*pic, std::move(charge));
            PictureBuilder::SetPixelSize(*pic, width, height);
            break;
        }
        case PICTYPE_ICON: {
            const detail::DecodedIcon& icon = decoded.icon;
            const win::HICON handle = detail::CreateIconFromImage(icon);
            if (!handle) return core::Error(core::kErrOutOfMemory, "Out of memory");
            PictureBuilder::SetHandle(*pic, handle, true);
            PictureBuilder::SetCharge(*pic, decoded.icon.image.argb.TakeCharge());
            PictureBuilder::SetPixelSize(*pic, icon.image.width, icon.image.height);
            PictureBuilder::SetCursor(*pic, icon.isCursor, icon.hotSpotX, icon.hotSpotY);
            break;
        }
        default:  // metafiles: recognised and sized, with no handle
            PictureBuilder::SetHimetricSize(*pic, decoded.metafile.widthHimetric,
                                            decoded.metafile.heightHimetric);
            break;
    }
    // The original bytes move into the picture for Save, and clearing decoded means the data no
    // longer counts as decoded.
    pic->original_ = std::move(d.original);
    d.decoded = false;
    return pic;
}

core::Result<core::RefPtr<Picture>> Picture::Load(std::span<const std::uint8_t> data) {
    if (data.empty()) return Empty();
    // Icon files pick the image nearest the system's icon width.
    auto decoded = Decode(std::vector<std::uint8_t>(data.begin(), data.end()),
                          win::GetSystemMetrics(win::SM_CXICON));
    return FromDecoded(*decoded);
}

// A failed open, a non-regular file or a short read gives a file error; a file larger than 300 MiB
// gives an invalid-picture error.
core::Result<core::RefPtr<Picture>> Picture::LoadFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return core::Error(core::kErrFileNotFound, "File not found: " + path);
    // Only regular files: a directory cannot be read and a pipe or device might never end.
    struct stat st {};
    const bool regular = ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || st.st_size > kMaxFileBytes) {
        std::fclose(f);
        if (!regular) return core::Error(core::kErrFileNotFound, "Not a file: " + path);
        return InvalidPicture();
    }
    // The buffer is sized from fstat, so a file that shrank since then fails as a short read.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
    const bool ok = std::fread(data.data(), 1, data.size(), f) == data.size();
    std::fclose(f);
    if (!ok) return core::Error(core::kErrFileNotFound, "Cannot read: " + path);
    return Load(data);
}

// A picture made from a handle has no original bytes and is read back from GDI. An empty picture,
// or a handle that cannot be read, gives an empty vector.
std::vector<std::uint8_t> Picture::Save() const {
    if (!original_.empty()) return original_;
    if (type_ == PICTYPE_BITMAP) {
        detail::DecodedImage image;
        if (detail::ReadBitmapImage(handle_, &image)) return codecs::EncodeBmp(image);
    } else if (type_ == PICTYPE_ICON) {
        detail::DecodedIcon icon;
        if (detail::ReadIconImage(handle_, &icon)) return codecs::EncodeIcon(icon);
    }
    return {};
}

Picture::~Picture() {
    // The budget is returned even when the handle is not owned.
    if (budgetBytes_) codecs::PixelBudget::Give(budgetBytes_);
    if (!owns_ || !handle_) return;
    if (type_ == PICTYPE_BITMAP)
        win::DeleteObject(handle_);
    else if (type_ == PICTYPE_ICON)
        win::DestroyIcon(handle_);
}

}  // namespace ole
