/*
 * Takes one X-Trans tile through a fixed chain: check the arguments, look the mosaic up into
 * floats over a work area, build a work image from them, interpolate, write the result. Output is
 * handed for writing to the last step alone, so a refusal or failed step before it leaves the tile
 * as it was. The abort tester is asked between steps and may leave by exception, so cleanup cannot
 * rest on the return paths.
 */
#include "AHDXTransFastFloat.h"

#include <new>

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "DemosaicToneTables.h"
#include "LookupAreaToFloat.h"
#include "RawCurveTables.h"
#include "XTransInterpolate.h"
#include "XTransWorkImage.h"

namespace {

bool isSixBySixPattern(const std::vector<std::vector<int>>& pattern)
{
    if (pattern.size() != 6)
        return false;
    for (const auto& row : pattern)
    {
        if (row.size() != 6)
            return false;
        for (int code : row)
            if (code < 0 || code > 3)
                return false;
    }
    return true;
}

bool argumentsUsable(const BFImageBuffer* source, const BFImageBuffer* output)
{
    if (!source || !output || !source->data || !output->data)
        return false;
    if (source->bytesPerSample != 2 || source->organization.totalChannels != 1)
        return false;
    if (output->bytesPerSample != 2 || output->IsPlanar() || output->organization.totalChannels < 3)
        return false;
    return !output->area.IsEmpty() && output->area.EnclosedBy(source->area);
}

// Releases the work image on every way out, exceptions included.
struct WorkImageGuard
{
    XTransWorkImage& work;
    ~WorkImageGuard() { releaseXTransWorkImage(work); }
};

}  // namespace

bool AHDXTransFastFloat(BFImageBuffer* source,
                        BFImageBuffer* output,
                        const std::vector<std::vector<int>>& pattern,
                        AbortTester& abort)
{
    if (!isSixBySixPattern(pattern) || !argumentsUsable(source, output))
        return false;
    abort.ThrowIfAbortRequested();

    const IntRect area = DemosaicToneTables::workArea(output->area, source->area, pattern);
    // Every call would build the same tables; the process-wide set has the
    // values exactly.
    const DemosaicToneTables* tables = nullptr;
    std::vector<float> values;
    try
    {
        tables = &DemosaicToneTables::shared();
        // The casts come before the product, so a large area is multiplied in size_t and not in
        // int.
        values.assign(size_t(area.Width()) * size_t(area.Height()), 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    abort.ThrowIfAbortRequested();

    // The linear raw scale: in the tone curve's domain its flat top magnifies
    // the interpolation's errors near white.
    if (!lookupAreaToFloat(*source, area, values.data(), tables->linearForward, DemosaicToneTables::kSize))
        return false;
    abort.ThrowIfAbortRequested();

    XTransWorkImage work;
    // Set up before the work image is prepared, so a failed preparation is released too; declared
    // after work, it is destroyed first, while work still exists.
    WorkImageGuard guard{work};
    prepareXTransWorkImage(work, values, area, pattern);
    // Swapping with an empty vector gives the floats' memory back before the interpolation;
    // clear() would keep the capacity.
    std::vector<float>().swap(values);
    if (work.failed)
        return false;
    if (!xtransInterpolate(work, abort, 1))
        return false;
    if (!writeXTransOutput(work, *output))
        return false;
    abort.ThrowIfAbortRequested();
    return true;
}
