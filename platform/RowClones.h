#pragma once

// Marks a row loop to be built twice, for AVX2 and for the plain x86-64
// target, the one to run chosen by the processor when the program loads.
// Products are rounded before they are added (no fused multiply-add), so
// both forms give the same floats.
// Clang names the chooser of the two forms so that calls from other files
// miss it: clang builds (the fuzz and sanitizer builds) keep the plain form.
// So do ThreadSanitizer builds: the chooser runs while the program is loaded,
// before the sanitizer's runtime is there to take its instrumented calls.
#if defined(__clang__) || defined(__SANITIZE_THREAD__)
#define LV_ROW_CLONES
#else
#define LV_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#endif
