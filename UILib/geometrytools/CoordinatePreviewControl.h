#pragma once

#include "InPreviewParameterControl.h"

#include <QLineF>
#include <QRectF>

// The base of the controls over the preview that work relative to the
// displayed image. It sits as a child of the preview image item and ignores
// transformations: control coordinates have their origin at the image's
// top-left corner and one unit per view pixel. In a MainScene it covers the
// whole scene, so that its subclasses may draw and take the pointer
// anywhere over the view.
class CoordinatePreviewControl : public InPreviewParameterControl
{
    Q_OBJECT

public:
    CoordinatePreviewControl();

    QVector<int> GetParameterKeys() const override;

    QRectF boundingRect() const override;
    // Draws the diagnostic frame when asked; subclasses call it first.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // A scene position p is the control position p + sceneOriginOffset().
    QPointF sceneOriginOffset() const;
    // The displayed image: (0, 0, displayed width, displayed height).
    QRectF imageRect() const;
    // The distance from point to the line through segment and the foot of
    // the perpendicular (left as it is for a segment of no length); true when
    // the foot lies within the segment.
    bool distanceToSegment(const QLineF& segment, const QPointF& point, double& distance, QPointF& foot) const;

    bool showsCoordinateFrame() const { return showCoordinateFrame; }
    void setShowCoordinateFrame(bool show);

private:
    bool showCoordinateFrame = false;
};
