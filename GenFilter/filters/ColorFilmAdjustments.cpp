/*
 * Passes the source pixels through to the destination and reports completion, since no adjustment
 * is ever active.
 */
#include "ColorFilmAdjustments.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "FilmSimulatorPixelRows.h"
#include "ProgressUpdateSink.h"

bool ColorFilmAdjustments::isActive(MediaParams const& params)
{
    (void)params;
    return false;
}

void ColorFilmAdjustments::apply(MediaParams const& params,
                                 BFImageBuffer const& source,
                                 BFImageBuffer& destination,
                                 std::shared_ptr<ProgressUpdateSink> const& progress,
                                 AbortTester& abortTester)
{
    (void)params;
    // Asking before the copy means an abort leaves the destination untouched.
    abortTester.ThrowIfAbortRequested();
    // When both buffers address the same memory the pixels are already in place.
    if (!FilmSimulatorUtils::containsMemoryOf(source, destination))
        destination.CopyFrom(destination.area, source);
    if (progress)
        progress->UpdateProgress(1.0);
}
