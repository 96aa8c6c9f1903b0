#include "core/Simd.h"

namespace Orvane::Kestrin::Simd {

bool HasAvx512Kernels() {
#if KESTRIN_HAVE_AVX512_KERNELS
    // The compiler's processor checks also test that the operating system saves the AVX-512
    // registers.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
               __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    }();
    return has;
#else
    return false;
#endif
}

}  // namespace Orvane::Kestrin::Simd
