/*
 * Draws blur kernels into float images and derives the numbers that size them. Control runs from
 * RenderBokehKernel, which configures the settings' shape and picks a Rasterize function by its
 * type tag, into the shared rasterize template, which fixes the support, samples the shape's
 * profile and normalises the result. The shape carries state between these steps, so configuring
 * must come before drawing and both must use the same radius, stretch and softness.
 */
#include "BokehKernelImage.h"

#include "BokehKernelSettings.h"
#include "IntRect.h"
#include "KernelShapeDescriptorUsingEllipse.h"
#include "KernelShapeDescriptorUsingPolygon.h"
#include "KernelShapeDescriptorUsingQuadraticBezierCurve.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>

namespace {

// Walks row by row from the left edge with pixelStep, so only this image's own samples are
// written, not what lies between them.
void fillZero(SingleChannelImage<float>& image)
{
    for (int y = image.area.top; y < image.area.bottom; ++y) {
        float* row = image.SampleAt(image.area.left, y);
        for (int x = 0; x < image.Width(); ++x)
            row[int64_t(x) * image.pixelStep] = 0.0f;
    }
}

template <typename Profile>
void rasterize(SingleChannelImage<float>& image, float radius, float stretchAmount, float stretchAngle, float aspect,
               float softness, Profile const& profile)
{
    fillZero(image);
    const int iw = image.Width();
    const int ih = image.Height();
    // Must come before the layout below: for a width of 0, (0 - 1) / 2 truncates to 0, and the
    // centre sample would still be written to an image that has none.
    if (iw < 1 || ih < 1)
        return;
    int hx = 0;
    int hy = 0;
    KernelHalfExtents(radius, softness, stretchAmount, aspect, hx, hy);
    // The rectangle spans a single quadrant, 0 to hx by 0 to hy, so its width and height after the
    // rotation serve directly as half-extents.
    IntRect support(0, 0, hx, hy);
    support.RotateAndBound(double(stretchAngle), Vector2<int>(0, 0));
    // An image too small for the support keeps the two halves apart.
    const int w = std::min(support.Width(), (iw - 1) / 2);
    const int h = std::min(support.Height(), (ih - 1) / 2);

    // Negative dx and positive dy wrap to the far edge. In an 8 x 8 image (dx, dy) = (-1, 1) lands
    // in column 7, row 7, and w is at most 3, so column 4 stays 0.
    auto at = [&](int dx, int dy) -> float& {
        const int column = dx >= 0 ? dx : iw + dx;
        const int row = dy <= 0 ? -dy : ih - dy;
        return *image.SampleAt(image.area.left + column, image.area.top + row);
    };
    float sum = 0.0f;
    for (int dy = -h; dy <= h; ++dy)
        for (int dx = -w; dx <= w; ++dx) {
            // The small shift keeps the centre sample from being evaluated at exactly (0, 0).
            const float v = profile(float(dx) + 1e-4f, float(dy) + 1e-4f);
            at(dx, dy) = v;
            sum += v;
        }
    // A sum that is not a number fails this test as well and ends as the identity kernel.
    if (sum > 1e-7f) {
        const float scale = 1.0f / sum;
        for (int dy = -h; dy <= h; ++dy)
            for (int dx = -w; dx <= w; ++dx)
                at(dx, dy) *= scale;
    } else {
        // Cleared again because the loop above has already stored its values.
        fillZero(image);
        at(0, 0) = 1.0f;
    }
}

} // namespace

