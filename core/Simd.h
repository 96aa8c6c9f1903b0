#pragma once

// The wide vector instructions that the text kernels (the UTF-8 decoder and the JSON escaper)
// may use. The library is built for the base instruction set of its target; a kernel that uses
// more is compiled for those instructions alone (KESTRIN_AVX512_TARGET) and chosen at run time,
// when the processor and the operating system support them. With KESTRIN_SIMD_KERNELS=0 (the
// CMake option KESTRIN_SIMD_KERNELS=OFF) there are none: every machine runs the portable forms.
#if (!defined(KESTRIN_SIMD_KERNELS) || KESTRIN_SIMD_KERNELS) && defined(__x86_64__) && \
    (defined(__GNUC__) || defined(__clang__))
#define KESTRIN_HAVE_AVX512_KERNELS 1
#define KESTRIN_AVX512_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
#else
#define KESTRIN_HAVE_AVX512_KERNELS 0
#define KESTRIN_AVX512_TARGET
#endif

// The kernels are written between these two: GCC 12 takes the lanes that some AVX-512
// intrinsics leave undefined for uninitialised values, and would warn of them.
#if defined(__GNUC__) && !defined(__clang__)
#define KESTRIN_AVX512_KERNELS_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define KESTRIN_AVX512_KERNELS_END _Pragma("GCC diagnostic pop")
#else
#define KESTRIN_AVX512_KERNELS_BEGIN
#define KESTRIN_AVX512_KERNELS_END
#endif

namespace Orvane::Kestrin::Simd {

// Whether the AVX-512 kernels can run here: the F, BW, VL, VBMI and VBMI2 subsets with BMI,
// BMI2 and POPCNT, enabled by the operating system. Worked out once.
bool HasAvx512Kernels();

}  // namespace Orvane::Kestrin::Simd
