// The fast-path kernels a third time, built for AVX-512 (see platform/gdi/CMakeLists.txt):
// sixteen pixels a step where AVX2 takes eight. FastPaths.cpp picks them when the processor
// has AVX-512 BW and VL.
#if defined(LQ_GDI_AVX2)

#include <immintrin.h>

#include <cstring>

#include "FastPaths.h"

// GCC 12's AVX-512 headers fill the unused half of some results from an uninitialised vector
// on purpose, and warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define FAST_KERNEL_NS avx512
#include "FastKernels.inc"
#undef FAST_KERNEL_NS
#pragma GCC diagnostic pop

#endif
