#pragma once

#include <cstdint>
#include <memory>

// The tags by which the kernel renderers tell the aperture shapes apart.
enum KernelShapeType : uint32_t
{
    EllipseShape = 1,
    CurveShape = 2,
    PolygonShape = 3,
};

// The aperture shape of the bokeh blur: a unit-size outline (none for the
// disc) that Configure fits to one blur radius, stretch and edge profile.
// Shape coordinates are pixels from the kernel centre, x to the right and y
// up. The renderers evaluate the profile of the subclass named by type.
//
// Configure changes the descriptor: one descriptor is configured and
// evaluated by one thread at a time.
class KernelShapeDescriptor
{
public:
    explicit KernelShapeDescriptor(uint32_t type_) : type(type_) {}
    virtual ~KernelShapeDescriptor();

    // Starts again from the template every time, so stretches never add up.
    // radius in pixels; stretchAmount the share (0..1) of the aspect stretch
    // applied along stretchAngle (radians); softness the edge fall-off and
    // ringPosition the end of the darkened centre, both relative to the
    // size; hollowness how far the centre is darkened.
    virtual void Configure(float radius, float stretchAmount, float stretchAngle, float aspect, float softness,
                           float ringPosition, float hollowness) = 0;

    // The stretch factors of an aspect d with a share p of it applied: along
    // the stretch angle when d >= 1, across it otherwise (and for a d that is
    // not a number).
    static void StretchFactors(float stretchAmount, float aspect, float& sx, float& sy);
    // 0 when a > t, else 1 when t > b, else the smooth step of (t - a) / (b - a).
    static float SmoothStep(float a, float b, float t)
    {
        if (a > t)
            return 0.0f;
        if (t > b)
            return 1.0f;
        const float u = (t - a) / (b - a);
        return u * u * (3.0f - 2.0f * u);
    }

    // The profile of an outline at signed distance l (positive inside): 1
    // inside, falling to 0 over +-edgeSoftness around the outline, lowered
    // by hollowness deeper inside than ringDepth.
    static float OutlineProfile(float l, float edgeSoftness, float ringDepth, float hollowness)
    {
        return SmoothStep(-edgeSoftness, edgeSoftness, l)
               - hollowness * SmoothStep(ringDepth, ringDepth + 2.0f * edgeSoftness, l);
    }
    // The edge softness and ring depth of an outline of radius pixels whose
    // centre lies centreDepth inside it.
    static void OutlineProfileNumbers(float radius, float softness, float ringPosition, float centreDepth,
                                      float& edgeSoftness, float& ringDepth);

    uint32_t type = 0;
};

using KernelShapeDescriptorPtr = std::shared_ptr<KernelShapeDescriptor>;
