#pragma once

#include "FloatPolygon.h"
#include "QuadraticBezierConnectedCurveList.h"

// The unit-size outlines of the aperture shapes: blade vertices on the unit
// circle, the first at the rotation angle (radians), the sides straight for
// curvature 0, through the unit circle for 1 and pinched towards the centre
// below 0. Blade counts below 3 give three blades.

// 2n + 1 points, the first repeated at the end: vertex, side point, vertex...
void BuildBladePolygon(FloatPolygon& out, int bladeCount, float rotation, float curvature);
// One quadratic segment per blade, vertex to vertex.
void BuildBladeCurves(QuadraticBezierConnectedCurveList& out, int bladeCount, float rotation, float curvature);
// Eight segments, notch at the top, tip at the bottom, its farthest template
// point 0.9 from the centre.
void BuildHeartCurves(QuadraticBezierConnectedCurveList& out, float rotation);
QuadraticBezierCurve MakeQuadraticSegment(Vector2<double> const& start, Vector2<double> const& control,
                                          Vector2<double> const& end);
