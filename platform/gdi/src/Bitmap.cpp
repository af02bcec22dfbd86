#include "Bitmap.h"

#include <cstring>

#include "BufferPool.h"

namespace gdi::detail {

void Bitmap::TakeMemory(std::uint8_t* memory, std::size_t bytes, PixelFormat format, int width,
                        int height, std::uint8_t* top, std::ptrdiff_t stride, bool owesZero) {
    FreeMemory();
    memory_ = memory;
    memoryBytes_ = bytes;
    // Field by field: a copy of a surface built just before would stall on its stores.
    surface_.format = format;
    surface_.width = width;
    surface_.height = height;
    surface_.top = top;
    surface_.stride = stride;
    owesZero_ = owesZero;
    SetTableSize(tableSize);
}

void Bitmap::FreeMemory() {
    if (memory_) BufferPool::Release(memory_, memoryBytes_);
    memory_ = nullptr;
    memoryBytes_ = 0;
    surface_.top = nullptr;
    owesZero_ = false;
}

void Bitmap::PayZero() {
    std::memset(memory_, 0, memoryBytes_);
    owesZero_ = false;
}

}  // namespace gdi::detail