void KernelHalfExtents(float radius, float softness, float stretchAmount, float aspect, int& hx, int& hy)
{
    float sx = 1.0f;
    float sy = 1.0f;
    KernelShapeDescriptor::StretchFactors(stretchAmount, aspect, sx, sy);
    // Rounds to the nearest pixel, halves upward: radius 10 with softness 0.25 and a factor of 1
    // gives 12.5 and so 13.
    const float ex = std::floor((1.0f + softness) * radius * sx + 0.5f);
    const float ey = std::floor((1.0f + softness) * radius * sy + 0.5f);
    // Radii that are not numbers or absurdly large draw no larger support
    // than any image could hold.
    hx = ex >= 0.0f ? int(std::min(ex, 1.0e6f)) : 0;
    // The test comes before the cast because converting a NaN or an out-of-range float to int is
    // undefined.
    hy = ey >= 0.0f ? int(std::min(ey, 1.0e6f)) : 0;
}

// The shape is const here and must already be configured. The numbers passed along only size the
// support; the kernel values come from shape.Profile.
void RasterizeEllipseKernel(KernelShapeDescriptorUsingEllipse const& shape, SingleChannelImage<float>& image,
                            float radius, float stretchAmount, float stretchAngle, float aspect, float softness)
{
    rasterize(image, radius, stretchAmount, stretchAngle, aspect, softness,
              [&](float x, float y) { return shape.Profile(x, y); });
}

void RasterizeCurveKernel(KernelShapeDescriptorUsingQuadraticBezierCurve const& shape,
                          SingleChannelImage<float>& image, float radius, float stretchAmount, float stretchAngle,
                          float aspect, float softness)
{
    rasterize(image, radius, stretchAmount, stretchAngle, aspect, softness,
              [&](float x, float y) { return shape.Profile(x, y); });
}

void RasterizePolygonKernel(KernelShapeDescriptorUsingPolygon const& shape, SingleChannelImage<float>& image,
                            float radius, float stretchAmount, float stretchAngle, float aspect, float softness)
{
    rasterize(image, radius, stretchAmount, stretchAngle, aspect, softness,
              [&](float x, float y) { return shape.Profile(x, y); });
}

bool RenderBokehKernel(BokehKernelSettings& settings, SingleChannelImage<float>& image, float v, float stretchAmount,
                       float stretchAngle)
{
    const float radius = (1.0f - v) * settings.radius;
    KernelShapeDescriptor* shape = settings.shape.get();
    if (shape) {
        shape->Configure(radius, stretchAmount, stretchAngle, settings.aspect, settings.softness,
                         settings.ringPosition, settings.hollowness);
        // The tag must match the object's real class, since static_cast does not check it.
        switch (shape->type) {
        case EllipseShape:
            RasterizeEllipseKernel(static_cast<KernelShapeDescriptorUsingEllipse&>(*shape), image, radius,
                                   stretchAmount, stretchAngle, settings.aspect, settings.softness);
            break;
        case CurveShape:
            RasterizeCurveKernel(static_cast<KernelShapeDescriptorUsingQuadraticBezierCurve&>(*shape), image, radius,
                                 stretchAmount, stretchAngle, settings.aspect, settings.softness);
            break;
        case PolygonShape:
            RasterizePolygonKernel(static_cast<KernelShapeDescriptorUsingPolygon&>(*shape), image, radius,
                                   stretchAmount, stretchAngle, settings.aspect, settings.softness);
            break;
        // As with a null shape, the image is left untouched here, not even zeroed.
        default:
            break;
        }
    }
    // The kernel is drawn either way. With a radius of 10, v = 0.9 leaves about 1 pixel and gives
    // true, v = 0.96 leaves about 0.4 and gives false.
    return radius >= 0.5f;
}

float AspectFromStretch(float percent)
{
    return percent * 0.01f * 4.0f + 1.0f;
}

int StretchSectorCount(BokehKernelSettings const& settings)
{
    const float x = settings.aspect - 1.0f;
    // Written as a negation so that a NaN aspect also gives 0.
    if (!(x > 1e-7f))
        return 0;
    // Aspect 1.5 gives ceil(2.5) = 3, raised to 5; aspect 3 gives 10. The cap keeps the product
    // within int.
    return std::max(5, int(std::ceil(5.0f * std::min(x, 1.0e6f))));
}
