/*
 * Builds the focus map of a blur as floats, looks values up in it and shows it as grey.
 * FillMaskPlane overwrites the plane from a mask, while PaintFocusRegions blends regions into
 * whatever the plane already holds, so the plane needs its starting values before any region is
 * painted. DepthAt and ShowDepthMap only read the map.
 */
#include "DepthMap.h"

#include "BFImageBuffer.h"
#include "BlurSample.h"
#include "MultipleRegions.h"
#include "PlanarRegion.h"
#include "RadialRegion.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Lengths are fractions of the image diagonal, the centre is an offset from the image's middle,
// and feather is a fraction of the radius.
struct EllipseRegion
{
    float opacity;
    bool inverted;
    double centreX, centreY;
    float radiusX, radiusY, angle, feather;
};

// In a 4000 x 3000 image at the origin the diagonal is 5000, so centreX 0.1 lands at x = 2500.
void paintEllipse(EllipseRegion const& region, SingleChannelImage<float>& plane, IntRect const& fullImage)
{
    const double w = double(fullImage.Width());
    const double h = double(fullImage.Height());
    const double d = std::sqrt(w * w + h * h);
    const float opacity = std::clamp(region.opacity, 0.0f, 1.0f);
    const float cx = float(region.centreX * d + w / 2.0 + fullImage.left);
    const float cy = float(region.centreY * d + h / 2.0 + fullImage.top);
    // The 0.001 keeps the reciprocal finite for a radius of zero.
    const float ax = 1.0f / (region.radiusX * float(d) + 0.001f);
    const float ay = 1.0f / (region.radiusY * float(d) + 0.001f);
    // The floor keeps outer above inner, so the division in the soft edge is never by zero.
    const float e = std::max(region.feather, 1e-7f);
    const float inner = 1.0f - e;
    const float outer = 1.0f + e;
    const float c = std::cos(region.angle);
    const float s = std::sin(region.angle);
    const float target = region.inverted ? 0.0f : 1.0f;
    for (int y = plane.area.top; y < plane.area.bottom; ++y) {
        float* row = plane.SampleAt(plane.area.left, y);
        const float dy = float(y) - cy;
        for (int i = 0; i < plane.Width(); ++i) {
            const float dx = float(plane.area.left + i) - cx;
            // Turns the offset into the ellipse's own axes and scales it by the radii, so r is 1
            // on the outline whatever the shape.
            const float u = (dx * c + dy * s) * ax;
            const float v = (dy * c - dx * s) * ay;
            const float r = std::sqrt(u * u + v * v);
            float step;
            if (r < inner) {
                step = 0.0f;
            } else if (r > outer) {
                step = 1.0f;
            } else {
                // With feather 0.5 and r 0.75, t is 0.25 and step about 0.16, leaving 84% of the
                // opacity; on the outline it is half.
                const float t = (r - inner) / (outer - inner);
                step = t * t * (3.0f - 2.0f * t);
            }
            const float weight = (1.0f - step) * opacity;
            float& value = row[int64_t(i) * plane.pixelStep];
            // Blending towards the target makes list order matter: an inverted region of weight
            // 0.5 takes 0.8 down to 0.4.
            value = value + (target - value) * weight;
        }
    }
}

} // namespace

void FillMaskPlane(SingleChannelImage<float>& out, BFImageBuffer const& mask, bool invert, float contrast)
{
    if (mask.bytesPerSample != 1 && mask.bytesPerSample != 2 && mask.bytesPerSample != 4)
        return;
    // Contrast 0.5 maps 0.25 to 0 and 0.75 to 1, keeping 0.5 in place; the floor avoids dividing
    // by zero at contrast 1.
    const float divisor = std::max(1e-4f, 1.0f - contrast);
    const IntRect inside = out.area.Intersection(mask.area);
    for (int y = out.area.top; y < out.area.bottom; ++y) {
        float* row = out.SampleAt(out.area.left, y);
        for (int i = 0; i < out.Width(); ++i) {
            const int x = out.area.left + i;
            const bool covered = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
            float v = covered ? blurSample(mask, Vector2<int>(x, y), 0) : 0.0f;
            v = std::clamp((v - contrast / 2.0f) / divisor, 0.0f, 1.0f);
            // std::clamp lets NaN through, so it is zeroed here, before the inversion, which then
            // turns it into 1.
            if (std::isnan(v))
                v = 0.0f;
            if (invert)
                v = 1.0f - v;
            row[int64_t(i) * out.pixelStep] = v;
        }
    }
}

