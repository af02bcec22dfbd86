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
namespace avx512 {
extern const FastEntry kEntries[];
extern const int kEntryCount;
}  // namespace avx512
#endif

namespace {

// The kernels built for the best instruction set this processor has, indexed by rop (through
// the few rops that have kernels) and formats, so that finding one costs a few loads.
struct Index {
    static constexpr int kMaxRops = 16;
    static constexpr int kSourceKeys = kPixelFormatCount + 1;  // the last: no source
    std::uint8_t ropSlot[256];
    const FastEntry* entry[kMaxRops][kSourceKeys][kPixelFormatCount] = {};
};

Index BuildIndex() {
    const FastEntry* entries = baseline::kEntries;
    int count = baseline::kEntryCount;
#if defined(LQ_GDI_AVX2)
    __builtin_cpu_init();  // this may run before the library's own start-up code
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")) {
        entries = avx512::kEntries;
        count = avx512::kEntryCount;
    } else if (__builtin_cpu_supports("avx2")) {
        entries = avx2::kEntries;
        count = avx2::kEntryCount;
    }
#endif
    Index index;
    std::memset(index.ropSlot, 0xFF, sizeof index.ropSlot);
    int rops = 0;
    for (int i = 0; i < count; ++i) {
        const FastEntry& e = entries[i];
        if (index.ropSlot[e.rop] == 0xFF) {
            if (rops == Index::kMaxRops) continue;
            index.ropSlot[e.rop] = static_cast<std::uint8_t>(rops++);
        }
        const int source = e.src == kFastNoSource ? kPixelFormatCount : e.src;
        const FastEntry*& slot = index.entry[index.ropSlot[e.rop]][source][static_cast<int>(e.dst)];
        if (!slot) slot = &e;  // the first entry for a key wins
    }
    return index;
}

const Index kIndex = BuildIndex();

}  // namespace

FastFn FindFastPath(std::uint8_t rop, const Surface* src, const Surface& dst, bool solidPattern,
                    bool byBackground, bool overlapping) {
    if (RopUsesPattern(rop) && !solidPattern) return nullptr;
    // The kernels turn colour into monochrome by the source background only.
    if (src && src->format != PixelFormat::Mono && dst.format == PixelFormat::Mono &&
        !byBackground) {
        return nullptr;
    }
    const std::uint8_t slot = kIndex.ropSlot[rop];
    if (slot == 0xFF) return nullptr;
    const int source = src ? static_cast<int>(src->format) : kPixelFormatCount;
    const FastEntry* e = kIndex.entry[slot][source][static_cast<int>(dst.format)];
    if (!e || (overlapping && !e->overlapSafe)) return nullptr;
    return e->fn;
}

}  // namespace gdi::detail
