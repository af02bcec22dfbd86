/*
 * Recognises placeable WMF and EMF data and reads each one's picture size in HIMETRIC after
 * checking the fixed header fields. Both parsers read through ByteReader and test ok() after
 * reading, so short data fails instead of yielding a size.
 */
#include "MetafileHeader.h"

#include <cstdlib>
#include <limits>

#include "ByteReader.h"

namespace codecs {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t kPlaceableHeader = 22;
constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
constexpr std::uint32_t kEmfMinHeader = 88;

// Refuses zero and any size beyond the 32-bit output fields.
bool Fits(std::int64_t v) {
    return v > 0 && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

bool IsPlaceableWmfSignature(std::span<const std::uint8_t> data) {
    ByteReader r(data);
    return r.U32() == kPlaceableKey && r.ok();
}

bool IsEmfSignature(std::span<const std::uint8_t> data) {
    ByteReader r(data);
    const std::uint32_t type = r.U32();
    // The EMF signature sits 40 bytes in, after the record type, the size, the bounds and the
    // frame.
    r.Seek(40);
    return r.U32() == kEmfSignature && type == kEmrHeader && r.ok();
}

bool ParsePlaceableWmf(std::span<const std::uint8_t> data, MetafileSize* out) {
    ByteReader r(data);
    if (r.U32() != kPlaceableKey) return false;
    r.U16();  // handle, unused on disk
    const std::int64_t left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
    const std::int64_t inch = r.U16();
    r.Skip(4);  // reserved
    r.U16();    // checksum: writers get it wrong often enough that nobody checks it
    // The standard metafile header follows: type 1 (memory) or 2 (disk), 9 words long.
    const std::uint16_t type = r.U16();
    const std::uint16_t headerWords = r.U16();
    r.Skip(14);
    // Both the 22-byte placeable header and the 18-byte standard header must have been read in
    // full, 40 bytes in all.
    if (!r.ok() || r.pos() != kPlaceableHeader + 18) return false;
    if ((type != 1 && type != 2) || headerWords != 9 || inch == 0) return false;

    // Absolute differences accept corners given in either order. Units divided by units per inch,
    // times 2540, give hundredths of a millimetre, rounded half up: 1440 units at 1440 per inch
    // give 2540.
    const std::int64_t w = std::llabs(right - left), h = std::llabs(bottom - top);
    const std::int64_t wh = (w * 2540 + inch / 2) / inch;
    const std::int64_t hh = (h * 2540 + inch / 2) / inch;
    if (!Fits(wh) || !Fits(hh)) return false;
    out->widthHimetric = static_cast<std::int32_t>(wh);
    out->heightHimetric = static_cast<std::int32_t>(hh);
    return true;
}

bool ParseEmf(std::span<const std::uint8_t> data, MetafileSize* out) {
    ByteReader r(data);
    const std::uint32_t type = r.U32();
    const std::uint32_t size = r.U32();
    r.Skip(16);  // bounds in device pixels
    const std::int64_t left = r.I32(), top = r.I32(), right = r.I32(), bottom = r.I32();
    const std::uint32_t signature = r.U32();
    if (!r.ok() || type != kEmrHeader || signature != kEmfSignature) return false;
    // The declared record size must cover the full header and lie within the data.
    if (size < kEmfMinHeader || size > data.size()) return false;

    const std::int64_t w = std::llabs(right - left), h = std::llabs(bottom - top);
    // Fits also refuses an empty frame.
    if (!Fits(w) || !Fits(h)) return false;
    out->widthHimetric = static_cast<std::int32_t>(w);
    out->heightHimetric = static_cast<std::int32_t>(h);
    return true;
}

}  // namespace codecs
