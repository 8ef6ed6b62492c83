#pragma once

#include "CropRotateValue.h"
#include "CroppedAndRotatedEdges.h"
#include "Line2.h"

#include <QVector>

// The drag zones of the crop-and-rotate overlay.
enum class CropDragZone {
    Move,
    TopEdge,
    LeftEdge,
    RightEdge,
    BottomEdge,
    TopLeft,
    BottomRight,
    TopRight,
    BottomLeft,
    Rotate
};

// A ray of a locked-ratio limit: from a towards b, parameters 0 .. |b - a|.
struct EdgeSegment
{
    EdgeSegment(const Vector2<float>& a, const Vector2<float>& b);
    Line2<float> line;
    float start = 0;
    float end = 0;
};

// The limits of a crop-and-rotate drag, taken at the press from the frame's
// edges (image pixels, y up, the image from (0, 0) to (W, -H)): either a box
// for the doubled pointer displacement or up to five half-planes it is
// projected into. They keep the frame inside the turned image and at least
// 30 device pixels wide and high.
class CropDragLimits
{
public:
    // ratio: the locked width / height, or 0 for a free ratio; scale: the
    // preview's scale (image pixels to device pixels).
    static CropDragLimits compute(CropDragZone zone, const CroppedAndRotatedEdges& edges, float angle, int W, int H,
                                  float scale, float ratio);
    // The first place a ray meets an image edge (left, top, right, bottom),
    // beyond 1 % of its length: the ray's index, or -1.
    static int firstImageEdgeHit(const QVector<EdgeSegment>& rays, int W, int H, Vector2<float>& hit,
                                 float& fraction);
    // Projects q into the half-planes. Gives up after 16 passes (the planes
    // may have no common point) and returns the last displacement.
    Vector2<float> clipToConstraints(Vector2<float> q, int* passes = nullptr) const;
    // The crop for a pointer displacement delta (image pixels, screen axes)
    // from the press, where start was the crop value.
    CropRotateValue step(CropDragZone zone, const CroppedAndRotatedEdges& edges, const CropRotateValue& start,
                         const Vector2<float>& delta, int W, int H, bool locked) const;
    static void scaleCropAbout(CropRotateValue& value, float f, const Vector2<float>& anchor,
                               const CroppedAndRotatedEdges& edges, int W, int H);

    float minDx = -100000;
    float minDy = -100000;
    float maxDx = 100000;
    float maxDy = 1000000;
    Line2<float> lines[5];
    bool linesValid = false;
    bool fifthValid = false;
};
