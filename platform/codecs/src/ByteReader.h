// Bounds-checked little-endian reads over untrusted bytes. Every read either succeeds entirely
// or leaves the reader failed; a failed reader returns zeros and stays failed, so a parser can
// read a whole header and check ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace codecs {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data, std::size_t pos = 0)
        : data_(data), pos_(pos), ok_(pos <= data.size()) {}

    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }

    bool Seek(std::size_t pos) {
        if (pos > data_.size()) ok_ = false;
        if (ok_) pos_ = pos;
        return ok_;
    }
    bool Skip(std::size_t n) {
        if (n > remaining()) ok_ = false;
        if (ok_) pos_ += n;
        return ok_;
    }

    std::uint8_t U8() {
        if (!Has(1)) return 0;
        return data_[pos_++];
    }
    std::uint16_t U16() {
        if (!Has(2)) return 0;
        const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t U32() {
        if (!Has(4)) return 0;
        const std::uint32_t v = static_cast<std::uint32_t>(data_[pos_]) |
                                (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
                                (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) |
                                (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

    // The next n bytes, or an empty span (and a failed reader) when fewer are left.
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        if (!Has(n)) return {};
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

private:
    bool Has(std::size_t n) {
        if (n > remaining()) ok_ = false;
        return ok_;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_;
    bool ok_;
};

}  // namespace codecs
