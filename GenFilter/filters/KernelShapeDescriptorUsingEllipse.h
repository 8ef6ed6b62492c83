#pragma once

#include "KernelShapeDescriptor.h"

#include <cmath>

// The circular or elliptical disc: full value out to the radius (times the
// stretch), falling to 0 over the softness around the edge, its centre
// lowered by the hollowness inside the ring position.
class KernelShapeDescriptorUsingEllipse : public KernelShapeDescriptor
{
public:
    KernelShapeDescriptorUsingEllipse() : KernelShapeDescriptor(EllipseShape) {}

    void Configure(float radius, float stretchAmount, float stretchAngle, float aspect, float softness,
                   float ringPosition, float hollowness_) override;

    float Profile(float x, float y) const
    {
        const float u = (x * cosAngle + y * sinAngle) * inverseStretchX;
        const float w = (y * cosAngle - x * sinAngle) * inverseStretchY;
        const float r = std::sqrt(u * u + w * w);
        return 1.0f - SmoothStep(outerStart, outerEnd, r) - (1.0f - SmoothStep(innerStart, innerEnd, r)) * hollowness;
    }

    float inverseStretchX = 1.0f;
    float inverseStretchY = 1.0f;
    float sinAngle = 0.0f;
    float cosAngle = 1.0f;
    float outerStart = 0.0f;
    float outerEnd = 0.0f;
    float innerStart = 0.0f;
    float innerEnd = 0.0f;
    float hollowness = 0.0f;
};
