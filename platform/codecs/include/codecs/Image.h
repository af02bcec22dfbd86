// What the picture decoders produce: plain pixels in memory, with no GDI state, so that every
// parser can be tested and fuzzed on its own and run on any thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs {

// Largest picture any decoder accepts: 16384 pixels a side and 48 Mi pixels in all (8192 x
// 6144, a 50-megapixel photo; 192 MiB as a bitmap). Anything bigger is refused before a pixel
// buffer is allocated, whatever the header claims.
constexpr std::int64_t kMaxDimension = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{48} << 20;

inline bool DimensionsAcceptable(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           width * height <= kMaxPixels;
}

// The process-wide budget for decoded pixels: the bytes of every pixel buffer alive (and of
// the pictures their memory went on to, which keep their charge), so that many pictures each
// within the pixel limit cannot add up to gigabytes. A buffer that would pass the limit is not
// allocated, and its decode fails as data that does not decode does. The limit is 256 MiB, or
// LQ_PICTURE_BUDGET_MB mebibytes from the environment when the first buffer is counted.
class PixelBudget {
public:
    // False, taking nothing, when `bytes` more would pass the limit.
    static bool Take(std::size_t bytes);
    static void Give(std::size_t bytes);
    static std::size_t InUse();
    static std::size_t Limit();
    // For tests; 0 puts back the default (or the environment's).
    static void SetLimit(std::size_t bytes);
};

// Bytes taken from the budget, given back when the charge ends.
class BudgetCharge {
public:
    BudgetCharge() = default;
    BudgetCharge(BudgetCharge&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }
    BudgetCharge& operator=(BudgetCharge&& other) noexcept {
        if (this != &other) {
            Reset();
            bytes_ = other.bytes_;
            other.bytes_ = 0;
        }
        return *this;
    }
    BudgetCharge(const BudgetCharge&) = delete;
    BudgetCharge& operator=(const BudgetCharge&) = delete;
    ~BudgetCharge() { Reset(); }

    bool Take(std::size_t bytes) {
        Reset();
        if (!PixelBudget::Take(bytes)) return false;
        bytes_ = bytes;
        return true;
    }
    void Reset() {
        if (bytes_) PixelBudget::Give(bytes_);
        bytes_ = 0;
    }
    std::size_t bytes() const { return bytes_; }
    // Ends the charge without giving the bytes back: the caller gives them back later.
    std::size_t Detach() {
        const std::size_t b = bytes_;
        bytes_ = 0;
        return b;
    }

private:
    std::size_t bytes_ = 0;
};

// Where a decoded image's pixel memory comes from. The pixels of a bitmap are meant to become
// the GDI bitmap's own memory without a copy, so a caller may supply the allocator; the default
// is the heap. Both functions may be called on any thread.
struct PixelAllocator {
    void* (*allocate)(std::size_t bytes) = nullptr;
    void (*release)(void* memory, std::size_t bytes) = nullptr;
    bool operator==(const PixelAllocator&) const = default;
};

// 32-bit pixel words in memory of a PixelAllocator.
class PixelBuffer {
public:
    PixelBuffer() = default;
    explicit PixelBuffer(PixelAllocator allocator) : allocator_(allocator) {}
    PixelBuffer(PixelBuffer&& other) noexcept { *this = std::move(other); }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept {
        if (this != &other) {
            Reset();
            allocator_ = other.allocator_;
            counted_ = other.counted_;
            charge_ = std::move(other.charge_);
            data_ = other.data_;
            size_ = other.size_;
            other.data_ = nullptr;
            other.size_ = 0;
        }
        return *this;
    }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    ~PixelBuffer() { Reset(); }

    // `count` words, not cleared; false when out of memory or past the pixel budget.
    bool Allocate(std::size_t count);
    void Reset();
    // A buffer that is not a decoded picture (pixels read back from a bitmap to save it) is
    // kept out of the budget, so that saving never fails for want of it.
    void SetCounted(bool counted) { counted_ = counted; }
    // The budget charge of the memory, for a new owner of it to hold as long as the memory.
    BudgetCharge TakeCharge() { return std::move(charge_); }
    // Hands the memory to a new owner, who frees it with the allocator's release. The charge
    // stays with the buffer until taken.
    std::uint32_t* Release() {
        std::uint32_t* p = data_;
        data_ = nullptr;
        size_ = 0;
        return p;
    }
    const PixelAllocator& Allocator() const { return allocator_; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint32_t* data() { return data_; }
    const std::uint32_t* data() const { return data_; }
    std::uint32_t& operator[](std::size_t i) { return data_[i]; }
    std::uint32_t operator[](std::size_t i) const { return data_[i]; }
    std::uint32_t* begin() { return data_; }
    std::uint32_t* end() { return data_ + size_; }
    const std::uint32_t* begin() const { return data_; }
    const std::uint32_t* end() const { return data_ + size_; }

    friend bool operator==(const PixelBuffer& a, const PixelBuffer& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const PixelBuffer& a, const std::vector<std::uint32_t>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    PixelAllocator allocator_;
    bool counted_ = true;
    BudgetCharge charge_;
    std::uint32_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// 0xAARRGGBB words, top row first, no row padding.
struct DecodedImage {
    int width = 0;
    int height = 0;
    PixelBuffer argb;

    DecodedImage() = default;
    explicit DecodedImage(PixelAllocator allocator) : argb(allocator) {}

    // Every pixel `fill`.
    bool Allocate(std::int64_t w, std::int64_t h, std::uint32_t fill = 0xFF000000u) {
        if (!Begin(w, h)) return false;
        std::fill(argb.begin(), argb.end(), fill);
        return true;
    }
    // The pixels uncleared, for a decoder that writes every one of them. Callers check that
    // the data can hold the picture first, so that a header alone buys no memory.
    bool Begin(std::int64_t w, std::int64_t h) {
        if (!DimensionsAcceptable(w, h) || !argb.Allocate(static_cast<std::size_t>(w * h)))
            return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }

    std::uint32_t* Row(int y) { return argb.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(int y) const {
        return argb.data() + static_cast<std::size_t>(y) * width;
    }
    bool AnyAlpha() const {
        for (std::uint32_t p : argb)
            if (p >> 24) return true;
        return false;
    }
};

// A metafile's size, from its header (metafiles are recognised and sized, not rendered).
struct MetafileSize {
    std::int32_t widthHimetric = 0;
    std::int32_t heightHimetric = 0;
};

// An icon or cursor image: colour pixels plus an AND mask (1 = transparent, one byte per pixel).
// With per-pixel alpha the mask is derived from it and the alpha is what counts.
struct DecodedIcon {
    DecodedImage image;
    std::vector<std::uint8_t> mask;
    bool hasAlpha = false;
    bool isCursor = false;
    int hotSpotX = 0;
    int hotSpotY = 0;
};

}  // namespace codecs
