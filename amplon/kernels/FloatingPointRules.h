#pragma once

// The kernels are pinned to the rounding of separate single- and
// double-precision operations. Fast-math and target flags that bring fused
// multiply-adds would change their bits, so they are refused here.
#if defined(__FAST_MATH__)
#error "the enlargement kernels must not be built with -ffast-math"
#endif
#if defined(__FMA__) || defined(__FMA4__)
#error "the enlargement kernels must not be built for a target with fused multiply-adds (-march)"
#endif
