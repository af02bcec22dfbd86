/*
 * Builds, once at static initialisation, the index that FindFastPath uses to look up a blit kernel
 * by rop, source format and destination format. The entry table and the recolouring kernel come
 * from the best instruction set the processor reports: AVX-512 BW and VL, then AVX2, and otherwise
 * the baseline build. Only the first kMaxRops distinct rops get a slot. Entries for any further
 * rop are dropped, and those blits take the general path. RecolorKernels lists every usable
 * recolouring kernel, baseline first, for the tests.
 */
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
extern const RecolorRowFn kRecolorRow;
}  // namespace avx2
namespace avx512 {
extern const FastEntry kEntries[];
extern const int kEntryCount;
extern const RecolorRowFn kRecolorRow;
}  // namespace avx512
#endif

namespace {

FastIndex BuildIndex() {
    const FastEntry* entries = baseline::kEntries;
    int count = baseline::kEntryCount;
    RecolorRowFn recolorRow = baseline::kRecolorRow;
#if defined(LQ_GDI_AVX2)
    __builtin_cpu_init();  // this may run before the library's own start-up code
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")) {
        entries = avx512::kEntries;
        count = avx512::kEntryCount;
        recolorRow = avx512::kRecolorRow;
    } else if (__builtin_cpu_supports("avx2")) {
        entries = avx2::kEntries;
        count = avx2::kEntryCount;
        recolorRow = avx2::kRecolorRow;
    }
#endif
    FastIndex index;
    index.recolorRow = recolorRow;
    // 0xFF in ropSlot means no kernels for that rop, which FindFastPath checks first.
    std::memset(index.ropSlot, 0xFF, sizeof index.ropSlot);
    int rops = 0;
    for (int i = 0; i < count; ++i) {
        const FastEntry& e = entries[i];
        if (index.ropSlot[e.rop] == 0xFF) {
            // Once all slots are taken, entries for new rops are skipped, while entries for rops
            // that already have a slot still go in.
            if (rops == FastIndex::kMaxRops) continue;
            index.ropSlot[e.rop] = static_cast<std::uint8_t>(rops++);
        }
        // Pattern-only entries use the extra last source key.
        const int source = e.src == kFastNoSource ? kPixelFormatCount : e.src;
        const FastEntry*& slot = index.entry[index.ropSlot[e.rop]][source][static_cast<int>(e.dst)];
        if (!slot) slot = &e;  // the first entry for a key wins
    }
    return index;
}

}  // namespace

const FastIndex kFastIndex = BuildIndex();

int RecolorKernels(RecolorRowFn* out, int max) {
    int n = 0;
    if (n < max) out[n++] = baseline::kRecolorRow;
#if defined(LQ_GDI_AVX2)
    // These checks run after BuildIndex, whose cpu initialisation has already happened at static
    // start-up.
    if (n < max && __builtin_cpu_supports("avx2")) out[n++] = avx2::kRecolorRow;
    if (n < max && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
        out[n++] = avx512::kRecolorRow;
#endif
    return n;
}

}  // namespace gdi::detail
