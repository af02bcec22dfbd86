/*
 * Tracks a process-wide byte budget for pixel buffers and allocates their storage.
 * PixelBuffer::Allocate charges a counted buffer against the budget before allocating, and Reset
 * hands the memory back through the same allocator. The limit is read from the environment on
 * first use unless SetLimit sets it.
 */
#include "codecs/Image.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <string>

namespace codecs {
namespace {

constexpr std::size_t kDefaultBudget = std::size_t{256} << 20;

std::atomic<std::size_t> gInUse{0};
std::atomic<std::size_t> gLimit{0};  // 0: not read yet

std::size_t LimitFromEnvironment() {
    const char* text = std::getenv("LQ_PICTURE_BUDGET_MB");
    if (!text || !*text) return kDefaultBudget;
    char* end = nullptr;
    const unsigned long long mb = std::strtoull(text, &end, 10);
    // Trailing characters, zero, and megabyte counts whose shift by 20 would overflow all fall
    // back to the default.
    if (*end != '\0' || mb == 0 || mb > (std::numeric_limits<std::size_t>::max() >> 20))
        return kDefaultBudget;
    return static_cast<std::size_t>(mb) << 20;
}

}  // namespace

std::size_t PixelBudget::Limit() {
    std::size_t limit = gLimit.load(std::memory_order_relaxed);
    if (limit == 0) {
        std::size_t expected = 0;
        limit = LimitFromEnvironment();
        // Concurrent first callers may each read the environment; only one store wins, and every
        // caller returns the winning value.
        if (!gLimit.compare_exchange_strong(expected, limit)) limit = expected;
    }
    return limit;
}

void PixelBudget::SetLimit(std::size_t bytes) {
    // Zero rereads the environment instead of leaving the limit unset.
    gLimit.store(bytes ? bytes : LimitFromEnvironment());
}

bool PixelBudget::Take(std::size_t bytes) {
    const std::size_t limit = Limit();
    std::size_t used = gInUse.load(std::memory_order_relaxed);
    do {
        // The test is written as used > limit - bytes so the sum cannot overflow; a failed
        // exchange reloads used and the test runs again.
        if (bytes > limit || used > limit - bytes) return false;
    } while (!gInUse.compare_exchange_weak(used, used + bytes));
    return true;
}

void PixelBudget::Give(std::size_t bytes) { gInUse.fetch_sub(bytes); }

std::size_t PixelBudget::InUse() { return gInUse.load(); }

bool PixelBuffer::Allocate(std::size_t count) {
    Reset();
    if (count == 0 || count > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t))
        return false;
    const std::size_t bytes = count * sizeof(std::uint32_t);
    if (counted_ && !charge_.Take(bytes)) return false;
    void* memory = allocator_.allocate ? allocator_.allocate(bytes) : std::malloc(bytes);
    if (!memory) {
        charge_.Reset();
        return false;
    }
    data_ = static_cast<std::uint32_t*>(memory);
    size_ = count;
    return true;
}

void PixelBuffer::Reset() {
    charge_.Reset();
    if (!data_) return;
    if (allocator_.release)
        allocator_.release(data_, size_ * sizeof(std::uint32_t));
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace codecs
