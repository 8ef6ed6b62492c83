#pragma once

#include "IntRect.h"
#include "Vector2.h"

#include <memory>
#include <vector>

class AbortTester;
class BFImageBuffer;
class BokehKernelSettings;
class ProgressUpdateSink;
template <typename T>
class SingleChannelImage;

// The pixel work of one blur tile of the bokeh blur, on float planes in
// linear light: the convolutions with the aperture kernel whose radius
// follows the depth map (1 sharp, 0 blurred by the full radius), the
// normalised convolution that keeps sharp pixels out of the blur, the
// highlight boost and the smooth blending at a selection's edge. All
// convolutions go through Fourier transforms over areas that depend only on
// the planes and the kernel, so a pixel's result does not depend on how the
// image was cut into tasks.
using BlurPlane = SingleChannelImage<float>;
using BlurPlaneList = std::vector<std::shared_ptr<BlurPlane>>;

namespace BokehConvolution {

// A plane over each area, one per list entry.
BlurPlaneList makePlanes(int count, IntRect const& area);

// Fills planes from buffer at each plane pixel mirrored into the buffer's
// area, in linear light: max(v, 0)^gamma; with alpha (the last plane) the
// colour planes are premultiplied by it.
void fillPlanes(BFImageBuffer const& buffer, bool hasAlpha, BlurPlaneList const& planes, float gamma);

// The size of the kernel's support at full stretch, rotated by angle.
Vector2<int> kernelExtent(BokehKernelSettings const& kernel, float angle);

// One kernel per blur level without stretch; each pixel gets the blur of
// the two levels that bracket its depth value, interpolated linearly.
void layered(BlurPlaneList const& in, BlurPlaneList const& out, BokehKernelSettings& kernel,
             BlurPlane const& depth, AbortTester* abort, ProgressUpdateSink* progress);

// One kernel per blur level and stretch-direction sector around centre,
// turned by twist: the depth tents and the direction tents of each pixel
// add up to one. Output values are held to [0, 1].
void sectors(BlurPlaneList const& in, BlurPlaneList const& out, BokehKernelSettings& kernel,
             BlurPlane const& depth, Vector2<float> centre, float twist, AbortTester* abort,
             ProgressUpdateSink* progress);

// 1 for depth values up to 0.9, falling to 0 at 1; outside the map the
// nearest border value.
void fillWeight(BlurPlane& weight, BlurPlane const& depth);

// True when every sample of plane over area is 0.
bool isZero(BlurPlane const& plane, IntRect const& area);

// Blurs the planes weighted by fillWeight and divides by the blurred
// weight, so sharp pixels do not spread into the blur. The input planes
// are left multiplied by the weight.
void normalised(BlurPlaneList const& in, BlurPlaneList const& out, BokehKernelSettings& kernel,
                BlurPlane const& depth, BlurPlane& weight, float twist, Vector2<float> centre, AbortTester* abort,
                ProgressUpdateSink* progress);

// out = in + (out - in) x weight.
void mix(BlurPlaneList const& in, BlurPlaneList const& out, BlurPlane const& weight);

// Raises bright colours of blurred pixels: v + (v x gain - v) x |1 - f| x p,
// p a smooth band from threshold - width / 2 to threshold + width / 2 of the
// luminance.
void highlightBoost(BlurPlaneList const& colourPlanes, BlurPlane const& depth, float threshold, float width,
                    float gain);

// Blends the planes with their Gaussian blur of sigma near the edge of
// mask (where its blur by sigma / 2 is between 0 and 1), in gamma-encoded
// values.
void smoothBlending(BlurPlaneList const& planes, BlurPlane const& mask, ProgressUpdateSink* progress,
                    AbortTester* abort, float sigma, float gamma);

} // namespace BokehConvolution
