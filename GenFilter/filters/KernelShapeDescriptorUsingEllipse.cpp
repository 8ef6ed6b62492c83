/*
 * Works out once per configuration what Profile needs for every sample: the rotation, the inverse
 * stretch and the radii at which its two transitions start and end.
 */
#include "KernelShapeDescriptorUsingEllipse.h"

void KernelShapeDescriptorUsingEllipse::Configure(float radius, float stretchAmount, float stretchAngle, float aspect,
                                                  float softness, float ringPosition, float hollowness_)
{
    float sx = 1.0f;
    float sy = 1.0f;
    StretchFactors(stretchAmount, aspect, sx, sy);
    inverseStretchX = 1.0f / sx;
    inverseStretchY = 1.0f / sy;
    sinAngle = std::sin(stretchAngle);
    cosAngle = std::cos(stretchAngle);
    // The 1e-7 terms keep the ends of a transition apart at softness 0.
    outerStart = radius * (1.0f - softness - 1e-7f);
    // Radius 10 and softness 0.2 give an edge falling from about 8 to 12.
    outerEnd = radius * (1.0f + softness + 1e-7f);
    // Radius 10, softness 0.1 and ring position 0.5 give a centre transition from about 2.7 to
    // 4.5.
    innerStart = (radius - 1.0f) * (ringPosition - 2.0f * softness - 1e-7f);
    innerEnd = (radius - 1.0f) * ringPosition;
    hollowness = hollowness_;
}
