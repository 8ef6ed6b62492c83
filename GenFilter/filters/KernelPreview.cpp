/*
 * Draws a kernel shape by sampling its profile once per pixel, with the origin at pixel (w / 2, h
 * / 2). RenderKernelPreview fits the shape to a radius and then chooses the drawing function by
 * the type tag. The three Preview functions draw the shape as it stands, so whoever calls them
 * directly must have configured it.
 */
#include "KernelPreview.h"

#include "BokehKernelSettings.h"
#include "KernelShapeDescriptorUsingEllipse.h"
#include "KernelShapeDescriptorUsingPolygon.h"
#include "KernelShapeDescriptorUsingQuadraticBezierCurve.h"
#include "SingleChannelImage.h"

#include <algorithm>

namespace {

// Profile is not a virtual method of the base class, so each caller passes its concrete shape's
// version as a lambda.
template <typename Profile>
void draw(SingleChannelImage<float>& image, Profile const& profile)
{
    const int w = image.Width();
    const int h = image.Height();
    if (w < 1 || h < 1)
        return;
    for (int r = 0; r < h; ++r) {
        float* row = image.SampleAt(image.area.left, image.area.top + r);
        for (int c = 0; c < w; ++c)
            row[int64_t(c) * image.pixelStep] = 0.0f;
    }
    for (int r = 0; r < h; ++r) {
        float* row = image.SampleAt(image.area.left, image.area.top + r);
        // Rows run downwards and y upwards: with h = 5, row 0 gives 2.0001 and row 4 gives
        // -1.9999. The 1e-4 shifts keep samples off the exact centre and axes.
        const float y = float(h / 2) + 1e-4f - float(r);
        for (int c = 0; c < w; ++c)
            row[int64_t(c) * image.pixelStep] = profile(float(c - w / 2) - 1e-4f, y);
    }
}

} // namespace

void PreviewEllipseKernel(KernelShapeDescriptorUsingEllipse const& shape, SingleChannelImage<float>& image)
{
    draw(image, [&](float x, float y) { return shape.Profile(x, y); });
}

void PreviewCurveKernel(KernelShapeDescriptorUsingQuadraticBezierCurve const& shape, SingleChannelImage<float>& image)
{
    draw(image, [&](float x, float y) { return shape.Profile(x, y); });
}

void PreviewPolygonKernel(KernelShapeDescriptorUsingPolygon const& shape, SingleChannelImage<float>& image)
{
    draw(image, [&](float x, float y) { return shape.Profile(x, y); });
}

void RenderKernelPreview(BokehKernelSettings& settings, SingleChannelImage<float>& image, float v, float stretchAmount,
                         float stretchAngle)
{
    KernelShapeDescriptor* shape = settings.shape.get();
    if (!shape)
        return;
    // v is the share taken off the radius: 0.25 turns 40 into 30.
    const float radius = (1.0f - v) * settings.radius;
    // This changes the descriptor that the settings hold, so it keeps the preview's size until it
    // is configured again.
    shape->Configure(radius, stretchAmount, stretchAngle, settings.aspect, std::max(settings.softness, 0.025f),
                     settings.ringPosition, settings.hollowness);
    // The casts are unchecked and rely on the tag that each subclass constructor sets.
    switch (shape->type) {
    case EllipseShape:
        PreviewEllipseKernel(static_cast<KernelShapeDescriptorUsingEllipse&>(*shape), image);
        break;
    case CurveShape:
        PreviewCurveKernel(static_cast<KernelShapeDescriptorUsingQuadraticBezierCurve&>(*shape), image);
        break;
    case PolygonShape:
        PreviewPolygonKernel(static_cast<KernelShapeDescriptorUsingPolygon&>(*shape), image);
        break;
    default:
        break;
    }
}