void PaintFocusRegions(MultipleRegions const& regions, SingleChannelImage<float>& plane, IntRect const& fullImage)
{
    for (const SingleRegionPtr& region : regions.regions) {
        // The cast also yields null for an empty pointer, so such entries are skipped as well.
        const auto* radial = dynamic_cast<const RadialRegion*>(region.get());
        if (!radial)
            continue;
        const int kind = region->regionType();
        EllipseRegion e{region->opacity,       region->isErasing(), radial->center().x(), radial->center().y(),
                        radial->radiusX,        radial->radiusY,     radial->angle,        radial->feather};
        if (kind == Stroke::HalfPlanarKind) {
            // The half plane is the planar band moved off its line by one
            // unit, reaching one unit further, with a feather that keeps
            // its edge where the band's was.
            const float r = radial->radiusY;
            // One unit is a whole diagonal. A radiusY of 0.25 becomes 1.25 with feather 0.2, so
            // the fade starts on the original line and ends 0.5 beyond it; the region's own
            // feather is not used.
            e.centreX -= std::sin(radial->angle);
            e.centreY += std::cos(radial->angle);
            e.radiusY = r + 1.0f;
            e.feather = r / (r + 1.0f);
        } else if (kind != Stroke::RadialKind && kind != Stroke::PlanarKind) {
            continue;
        }
        paintEllipse(e, plane, fullImage);
    }
}

float DepthAt(SingleChannelImage<float> const& map, int x, int y)
{
    // Must come before the clamps, whose upper bound would fall below the lower one for an empty
    // map.
    if (map.area.IsEmpty())
        return 0.0f;
    x = std::clamp(x, map.area.left, map.area.right - 1);
    y = std::clamp(y, map.area.top, map.area.bottom - 1);
    return *map.SampleAt(x, y);
}

void ShowDepthMap(SingleChannelImage<float> const& map, BFImageBuffer& tile)
{
    const int bytes = tile.bytesPerSample;
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return;
    const IntRect area = tile.area.Intersection(map.area);
    const int colours = std::min(3, tile.organization.colorChannels);
    const int first = tile.organization.ColorStart();
    const bool alpha = tile.organization.hasAlpha;
    const int alphaIndex = tile.organization.AlphaIndex();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const float v = *map.SampleAt(x, y);
            const float clamped = std::clamp(v, 0.0f, 1.0f);
            // A negative opaque marks a colour sample, written from value; otherwise opaque itself
            // is stored, or 1.0 in float tiles. Colours truncate: 0.5 gives 127 in 8 bits and
            // 16384 in 16.
            auto put = [&](int channel, float value, int opaque) {
                void* p = tile(Vector2<int>(x, y), channel);
                if (bytes == 1)
                    *static_cast<uint8_t*>(p) = opaque >= 0 ? uint8_t(opaque) : uint8_t(int(value * 255.0f));
                else if (bytes == 2)
                    *static_cast<uint16_t*>(p) = opaque >= 0 ? uint16_t(opaque) : uint16_t(int(value * 32768.0f));
                else
                    *static_cast<float*>(p) = opaque >= 0 ? 1.0f : value;
            };
            // Float tiles get the unclamped depth, so values outside 0..1 stay visible to whoever
            // reads them.
            for (int c = 0; c < colours; ++c)
                put(first + c, bytes == 4 ? v : clamped, -1);
            if (alpha)
                put(alphaIndex, 1.0f, bytes == 1 ? 255 : 32768);
        }
}
