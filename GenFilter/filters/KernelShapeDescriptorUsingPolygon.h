/*
 * Holds a template polygon and the copy fitted to the current radius; Configure must run before
 * Profile, which measures against the fitted copy only.
 */
#pragma once

#include "FloatPolygon.h"
#include "KernelShapeDescriptor.h"

// An aperture with straight-sided blades: the profile of the curve outline,
// on a polygon.
class KernelShapeDescriptorUsingPolygon : public KernelShapeDescriptor
{
public:
    // Copies the template; the fitted polygon stays default-constructed until Configure.
    explicit KernelShapeDescriptorUsingPolygon(FloatPolygon const& polygon_)
        : KernelShapeDescriptor(PolygonShape), templatePolygon(polygon_)
    {
    }

    void Configure(float radius, float stretchAmount, float stretchAngle, float aspect, float softness,
                   float ringPosition, float hollowness_) override;

    // The sign of l already tells the sides apart, so the inside flag goes unused.
    float Profile(float x, float y) const
    {
        bool inside = false;
        const float l = polygon.SignedDistance(Vector2<float>(x, y), inside);
        return OutlineProfile(l, edgeSoftness, ringDepth, hollowness);
    }

    // Configure reads this and never changes it.
    FloatPolygon templatePolygon;
    FloatPolygon polygon;
    float edgeSoftness = 0.0f;
    float ringDepth = 1.0f;
    float hollowness = 0.0f;
};
