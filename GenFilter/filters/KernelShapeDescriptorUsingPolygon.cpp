/*
 * Fits the template polygon to a radius and stretch, then derives the profile numbers from the
 * fitted outline.
 */
#include "KernelShapeDescriptorUsingPolygon.h"


void KernelShapeDescriptorUsingPolygon::Configure(float radius, float stretchAmount, float stretchAngle, float aspect,
                                                  float softness, float ringPosition, float hollowness_)
{
    float sx = 1.0f;
    float sy = 1.0f;
    StretchFactors(stretchAmount, aspect, sx, sy);
    // ScaleAlongAxis changes the polygon in place, so it must start from a fresh copy.
    polygon = templatePolygon;
    polygon.ScaleAlongAxis(sx * radius, sy * radius, stretchAngle);
    bool inside = false;
    // Measured after scaling, so the depth is in pixels.
    const float centreDepth = polygon.SignedDistance(Vector2<float>(0.0f, 0.0f), inside);
    OutlineProfileNumbers(radius, softness, ringPosition, centreDepth, edgeSoftness, ringDepth);
    hollowness = hollowness_;
}
