#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>

class TransformParameters;
class Transformer;

// The record of a crop handle drag of the transform overlay, taken at the
// press, from which every move recomputes the crop: a move's cost does not
// grow with the drag.
class CropDragState
{
public:
    // Fills the record for a handle zone (2..9); other zones leave it alone.
    void begin(const TransformParameters& params, const Transformer& transformer, int orientation,
               const QSize& imageSize, const QRectF& imageRect, const QRectF& previewCropRect, int zone);
    // Writes the crop offset and size for the pointer at current (pressed at
    // press) into params. symmetric resizes about the crop's centre.
    void resize(TransformParameters& params, const QPointF& press, const QPointF& current, bool symmetric) const;
    void reset();

    int orientation = 0;
    QSize imageSize{-1, -1};
    QRectF imageRect;
    QRectF previewCropRect;
    int zone = 0;
    QRectF pixelCropRect;
    QPolygonF outline;

private:
    QPointF constrainedDelta(const QPointF& delta, bool symmetric) const;
    QRectF rebuilt(const QPointF& corner, bool symmetric) const;
};
