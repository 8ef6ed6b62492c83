#pragma once

// Entry points of the shadow and highlight filter (float RGB(A) in, same
// layout out). Two families with identical arguments and results: Parallel
// runs its stages on the Halide thread pool, Serial runs every stage but the
// output on the calling thread. Each picks the best compiled processor
// variant at its first call. Result: 0, or a negative Halide error code
// (halide_error_code_t); the message goes to the installed error handler
// (ShadowHighlightDispatcher::installErrorHandler).
//
// Buffers are interleaved (channel stride 1), 32-bit float, 3 dimensions.
// The input must cover the output region (rows from 16 above the output's
// last row); the output must be at least 8 x 8. A null host pointer with no
// device makes the call a bounds query. Large outputs are computed in row
// bands, each fed the whole input, so memory stays bounded.
//
// p0 and p13 are ignored; p1 gives max(p1, 2) tone planes spaced by
// 1 / (p1 - 1) (one level: by 1); a zero or non-finite p2 fails with halide_error_code_generic_error before
// anything is computed. The render stage passes p0 = 6, p1 = 4, p2 = 50,
// p3 = 1, p5 = 9 s, p9 = 1 + 0.45 h, p6 = -1, p7 = 0.127, p8 = 0.31,
// p10 = 0.38, p11 = 0.47, p12 = 0.39, p13 = false.

#include <HalideRuntime.h>

#include <cstdint>

extern "C" {

int shadowHighlightFilterParallel(halide_buffer_t *inputImage, int32_t p0, int32_t p1, float p2, float p3,
                                  float p5, float p9, float p6, float p7, float p8, float p10, float p11,
                                  float p12, bool p13, halide_buffer_t *output);
// args[0] input buffer, args[1..13] pointers to the scalars in argument order
// (int32 for p0 and p1, float for p2..p12, one byte for p13), args[14] output.
int shadowHighlightFilterParallel_argv(void **args);
const halide_filter_metadata_t *shadowHighlightFilterParallel_metadata();

int shadowHighlightFilterSerial(halide_buffer_t *inputImage, int32_t p0, int32_t p1, float p2, float p3,
                                float p5, float p9, float p6, float p7, float p8, float p10, float p11,
                                float p12, bool p13, halide_buffer_t *output);
int shadowHighlightFilterSerial_argv(void **args);
const halide_filter_metadata_t *shadowHighlightFilterSerial_metadata();
}
