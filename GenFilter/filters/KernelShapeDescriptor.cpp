/*
 * Turns the shape settings into the numbers that the subclasses' Configure methods need: stretch
 * factors, edge width and ring depth.
 */
#include "KernelShapeDescriptor.h"

#include <algorithm>
#include <cmath>

KernelShapeDescriptor::~KernelShapeDescriptor() = default;

void KernelShapeDescriptor::StretchFactors(float stretchAmount, float aspect, float& sx, float& sy)
{
    // With half the stretch applied, aspect 2 gives sx = 1.5 and aspect 0.5 gives sy = 1.5.
    if (aspect >= 1.0f) {
        sx = 1.0f + stretchAmount * (aspect - 1.0f);
        sy = 1.0f;
    } else {
        sx = 1.0f;
        sy = 1.0f + stretchAmount * (1.0f / aspect - 1.0f);
    }
}

void KernelShapeDescriptor::OutlineProfileNumbers(float radius, float softness, float ringPosition, float centreDepth,
                                                  float& edgeSoftness, float& ringDepth)
{
    // The floor keeps both ends of the edge transition apart at softness 0, where SmoothStep could
    // otherwise divide 0 by 0.
    edgeSoftness = std::max(1e-7f, softness) * radius;
    ringDepth = std::max(1.0f, std::max(softness, 1.0f - ringPosition) * std::fabs(centreDepth));
}
