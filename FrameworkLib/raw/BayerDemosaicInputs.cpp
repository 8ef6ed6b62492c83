/*
 * Gathers the argument checks for a Bayer demosaic in one predicate that reads no samples.
 */
#include "BayerDemosaicInputs.h"

#include "BFImageBuffer.h"

bool bayerDemosaicInputsUsable(const BFImageBuffer* source,
                               const BFImageBuffer* output,
                               const std::vector<std::vector<int>>& pattern)
{
    if (!source || !output || !source->data || !output->data)
        return false;
    // The row count is tested first, so pattern[0] and pattern[1] exist by the time their sizes
    // are read.
    if (pattern.size() != 2 || pattern[0].size() != 2 || pattern[1].size() != 2)
        return false;
    if (source->bytesPerSample != 2 || source->organization.totalChannels != 1 || source->pixelStep != 1)
        return false;
    if (output->bytesPerSample != 2 || output->IsPlanar() || output->pixelStep < 3)
        return false;
    return !output->area.IsEmpty() && output->area.EnclosedBy(source->area);
}
