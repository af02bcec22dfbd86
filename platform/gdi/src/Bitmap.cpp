#include "Bitmap.h"

#include <cstring>

#include "BufferPool.h"

namespace gdi::detail {

void Bitmap::TakeMemory(std::uint8_t* memory, std::size_t bytes, const Surface& layout,
                        bool owesZero) {
    FreeMemory();
    memory_ = memory;
    memoryBytes_ = bytes;
    surface_ = layout;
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
