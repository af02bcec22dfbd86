// The fast-path kernels once more, built for AVX2 (see platform/gdi/CMakeLists.txt);
// FastPaths.cpp picks them when the processor has it.
#if defined(LQ_GDI_AVX2)

#include <immintrin.h>

#include <cstring>

#include "FastPaths.h"

#define FAST_KERNEL_NS avx2
#include "FastKernels.inc"
#undef FAST_KERNEL_NS

#endif
