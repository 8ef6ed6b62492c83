#pragma once

#include <memory>

class AbortTester;
class BFImageBuffer;
class MediaParams;
class ProgressUpdateSink;

// The colour-film mode's saturation and per-hue colour adjustments. The
// adjustments themselves come with the creative render stages; until then no
// edit value selects one, so they are never active and apply() hands the
// source on unchanged.
class ColorFilmAdjustments
{
public:
    // Whether the adjustments change anything for this edit.
    static bool isActive(MediaParams const& params);

    // From source to destination over the destination's area (in place when
    // both address the same memory); progress reaches 1 at the end.
    static void apply(MediaParams const& params,
                      BFImageBuffer const& source,
                      BFImageBuffer& destination,
                      std::shared_ptr<ProgressUpdateSink> const& progress,
                      AbortTester& abortTester);
};
