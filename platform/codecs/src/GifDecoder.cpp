#include "GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace codecs {
namespace {

struct GifSource {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

int ReadData(GifFileType* gif, GifByteType* out, int n) {
    auto* src = static_cast<GifSource*>(gif->UserData);
    if (n <= 0) return 0;
    const std::size_t take = std::min<std::size_t>(n, src->data.size() - src->pos);
    std::memcpy(out, src->data.data() + src->pos, take);
    src->pos += take;
    return static_cast<int>(take);
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

std::uint32_t ColorAt(const ColorMapObject* map, int index) {
    const GifColorType& c = map->Colors[index];
    return 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
}

// Skips an extension, noting the transparent index of a graphic control block.
bool ReadExtension(GifFileType* gif, int* transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        *transparent = (block[1] & 1) ? block[4] : -1;
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

// Bytes of LZW data in the sub-blocks of the frame whose descriptor giflib has just read (it
// reads the code size too, so the blocks start at the reader's position). Only these bytes can
// make pixels: the rest of a file may be padding, comments or colour tables.
std::int64_t FrameDataSize(GifFileType* gif) {
    const auto* src = static_cast<const GifSource*>(gif->UserData);
    std::int64_t bytes = 0;
    std::size_t pos = src->pos;
    while (pos < src->data.size()) {
        const std::size_t length = src->data[pos];
        if (length == 0) break;
        bytes += static_cast<std::int64_t>(std::min(length, src->data.size() - pos - 1));
        pos += length + 1;
    }
    return bytes;
}

bool ReadFrame(GifFileType* gif, int transparent, DecodedImage* out) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0 || !map->Colors) return false;
    if (!DimensionsAcceptable(d.Width, d.Height)) return false;

    // Some writers store a zero-sized screen; the frame then defines the picture.
    std::int64_t screenW = gif->SWidth, screenH = gif->SHeight;
    if (screenW == 0 || screenH == 0) {
        screenW = std::int64_t{d.Left} + d.Width;
        screenH = std::int64_t{d.Top} + d.Height;
    }
    // An LZW code of at most 12 bits stands for at most 4096 pixels, so a picture needs at least
    // a byte of its frame's data for every 4096 of its pixels: the frame's own pixels, and the
    // screen around it too, which costs as much memory though no data fills it. A header that
    // promises more is refused before the screen is allocated.
    const std::int64_t pixels = std::max(screenW * screenH, std::int64_t{d.Width} * d.Height);
    if (FrameDataSize(gif) * 4096 < pixels) return false;
    const int bgIndex = gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount
                            ? gif->SBackGroundColor
                            : -1;
    const std::uint32_t background =
        bgIndex >= 0 ? ColorAt(gif->SColorMap, bgIndex) : ColorAt(map, 0);
    if (!out->Allocate(screenW, screenH, background)) return false;

    std::vector<GifPixelType> line(d.Width);
    // Interlaced frames arrive as rows 0, 8, 16...; then 4, 12...; then 2, 6...; then 1, 3...
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = d.Interlace ? kStart[pass] : 0;
        const int step = d.Interlace ? kStep[pass] : 1;
        for (int row = start; row < d.Height; row += step) {
            if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
            const std::int64_t y = std::int64_t{d.Top} + row;
            if (y >= out->height) continue;
            std::uint32_t* dst = out->Row(static_cast<int>(y));
            for (int col = 0; col < d.Width; ++col) {
                const int index = line[col];
                if (index >= map->ColorCount) return false;
                const std::int64_t x = std::int64_t{d.Left} + col;
                if (x >= out->width || index == transparent) continue;
                dst[x] = ColorAt(map, index);
            }
        }
    }
    return true;
}

}  // namespace

bool IsGifSignature(std::span<const std::uint8_t> data) {
    return data.size() >= 6 && (std::memcmp(data.data(), "GIF87a", 6) == 0 ||
                                std::memcmp(data.data(), "GIF89a", 6) == 0);
}

bool DecodeGif(std::span<const std::uint8_t> data, DecodedImage* out) {
    if (!IsGifSignature(data)) return false;
    GifSource src{data};
    int error = 0;
    GifCloser file{DGifOpen(&src, ReadData, &error)};
    GifFileType* gif = file.gif;
    if (!gif) return false;

    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE:
                return ReadFrame(gif, transparent, out);
            case EXTENSION_RECORD_TYPE:
                if (!ReadExtension(gif, &transparent)) return false;
                break;
            default:
                return false;  // the stream ended without a frame
        }
    }
}

}  // namespace codecs
