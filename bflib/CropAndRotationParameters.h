#pragma once

#include "CroppedAndRotatedEdges.h"
#include "IntRect.h"
#include "Vector2.h"

// A straightening crop inside a reference image: two opposite corners as
// fractions of the reference size and a turn in degrees (counter-clockwise on
// screen; exactly 0 is upright). Only the reference rectangle's width and
// height are used. Geometry is expressed in the crop plane: x to the right,
// y upward (the negated row), in pixels.
//
// Values often come from sidecars and presets, so the size queries that yield
// integers refuse non-finite or absurd values instead of converting them.
struct CropAndRotationParameters
{
    // Largest width or height getFinalRect reports; larger crops are refused.
    static constexpr int kMaxFinalSide = 1 << 20;
    // Corner fractions beyond this magnitude are refused: a crop may reach
    // past the reference, but not by more than a few reference sizes.
    static constexpr float kMaxCornerFraction = 16.0f;

    float angle = 0.0f;
    Vector2<float> topLeft{0.0f, 0.0f};
    Vector2<float> bottomRight{1.0f, 1.0f};

    // True when the angle is finite and the corner fractions are finite and
    // within +-kMaxCornerFraction. getFinalRect refuses anything else.
    bool IsWithinLimits() const;

    CroppedAndRotatedEdges getCroppedAndRotatedEdges(IntRect reference) const;

    // (0, 0, width, height) of the straightened crop in whole pixels, halves
    // rounding up; a side may round to 0 (a collapsed crop, itself empty).
    // (0, 0, 0, 0) when the values are not within limits or either side
    // exceeds kMaxFinalSide.
    IntRect getFinalRect(IntRect reference) const;

    // (width, height) in pixels, unrounded.
    Vector2<float> getWidthAndHeightinImageCoordinates(IntRect reference) const;

    // Midpoint of the diagonal in the crop plane; the angle is not used.
    Vector2<float> getCenter(IntRect reference) const;

    // Corners for a crop turned by 45 degrees inside a side x side square,
    // whose left side is size.y pixels long; the sign of angle picks the case.
    // The angle field is not changed. False (nothing changed) for side <= 0.
    bool inscribeRectangleInSquare(int side, Vector2<int> size, float angle);
};
