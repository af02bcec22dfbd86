#include "FastPaths.h"

#include <cstring>

#include "Rop.h"

#define FAST_KERNEL_NS baseline
#include "FastKernels.inc"
#undef FAST_KERNEL_NS

namespace gdi::detail {

#if defined(LQ_GDI_AVX2)
namespace avx2 {
extern const FastEntry kEntries[];
extern const int kEntryCount;
}  // namespace avx2
#endif

namespace {

struct Table {
    const FastEntry* entries;
    int count;
};

// The kernels built for the best instruction set this processor has.
Table ChooseTable() {
#if defined(LQ_GDI_AVX2)
    __builtin_cpu_init();  // this may run before the library's own start-up code
    if (__builtin_cpu_supports("avx2")) return {avx2::kEntries, avx2::kEntryCount};
#endif
    return {baseline::kEntries, baseline::kEntryCount};
}

const Table kTable = ChooseTable();

}  // namespace

FastFn FindFastPath(std::uint8_t rop, const Surface* src, const Surface& dst, bool solidPattern,
                    bool byBackground, bool overlapping) {
    if (RopUsesPattern(rop) && !solidPattern) return nullptr;
    const std::uint8_t srcKey = src ? static_cast<std::uint8_t>(src->format) : kFastNoSource;
    // The kernels turn colour into monochrome by the source background only.
    if (src && src->format != PixelFormat::Mono && dst.format == PixelFormat::Mono &&
        !byBackground) {
        return nullptr;
    }
    for (int i = 0; i < kTable.count; ++i) {
        const FastEntry& e = kTable.entries[i];
        if (e.rop == rop && e.src == srcKey && e.dst == dst.format) {
            return (overlapping && !e.overlapSafe) ? nullptr : e.fn;
        }
    }
    return nullptr;
}

}  // namespace gdi::detail
