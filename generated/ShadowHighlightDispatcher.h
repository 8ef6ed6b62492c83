#pragma once

#include <HalideRuntime.h>

#include <cstdint>

enum class ShadowHighlightFamily { Parallel, Serial };

// Compiled processor levels, lowest first.
enum class ShadowHighlightVariant { Baseline, Avx, Avx2 };

using ShadowHighlightFunction = int (*)(halide_buffer_t *, int32_t, int32_t, float, float, float, float, float,
                                        float, float, float, float, float, bool, halide_buffer_t *);

// Chooses the compiled variant of each family once per process and keeps it
// in an atomic pointer. The choice asks the Halide runtime
// (halide_can_use_target_features, which tests can replace through
// halide_set_custom_can_use_target_features) about AVX and then, whatever
// the first answer, about AVX2.
class ShadowHighlightDispatcher {
public:
    // The chosen variant's function; the choice is made at the first call.
    static ShadowHighlightFunction selected(ShadowHighlightFamily family);

    // Asks the runtime now, without caching: AVX2 if it may be used, else
    // AVX, else the baseline.
    static ShadowHighlightVariant bestSupportedVariant();
    static bool isSupported(ShadowHighlightVariant variant);
    static ShadowHighlightFunction function(ShadowHighlightFamily family, ShadowHighlightVariant variant);
    static const halide_filter_metadata_t *metadata(ShadowHighlightFamily family, ShadowHighlightVariant variant);

    // Makes later calls of the family use the given variant (tests and
    // benchmarks); false when the processor cannot run it.
    static bool forceVariant(ShadowHighlightFamily family, ShadowHighlightVariant variant);

    // Halide's error handler is process-wide and its default aborts: the
    // dispatcher installs its own once, at the first call at the latest.
    // Messages go to log (null: standard error); call this at start-up.
    using LogFunction = void (*)(const char *message);
    static void installErrorHandler(LogFunction log);
};
