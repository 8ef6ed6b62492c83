#pragma once

#include "CropDragState.h"
#include "TransformGeometry.h"
#include "TransformParameters.h"

#include <QGraphicsObject>
#include <QImage>
#include <QPointer>
#include <QTimer>

class TransformParameterControl;

// The crop-and-transform overlay on the preview. It lies over the displayed
// image (control coordinates: the image's top-left is (0, 0)), draws the
// image warped by the panel's transform, fades what the crop leaves out and
// shows the crop frame with its guides and handles, or the perspective quad.
// Drags change the panel's parameters, which the panel stores in the
// selected images. It only works inside the editing window's MainScene.
class TransformPreviewControl : public QGraphicsObject
{
    Q_OBJECT

public:
    TransformPreviewControl(TransformParameterControl* panel, bool cropEnabled);
    ~TransformPreviewControl() override;

    // False, and nothing shown, outside a MainScene.
    bool setToolActive(bool active);
    bool isToolActive() const { return toolActive; }
    // The displayed image in scene coordinates.
    void setImageRect(const QRectF& sceneRect);
    QRectF imageRect() const { return QRectF(QPointF(0, 0), shownRect.size()); }
    // The preview picture without the transform.
    void setImage(const QImage& image);
    const QImage& warpedImage() const { return warped; }
    // The warp shown is of the whole preview picture, not of the proxy: a
    // second after the last change it is computed in the background.
    bool isFullResolution() const { return fullResolution; }
    void transformParametersChanged();
    QRectF cropRect() const;
    int zoneAt(const QPointF& point) const;
    bool isQuadEditing() const { return quadEditing; }
    void setQuadEditing(bool editing);
    bool alignmentGuideActive() const { return alignmentGuide; }
    // The guide shown in the crop (a CompositionGuides::Guide); what shows
    // while adjusting: 0 nothing, 1 the alignment grid, 2 the guide; the
    // grid's cell size, 20..100 control units.
    void setCropRectangleGuide(int guide);
    void setAlignmentOption(int option);
    void setGridSize(int size);
    void setAlignmentGuideActive(bool active);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void slideInProgressChanged(bool slideInProgress);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QPolygonF quadInPreview() const;
    void notifyIfChanged(const TransformParameters& before);
    void constrainPanelParameters();
    void updateHoverCursor(const QPointF& point);
    void rewarp();
    void startFullWarp();
    // Space, Shift, Control and Alt held; true when the key was used up.
    bool heldKey(QKeyEvent* event, bool down);

    TransformParameterControl* panel;
    bool cropEnabled;
    bool toolActive = false;
    bool quadEditing = false;
    bool alignmentGuide = false;
    int cropGuide = 1;
    int alignmentOption = 1;
    int gridSize = 50;
    bool panning = false;
    bool doubleClickPending = false;
    QRectF shownRect;
    QImage source;
    QImage dragSource;
    QImage warped;
    bool warpedWhileSliding = false;
    QImage fullImage;
    bool fullResolution = false;
    QTimer* fullTimer = nullptr;
    int fullJob = 0;
    TransformParameters displayParameters;
    int activeZone = 0;
    QPointF pressPosition;
    QPointF currentPosition;
    TransformParameters pressParameters;
    CropDragState cropDrag;
    RotationHold hold;
};
