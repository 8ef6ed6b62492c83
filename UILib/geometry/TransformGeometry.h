#pragma once

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>

class TransformParameters;
class Transformer;

// What the hit test of the transform overlay needs to know, in control
// coordinates (the displayed image's rectangle starts at (0, 0)).
struct ZoneContext
{
    bool panning = false;
    bool levelArmed = false;
    bool drawCropArmed = false;
    bool quadEditing = false;
    bool cropEnabled = true;
    QRectF imageRect;
    QRectF cropFrame;
    // The perspective quad mapped into imageRect, closed (5 points).
    QPolygonF quad;
};

// The held 45 degree stop of a rotation drag: dragging across +-45 sticks
// there for 5 degrees before the rotation follows the pointer again.
struct RotationHold
{
    bool held = false;
    double value = 0;
    double limit = 0;

    // The rotation to set for the pointer's rotation r, given the rotation
    // before this move.
    double follow(double r, double before);
    void clear() { *this = RotationHold(); }
};

// The plane geometry of the crop-and-transform overlay. Positions are in
// control coordinates unless named otherwise; sizes of 11, 22 and 23 are
// control units, the same at every zoom.
class TransformGeometry
{
public:
    // Equal to about twelve significant digits; against 0 absolutely.
    static bool fuzzyEqual(double a, double b);
    static bool fuzzyEqual(const QPointF& a, const QPointF& b);
    // Rounded to the nearest integer, halves away from zero.
    static int rnd(double v);

    // Distance from p to the segment's line; foot is the nearest point of the
    // line, within tells whether it lies on the segment.
    static double distanceToSegment(const QPointF& p, const QLineF& segment, QPointF* foot = nullptr,
                                    bool* within = nullptr);

    // The zone under point (see TransformZone).
    static int zoneAt(const ZoneContext& context, const QPointF& point);

    // The crop of params placed on rect: rect grown by the adjusted size's
    // difference from the image and moved by -offset x rect.size / 2.
    static QRectF cropRectOn(const TransformParameters& params, int orientation, const QSize& imageSize,
                             const QRectF& rect);

    // The nearest point of polygon when point lies outside it (odd-even).
    static void clampToPolygon(const QPolygonF& polygon, QPointF& point);
    // Keeps a dragged quad corner k (quad: 4 normalized corners) between the
    // image's own corner and the line through its two neighbours, so the
    // quadrilateral never folds over.
    static void clampQuadCorner(const QPolygonF& quad, int k, const QRectF& imageRect, QPointF& point);

    // A crop move with the constraint on: offset becomes the nearest offset
    // whose crop lies inside the transformed image (display: the uncropped
    // transform). False when no crop centre is valid even with the outline
    // grown by 9 pixels.
    static bool constrainCropOffset(const TransformParameters& display, const TransformParameters& current,
                                    const Transformer& transformer, int orientation, const QSize& imageSize,
                                    QPointF& offset);

    // The rectangle a draw-crop drag from press to current spans on rect:
    // with an aspect ratio (sides of 0: the image's own) its corner follows
    // the nearest diagonal of that ratio in either orientation; it is kept
    // within rect's size with the press corner in place. A negative side
    // means no ratio.
    static QRectF drawnCropRect(const QPointF& press, const QPointF& current, const QSize& aspect,
                                const QSize& imageSize, const QRectF& rect);

    // The angle a level line drawn at lineAngle (Qt degrees) corrects by.
    static double levelCorrection(double lineAngle);

    // A crop of the area of current with the proportions of ratio (turned to
    // current's landscape or portrait form), scaled to fit bound. The area is
    // taken in 64 bits: 3000 x 2000 x 1920 overflows 32.
    static QSize sizeForRatio(const QSize& current, QSize ratio, const QSize& bound);
};
