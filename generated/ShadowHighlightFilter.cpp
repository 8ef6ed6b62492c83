/*
 * Provides the C entry points of both families: a direct call, an argv form and a metadata record.
 * Direct and argv calls meet in runFamily, which fetches the family's function from the
 * dispatcher, rejects an unusable p2 and leaves the rest to ShadowHighlightBands::run, where a
 * large output may become several pipeline calls.
 */
#include "ShadowHighlightFilter.h"

#include "ShadowHighlightBands.h"
#include "ShadowHighlightDispatcher.h"

#include <cmath>

namespace {

bool isQuery(const halide_buffer_t *b) { return b->host == nullptr && b->device == 0; }

// A zero gain makes the tone curve 0/0 and a non-finite one has no curve:
// either would silently spoil the shadow term.
int checkArguments(float p2) {
    // Negative gains pass; NaN, both infinities and both signed zeros are refused.
    if (!(std::isfinite(p2) && p2 != 0.0f)) {
        halide_error(nullptr, "Parameter p2 (the tone curve's gain) must be finite and non-zero\n");
        // halide_error comes back here because the dispatcher's handler does not abort, so the
        // failure has to travel on as a result code.
        return halide_error_code_generic_error;
    }
    return 0;
}

int runFamily(ShadowHighlightFamily family, halide_buffer_t *in, int32_t p0, int32_t p1, float p2, float p3,
              float p5, float p9, float p6, float p7, float p8, float p10, float p11, float p12, bool p13,
              halide_buffer_t *out) {
    // Must come before the argument check: selected() also installs the error handler, and without
    // it halide_error would end the process through Halide's default.
    const ShadowHighlightFunction fn = ShadowHighlightDispatcher::selected(family);
    // Bounds queries compute no pixels, so they may carry any p2. Null buffers also skip the check
    // and are left to the pipeline call.
    if (in && out && !isQuery(in) && !isQuery(out))
        if (const int result = checkArguments(p2)) return result;
    // The limit is 8388608 pixels. A 4000 x 3000 output starting at row 0 exceeds it: 8388608 /
    // 4000 gives 2097 rows, rounded down to 2080, so it runs as bands of 2080 and 920 rows.
    return ShadowHighlightBands::run(fn, ShadowHighlightBands::defaultMaxBandPixels, in, p0, p1, p2, p3, p5, p9, p6, p7,
                                     p8, p10, p11, p12, p13, out);
}

// Unpacks 15 pointers, each of which must be valid. Positions follow the argument order, not the
// numbers in the names: args[6] holds p9 and args[7] holds p6.
int runArgv(int (*fn)(halide_buffer_t *, int32_t, int32_t, float, float, float, float, float, float, float, float,
                      float, float, bool, halide_buffer_t *),
            void **args) {
    auto f = [&](int i) { return *static_cast<const float *>(args[i]); };
    return fn(static_cast<halide_buffer_t *>(args[0]), *static_cast<const int32_t *>(args[1]),
              *static_cast<const int32_t *>(args[2]), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12),
              *static_cast<const bool *>(args[13]), static_cast<halide_buffer_t *>(args[14]));
}

// The target of a multitarget wrapper: it picks a variant and passes bounds
// queries on to it rather than answering them.
constexpr const char *kFamilyTarget = "x86-64-linux-no_bounds_query-no_runtime";

// The family's record: the baseline variant's arguments under the family name.
halide_filter_metadata_t familyMetadata(ShadowHighlightFamily family, const char *name) {
    const halide_filter_metadata_t *base =
        ShadowHighlightDispatcher::metadata(family, ShadowHighlightVariant::Baseline);
    // The argument array is shared with the baseline's record, not copied, and name is kept as a
    // pointer, so both must outlive the result.
    return halide_filter_metadata_t{base->version, base->num_arguments, base->arguments, kFamilyTarget, name};
}

}  // namespace

extern "C" {

int shadowHighlightFilterParallel(halide_buffer_t *inputImage, int32_t p0, int32_t p1, float p2, float p3,
                                  float p5, float p9, float p6, float p7, float p8, float p10, float p11,
                                  float p12, bool p13, halide_buffer_t *output) {
    return runFamily(ShadowHighlightFamily::Parallel, inputImage, p0, p1, p2, p3, p5, p9, p6, p7, p8, p10, p11, p12,
                     p13, output);
}

int shadowHighlightFilterParallel_argv(void **args) { return runArgv(shadowHighlightFilterParallel, args); }

const halide_filter_metadata_t *shadowHighlightFilterParallel_metadata() {
    // Built at the first call, once even with concurrent callers, and valid until the program
    // ends. This neither picks a variant nor installs the error handler.
    static const halide_filter_metadata_t record =
        familyMetadata(ShadowHighlightFamily::Parallel, "shadowHighlightFilterParallel");
    return &record;
}

int shadowHighlightFilterSerial(halide_buffer_t *inputImage, int32_t p0, int32_t p1, float p2, float p3, float p5,
                                float p9, float p6, float p7, float p8, float p10, float p11, float p12, bool p13,
                                halide_buffer_t *output) {
    return runFamily(ShadowHighlightFamily::Serial, inputImage, p0, p1, p2, p3, p5, p9, p6, p7, p8, p10, p11, p12,
                     p13, output);
}

// Goes through the public function, so argv callers get the same p2 check and banding.
int shadowHighlightFilterSerial_argv(void **args) { return runArgv(shadowHighlightFilterSerial, args); }

const halide_filter_metadata_t *shadowHighlightFilterSerial_metadata() {
    static const halide_filter_metadata_t record =
        familyMetadata(ShadowHighlightFamily::Serial, "shadowHighlightFilterSerial");
    return &record;
}
}
