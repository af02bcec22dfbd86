#include "codecs/Image.h"

#include <cstdlib>
#include <limits>

namespace codecs {

bool PixelBuffer::Allocate(std::size_t count) {
    Reset();
    if (count == 0 || count > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t))
        return false;
    const std::size_t bytes = count * sizeof(std::uint32_t);
    void* memory = allocator_.allocate ? allocator_.allocate(bytes) : std::malloc(bytes);
    if (!memory) return false;
    data_ = static_cast<std::uint32_t*>(memory);
    size_ = count;
    return true;
}

void PixelBuffer::Reset() {
    if (!data_) return;
    if (allocator_.release)
        allocator_.release(data_, size_ * sizeof(std::uint32_t));
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace codecs
