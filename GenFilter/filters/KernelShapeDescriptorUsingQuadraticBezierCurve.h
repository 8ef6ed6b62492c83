#pragma once

#include "KernelShapeDescriptor.h"
#include "QuadraticBezierConnectedCurveList.h"

// An aperture outlined by quadratic curves (bowed or pinched blades, the
// heart): full value inside, falling to 0 over the edge softness on both
// sides of the outline, lowered by the hollowness deeper inside than the
// ring depth.
class KernelShapeDescriptorUsingQuadraticBezierCurve : public KernelShapeDescriptor
{
public:
    explicit KernelShapeDescriptorUsingQuadraticBezierCurve(QuadraticBezierConnectedCurveList const& outline_)
        : KernelShapeDescriptor(CurveShape), templateOutline(outline_)
    {
    }

    void Configure(float radius, float stretchAmount, float stretchAngle, float aspect, float softness,
                   float ringPosition, float hollowness_) override;

    float Profile(float x, float y) const
    {
        bool inside = false;
        const float l = float(outline.SignedDistance(Vector2<double>(x, y), 3, inside));
        return OutlineProfile(l, edgeSoftness, ringDepth, hollowness);
    }

    QuadraticBezierConnectedCurveList templateOutline;
    QuadraticBezierConnectedCurveList outline;
    float edgeSoftness = 0.0f;
    float ringDepth = 1.0f;
    float hollowness = 0.0f;
};
