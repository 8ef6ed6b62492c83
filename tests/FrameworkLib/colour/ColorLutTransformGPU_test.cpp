// Colour LUTs on a compute device against the processor kernels on the same
// buffers: the device does the same single-precision steps in the same order.
#include "ColorLutTransformGPU.h"

#include "BFImageBufferMetaType.h"
#include "ColorLutTransform.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fills each channel with a repeatable scatter of values from -0.1 to 1.1. The coordinates come
// from area, so a buffer that does not start at 0,0 works as well.
BFImageBufferPtr floatImage(const IntRect& area, bool alpha)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, alpha), area, 4);
    image->maxValue = 1;
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x, ++n)
            for (int c = 0; c < image->organization.totalChannels; ++c) {
                // Values a little outside 0..1, and one NaN.
                float v = -0.1f + 1.2f * float((n * 7919 + c * 104729) % 1000) / 999.0f;
                // Sixth pixel, second channel. A single NaN is enough to compare how the two sides
                // treat it.
                if (n == 5 && c == 1)
                    v = NAN;
                *TypedSample<float>(*image, x, y, c) = v;
            }
    return image;
}

// A table that is no affine map, so that the two interpolations differ.
void bend(ColorLutTransform& transform)
{
    // Steps by the number of components per entry. The table must already be filled, because the
    // new values are computed from the old ones.
    for (size_t i = 0; i + 2 < transform.table.size(); i += size_t(transform.components)) {
        // The three values are read before any is written, since each output mixes several of
        // them. An entry of (1, 0.25, 0.5) becomes (0.85, 0.5, 0.875).
        const float r = transform.table[i], g = transform.table[i + 1], b = transform.table[i + 2];
        transform.table[i] = r * r * 0.8f + 0.1f * b;
        transform.table[i + 1] = std::sqrt(g) * (0.5f + 0.5f * r);
        transform.table[i + 2] = 1.0f - b * g;
    }
}

// Gives the largest absolute difference over all channels, alpha included. It walks the area of a,
// so b has to cover that area too.
float difference(const BFImageBuffer& a, const BFImageBuffer& b)
{
    float worst = 0.0f;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < a.organization.totalChannels; ++c) {
                const float u = *TypedSample<float>(a, x, y, c);
                const float v = *TypedSample<float>(b, x, y, c);
                // NaN needs its own branch: std::max would drop a NaN difference and hide the
                // mismatch. NaN on both sides counts as equal, NaN on one side as infinitely
                // different.
                if (std::isnan(u) || std::isnan(v)) {
                    if (std::isnan(u) != std::isnan(v))
                        return INFINITY;
                    continue;
                }
                worst = std::max(worst, std::fabs(u - v));
            }
    return worst;
}

} // namespace

TEST(ColorLutTransformGPU, TheDeviceGivesTheProcessorsResults)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    // Interpolation 1 is tetrahedral and 0 trilinear. An output area smaller than the image checks
    // that pixels are matched by their coordinates and not by their position in the buffer.
    const struct {
        const char* what;
        int dimensions;
        unsigned size;
        int interpolation;
        float intensity;
        bool alpha;
        bool wideDomain;
        IntRect outputArea;
    } cases[] = {
        {"3-D tetrahedral", 3, 17, 1, 1.0f, true, false, IntRect(0, 0, 40, 30)},
        {"3-D trilinear", 3, 17, 0, 1.0f, true, false, IntRect(0, 0, 40, 30)},
        {"3-D blended, wide domain, no alpha", 3, 9, 1, 0.6f, false, true, IntRect(0, 0, 40, 30)},
        {"3-D into part of the image", 3, 33, 0, 1.0f, true, false, IntRect(5, 4, 31, 20)},
        {"1-D curves", 1, 256, 1, 0.75f, true, false, IntRect(0, 0, 40, 30)},
    };
    for (const auto& c : cases) {
        ColorLutTransform transform;
        ASSERT_TRUE(c.dimensions == 3 ? transform.makeIdentity3D(c.size) : transform.makeIdentity1D(c.size)) << c.what;
        // This has to follow the identity call, which creates the entries that are bent here.
        bend(transform);
        transform.setInterpolation(c.interpolation);
        transform.setIntensity(c.intensity);
        // The widened domain takes in all the inputs, -0.1 to 1.1, so none is held at an end. An
        // input of 0.5 then addresses (0.5 + 0.25) / 1.75, about 0.43 of the way through the
        // table.
        if (c.wideDomain)
            for (int k = 0; k < 3; ++k) {
                transform.domainMin[k] = -0.25f;
                transform.domainMax[k] = 1.5f;
            }
        const IntRect imageArea(0, 0, 40, 30);
        const BFImageBufferPtr input = floatImage(imageArea, c.alpha);
        BFImageBufferPtr onCPU = std::make_shared<BFImageBuffer>(input->organization, c.outputArea, 4);
        onCPU->maxValue = 1;
        transform.setKernel(c.dimensions == 3 ? ColorLutTransform::Generic : ColorLutTransform::PreviousReference);
        ASSERT_TRUE(transform.apply(*input, *onCPU)) << c.what;

        // The device gets a buffer of its own, so values left by the processor run cannot pass for
        // its results.
        BFImageBufferPtr onDevice = std::make_shared<BFImageBuffer>(input->organization, c.outputArea, 4);
        onDevice->maxValue = 1;
        ColorLutTransformGPU gpu;
        ASSERT_TRUE(gpu.apply(transform, input, onDevice, device)) << c.what;
        // This bound covers blending, alpha and the NaN pixel at once; a NaN on one side only
        // makes the difference infinite and fails here.
        EXPECT_LE(difference(*onCPU, *onDevice), 1e-6f) << c.what;
    }
}

// Each refusal changes one thing about the accepted pair: 2-byte samples, a single grey channel,
// an output one column wider than the input, or a transform with no table.
TEST(ColorLutTransformGPU, BuffersTheKernelCannotTakeAreDeclined)
{
    ColorLutTransform transform;
    ASSERT_TRUE(transform.makeIdentity3D(5));
    const IntRect area(0, 0, 8, 8);
    BFImageBuffer floats(PixelOrganization(ColorModelRGB, 3, false), area, 4);
    floats.maxValue = 1;
    BFImageBuffer shorts(PixelOrganization(ColorModelRGB, 3, false), area, 2);
    BFImageBuffer grey(PixelOrganization(ColorModelGray, 1, false), area, 4);
    BFImageBuffer larger(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 9, 8), 4);
    EXPECT_TRUE(ColorLutTransformGPU::accepts(transform, floats, floats));
    EXPECT_FALSE(ColorLutTransformGPU::accepts(transform, shorts, floats));
    EXPECT_FALSE(ColorLutTransformGPU::accepts(transform, grey, grey));
    EXPECT_FALSE(ColorLutTransformGPU::accepts(transform, floats, larger));
    ColorLutTransform empty;
    EXPECT_FALSE(ColorLutTransformGPU::accepts(empty, floats, floats));
}
