/*
 * Fits the template curve outline to a radius and stretch, and derives the edge and ring numbers
 * from the result.
 */
#include "KernelShapeDescriptorUsingQuadraticBezierCurve.h"


void KernelShapeDescriptorUsingQuadraticBezierCurve::Configure(float radius, float stretchAmount, float stretchAngle,
                                                               float aspect, float softness, float ringPosition,
                                                               float hollowness_)
{
    float sx = 1.0f;
    float sy = 1.0f;
    StretchFactors(stretchAmount, aspect, sx, sy);
    // Scaling changes the outline in place, so each call starts from the template.
    outline = templateOutline;
    outline.ScaleAlongAxis(double(sx) * double(radius), double(sy) * double(radius), double(stretchAngle));
    bool inside = false;
    // Passes the same 3 as Profile does, so that the centre depth and the samples are measured
    // alike.
    const float centreDepth = float(outline.SignedDistance(Vector2<double>(0.0, 0.0), 3, inside));
    OutlineProfileNumbers(radius, softness, ringPosition, centreDepth, edgeSoftness, ringDepth);
    hollowness = hollowness_;
}
