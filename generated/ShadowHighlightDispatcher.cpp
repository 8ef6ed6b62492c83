/*
 * Maps a filter family and a processor level to a compiled pipeline function and keeps the pick
 * for each family in a process-wide atomic slot. selected() first makes sure the error handler is
 * in place, then fills an empty slot by way of bestSupportedVariant() and function(); later calls
 * just load it. forceVariant() writes to the same slot, so it replaces an earlier pick. Halide's
 * error messages reach forwardError, which passes them to the function held in errorLog.
 */
#include "ShadowHighlightDispatcher.h"

#include "shadowHighlightFilterParallel_avx.h"
#include "shadowHighlightFilterParallel_avx2.h"
#include "shadowHighlightFilterParallel_baseline.h"
#include "shadowHighlightFilterSerial_avx.h"
#include "shadowHighlightFilterSerial_avx2.h"
#include "shadowHighlightFilterSerial_baseline.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

// Relaxed ordering is enough: every thread computes the same pointer.
std::atomic<ShadowHighlightFunction> chosenParallel{nullptr};
std::atomic<ShadowHighlightFunction> chosenSerial{nullptr};
std::atomic<ShadowHighlightDispatcher::LogFunction> errorLog{nullptr};

// Returns the slot itself, not its value, so that callers can both load and store it.
std::atomic<ShadowHighlightFunction> &chosen(ShadowHighlightFamily family) {
    return family == ShadowHighlightFamily::Parallel ? chosenParallel : chosenSerial;
}

// The log is looked up for each message, so replacing it takes effect without installing the
// handler again.
void forwardError(void *, const char *message) {
    if (auto log = errorLog.load(std::memory_order_relaxed))
        log(message);
    else
        std::fputs(message, stderr);
}

// Halide's default handler aborts the process; ours only reports. Installed
// once per process, before the first call can fail.
void ensureErrorHandler() {
    static std::once_flag installed;
    // Concurrent first callers wait here until the handler is set. A handler the program sets
    // later is left in place, as this never runs twice.
    std::call_once(installed, [] { halide_set_error_handler(forwardError); });
}

// One feature bit in the runtime's two-word feature mask.
bool runtimeMayUse(halide_target_feature_t feature) {
    uint64_t mask[2] = {0, 0};
    // Feature 70, for example, would be bit 6 of word 1. The cast matters: shifting a plain int
    // could not reach the upper half of a word.
    mask[feature / 64] = uint64_t(1) << (feature % 64);
    return halide_can_use_target_features(2, mask) != 0;
}

}  // namespace

bool ShadowHighlightDispatcher::isSupported(ShadowHighlightVariant variant) {
    switch (variant) {
    case ShadowHighlightVariant::Baseline:
        return true;
    case ShadowHighlightVariant::Avx:
        return runtimeMayUse(halide_target_feature_avx);
    case ShadowHighlightVariant::Avx2:
        return runtimeMayUse(halide_target_feature_avx2);
    }
    return false;
}

ShadowHighlightVariant ShadowHighlightDispatcher::bestSupportedVariant() {
    // Both questions are asked, also when the first is answered no.
    const bool avx = isSupported(ShadowHighlightVariant::Avx);
    const bool avx2 = isSupported(ShadowHighlightVariant::Avx2);
    // The higher level wins by itself: a yes for AVX2 is enough, even after a no for AVX.
    if (avx2) return ShadowHighlightVariant::Avx2;
    return avx ? ShadowHighlightVariant::Avx : ShadowHighlightVariant::Baseline;
}

// Looks up the pointer without asking whether the processor can run it; callers check
// isSupported() first. Null comes back just for a value outside the enum.
ShadowHighlightFunction ShadowHighlightDispatcher::function(ShadowHighlightFamily family,
                                                            ShadowHighlightVariant variant) {
    const bool parallel = family == ShadowHighlightFamily::Parallel;
    switch (variant) {
    case ShadowHighlightVariant::Baseline:
        return parallel ? shadowHighlightFilterParallel_baseline : shadowHighlightFilterSerial_baseline;
    case ShadowHighlightVariant::Avx:
        return parallel ? shadowHighlightFilterParallel_avx : shadowHighlightFilterSerial_avx;
    case ShadowHighlightVariant::Avx2:
        return parallel ? shadowHighlightFilterParallel_avx2 : shadowHighlightFilterSerial_avx2;
    }
    return nullptr;
}

const halide_filter_metadata_t *ShadowHighlightDispatcher::metadata(ShadowHighlightFamily family,
                                                                   ShadowHighlightVariant variant) {
    const bool parallel = family == ShadowHighlightFamily::Parallel;
    switch (variant) {
    case ShadowHighlightVariant::Baseline:
        return parallel ? shadowHighlightFilterParallel_baseline_metadata()
                        : shadowHighlightFilterSerial_baseline_metadata();
    case ShadowHighlightVariant::Avx:
        return parallel ? shadowHighlightFilterParallel_avx_metadata() : shadowHighlightFilterSerial_avx_metadata();
    case ShadowHighlightVariant::Avx2:
        return parallel ? shadowHighlightFilterParallel_avx2_metadata() : shadowHighlightFilterSerial_avx2_metadata();
    }
    return nullptr;
}

ShadowHighlightFunction ShadowHighlightDispatcher::selected(ShadowHighlightFamily family) {
    ensureErrorHandler();
    auto &slot = chosen(family);
    ShadowHighlightFunction fn = slot.load(std::memory_order_relaxed);
    // Null means that nothing has been picked yet, so a variant forced before the first call is
    // kept.
    if (!fn) {
        fn = function(family, bestSupportedVariant());
        slot.store(fn, std::memory_order_relaxed);
    }
    return fn;
}

bool ShadowHighlightDispatcher::forceVariant(ShadowHighlightFamily family, ShadowHighlightVariant variant) {
    // A refused variant leaves the slot as it was.
    if (!isSupported(variant)) return false;
    chosen(family).store(function(family, variant), std::memory_order_relaxed);
    return true;
}

void ShadowHighlightDispatcher::installErrorHandler(LogFunction log) {
    // Stored before the handler goes in, so the first message already finds it.
    errorLog.store(log, std::memory_order_relaxed);
    ensureErrorHandler();
}
