/*
 * Stores the blur parameters and drops the levels whenever they are replaced or a new focus map is
 * measured.
 */
#include "BokehKernelSettings.h"

#include "BlurLevels.h"

void BokehKernelSettings::SetShape(KernelShapeDescriptorPtr const& shape_, float softness_, float ringPosition_,
                                   float hollowness_, float radius_, float aspect_)
{
    levels.clear();
    shape = shape_;
    softness = softness_;
    ringPosition = ringPosition_;
    hollowness = hollowness_;
    radius = radius_;
    aspect = aspect_;
}

void BokehKernelSettings::ComputeLevels(SingleChannelImage<float> const& focusMap, float multiplier)
{
    // Nothing from an earlier map may remain when ComputeBlurLevels receives this object.
    levels.clear();
    ComputeBlurLevels(focusMap, *this, radius, multiplier);
}
