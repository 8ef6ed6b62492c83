#pragma once

#include <QPen>
#include <QVariant>
#include <QVector>

#include "CropHandle.h"
#include "InPreviewParameterControl.h"
#include "Vector2.h"

namespace amplon {

// The crop area over the preview image: dragged inside it moves, by a
// corner or an edge it resizes keeping the proportions it had at the press,
// a double click toggles a rule-of-thirds grid. Outside it the image is
// shaded. Its scene is the whole image at preview size; it reports the four
// crop edges ("Sscl", "Ssct", "Sscr", "Sscb", fractions) when a drag ends.
// Its widget part is never shown: it lives and draws as the scene's item.
class InPreviewCropRectangle : public InPreviewParameterControl
{
    Q_OBJECT

public:
    using QGraphicsItem::isVisible;
    using QGraphicsItem::setCursor;
    using QGraphicsItem::setToolTip;
    using QGraphicsItem::setVisible;
    using QGraphicsItem::update;

    struct Fractions
    {
        double left = 0.0;
        double top = 0.0;
        double width = 1.0;
        double height = 1.0;
    };

    InPreviewCropRectangle();

    QVector<int> GetParameterKeys() const override { return keys; }
    Fractions cropRect() const { return crop; }
    void setCropRect(Fractions const& r) { crop = r; update(); }
    int gridMode() const { return grid; }
    // The image's rectangle at preview size; the item lies over it.
    void setImageArea(QRectF const& area);
    CropHandle HitTest(QPointF const& point) const;
    // Places the largest rectangle of the output's proportions around centre
    // (fractions) for an image of imageSize; a width or height below 1 does
    // nothing. Reports the four edges.
    void FitCropToOutputSize(int width, int height, Vector2<int> const& imageSize, Vector2<double> const& centre);

    // While Space lends the view its hand the crop lets presses and hovers
    // through, so that a drag pans the preview.
    void setHandLent(bool lent) { handLent = lent; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

signals:
    void AddUndoStep();
    void CropRectangleSizeChanged();

public slots:
    void SetValueWithKey(int key, QVariant value) override;

protected:
    // The item's handlers below leave the widget's of the same names in reach.
    using QWidget::mousePressEvent;
    using QWidget::mouseMoveEvent;
    using QWidget::mouseReleaseEvent;
    using QWidget::mouseDoubleClickEvent;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    // Screen pixels per scene unit, at least 1e-4.
    float zoom() const;
    QRectF sceneArea() const;
    void UpdateCursor(CropHandle handle);
    void emitEdges(std::initializer_list<int> edgeKeys);

    QVector<int> keys;
    QRectF imageArea;
    Fractions crop;
    QPen outlinePen;
    QPen framePen;
    QPen frameHoverPen;
    QPen gridLightPen;
    QPen gridShadowPen;
    QPen handlePen;
    QPen handleHoverPen;
    int grid = 1;
    bool dragging = false;
    bool handLent = false;
    QPointF pressPos;
    Fractions pressRect;
    CropHandle hoveredHandle = CropHandle::None;
    CropHandle pressedHandle = CropHandle::None;
};

} // namespace amplon
