#pragma once

#include "BlurLevel.h"
#include "KernelShapeDescriptor.h"

#include <vector>

template <typename T>
class SingleChannelImage;

// What the bokeh blur needs to draw its kernels: the aperture shape, the
// blur radius at focus 0, the edge and centre profile, the stretch aspect,
// and the blur levels chosen from the focus map. The shape is configured
// while kernels are drawn: one settings object serves one thread.
class BokehKernelSettings
{
public:
    void ClearLevels() { levels.clear(); }
    // Takes the shape and the numbers; the levels are emptied, to be
    // computed again for the new radius.
    void SetShape(KernelShapeDescriptorPtr const& shape_, float softness_, float ringPosition_, float hollowness_,
                  float radius_, float aspect_);
    // The levels of focusMap with multiplier bins per pixel of radius.
    void ComputeLevels(SingleChannelImage<float> const& focusMap, float multiplier);

    std::vector<BlurLevel> levels;
    KernelShapeDescriptorPtr shape;
    float radius = 0.0f;
    float softness = 0.0f;
    float ringPosition = 0.0f;
    float hollowness = 0.0f;
    float aspect = 1.0f;
};
