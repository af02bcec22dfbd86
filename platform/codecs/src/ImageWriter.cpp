/*
 * Serialises decoded pictures into file bytes: EncodeBmp writes a 24-bit bottom-up BMP, and
 * EncodeIcon writes a one-image ICO or CUR made of 32-bit colour rows followed by a 1-bit AND
 * mask. Both append little-endian fields through ByteWriter and share WriteInfoHeader.
 */
#include "codecs/Codecs.h"

namespace codecs {
namespace {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>* out) : out_(out) {}
    void U8(std::uint32_t v) { out_->push_back(static_cast<std::uint8_t>(v)); }
    void U16(std::uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(v);
        U16(v >> 16);
    }

private:
    std::vector<std::uint8_t>* out_;
};

void WriteInfoHeader(ByteWriter& w, int width, int height, int bits, std::uint32_t imageBytes) {
    w.U32(40);
    w.U32(static_cast<std::uint32_t>(width));
    w.U32(static_cast<std::uint32_t>(height));
    w.U16(1);
    w.U16(bits);
    w.U32(0);  // BI_RGB
    w.U32(imageBytes);
    w.U32(3780);  // 96 dpi in pixels per metre
    w.U32(3780);
    w.U32(0);
    w.U32(0);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const DecodedImage& image) {
    // Rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes and is stored in
    // 16.
    const std::uint32_t stride = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(image.height);
    const std::uint32_t offset = 14 + 40;
    std::vector<std::uint8_t> out;
    out.reserve(offset + pixelBytes);
    ByteWriter w(&out);
    w.U8('B');
    w.U8('M');
    w.U32(offset + pixelBytes);
    w.U32(0);
    w.U32(offset);
    WriteInfoHeader(w, image.width, image.height, 24, pixelBytes);
    // Rows go out bottom-up, as the positive height declares, and each pixel is written as blue,
    // green, red with its alpha dropped.
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint32_t* row = image.Row(y);
        for (int x = 0; x < image.width; ++x) {
            w.U8(row[x]);
            w.U8(row[x] >> 8);
            w.U8(row[x] >> 16);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(image.width) * 3; pad < stride; ++pad)
            w.U8(0);
    }
    return out;
}

std::vector<std::uint8_t> EncodeIcon(const DecodedIcon& icon) {
    const DecodedImage& image = icon.image;
    const std::uint32_t w = static_cast<std::uint32_t>(image.width);
    const std::uint32_t h = static_cast<std::uint32_t>(image.height);
    // Mask rows are padded to 32 bits, so a width of 33 takes 8 bytes; the image starts at offset
    // 22, right after the single directory entry.
    const std::uint32_t maskStride = (w + 31) / 32 * 4;
    const std::uint32_t imageBytes = 40 + w * h * 4 + maskStride * h;
    std::vector<std::uint8_t> out;
    out.reserve(6 + 16 + imageBytes);
    ByteWriter b(&out);
    b.U16(0);
    b.U16(icon.isCursor ? 2 : 1);
    b.U16(1);
    // A size of 256 or more is stored as 0, which readers take as 256.
    b.U8(w >= 256 ? 0 : w);
    b.U8(h >= 256 ? 0 : h);
    b.U8(0);
    b.U8(0);
    // A cursor's planes and bit-count fields carry its hot spot; an icon stores 1 plane of 32
    // bits.
    b.U16(icon.isCursor ? icon.hotSpotX : 1);
    b.U16(icon.isCursor ? icon.hotSpotY : 32);
    b.U32(imageBytes);
    b.U32(6 + 16);

    // The height is doubled because it counts the colour rows and the mask rows together.
    WriteInfoHeader(b, image.width, image.height * 2, 32, w * h * 4 + maskStride * h);
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint32_t* row = image.Row(y);
        for (std::uint32_t x = 0; x < w; ++x) b.U32(icon.hasAlpha ? row[x] : row[x] & 0x00FFFFFFu);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        // icon.mask must hold one byte per pixel, top row first; each nonzero entry sets its bit,
        // most significant bit first.
        const std::uint8_t* mask = icon.mask.data() + static_cast<std::size_t>(y) * w;
        for (std::uint32_t byte = 0; byte < maskStride; ++byte) {
            std::uint32_t bits = 0;
            for (std::uint32_t bit = 0; bit < 8; ++bit) {
                const std::uint32_t x = byte * 8 + bit;
                if (x < w && mask[x]) bits |= 0x80u >> bit;
            }
            b.U8(bits);
        }
    }
    return out;
}

}  // namespace codecs
