#pragma once

#include "BFImageBuffer.h"
#include "CoordinatePreviewControl.h"
#include "CropDragState.h"
#include "TransformGeometry.h"
#include "TransformParameters.h"

#include <QCursor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

class ContextGrabber;
class MainScene;
class TransformParameterControl;
class TransformedPixmapJob;

// The crop-and-transform overlay on the preview. It sits as a child of the
// preview image item (control coordinates: the image's top-left is (0, 0),
// one unit per view pixel), draws the image warped by the panel's transform,
// fades what the crop leaves out towards the scene's background and shows
// the crop frame with its guides and handles, or the perspective quad.
// Drags and arrow keys change the panel's parameters, which the panel stores
// in the selected images. It only works inside the editing window's
// MainScene.
class TransformPreviewControl : public CoordinatePreviewControl
{
    Q_OBJECT

public:
    TransformPreviewControl(TransformParameterControl* panel, bool cropEnabled);
    ~TransformPreviewControl() override;

    QVector<int> GetParameterKeys() const override;
    // The pointer's shape over a zone of the overlay (TransformZone).
    QCursor cursorForZone(int zone) const { return zoneCursors.value(zone); }

    // False, and nothing shown, outside a MainScene.
    bool setToolActive(bool active);
    bool isToolActive() const { return toolActive; }
    // Space held pans the view over the crop, where elsewhere it shows the
    // original.
    bool pansWithSpace() const { return toolActive && !quadEditing; }
    // The preview picture without the transform. Quick: a picture found in
    // the cache when the tool opens, shown at once when nothing is edited.
    void setImage(const QImage& image, bool quick = false);
    // The picture warped on a canvas three times its size each way, the
    // picture in the middle cell, and the transform it was warped with. It is
    // computed in the background: from a proxy of about a megapixel while
    // the transform changes, from the whole picture a second after.
    const QPixmap& warpedPixmap() const { return transformedPixmap; }
    const TransformParameters& warpedParameters() const { return pixmapParameters; }
    bool isFullResolution() const { return fullResolution; }
    // A warp is being computed.
    bool isWarping() const { return computeId != -1; }
    QRectF cropRect() const;
    // The rectangle of the draw-crop drag under way, held to the ratio.
    QRectF drawnCropRect() const;
    int zoneAt(const QPointF& point) const;
    bool isQuadEditing() const { return quadEditing; }
    // A press on the overlay is being dragged (until its release).
    bool isDragging() const { return dragging; }
    void setQuadEditing(bool editing);
    bool alignmentGuideActive() const { return alignmentGuide; }
    // The guide shown in the crop (a CompositionGuides::Guide); what shows
    // while adjusting: 0 nothing, 1 the alignment grid, 2 the guide; the
    // grid's cell size, 20..100 control units.
    void setCropRectangleGuide(int guide);
    int cropRectangleGuide() const { return cropGuide; }
    void setAlignmentOption(int option);
    int alignmentOptionShown() const { return alignmentOption; }
    void setGridSize(int size);
    int gridCellSize() const { return gridSize; }
    void setAlignmentGuideActive(bool active);
    bool isStretched() const { return stretch; }
    bool isMirrored() const { return mirror; }
    bool isFlipped() const { return flip; }
    // The cursor the zone under the pointer gave the item.
    int hoverZoneShown() const { return hoverZone; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void AddUndoStep(QString description);
    void slideInProgressChanged(bool slideInProgress);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void setStretch(bool stretch);
    void setMirror(bool mirror);
    void setFlip(bool flip);
    // The preview zoomed or moved: the control's extent follows the scene.
    void updateTransformedImageRect();
    void transformParametersChanged();
    // Starts the warp of the current transform, or asks for it after the
    // one under way.
    void updateTransformedPixmap();
    // Arrow keys: the crop offset, with Alt the rotation; Shift takes
    // larger steps.
    void nudge(int key, Qt::KeyboardModifiers modifiers);

protected:
    // The item's handlers below leave the widget's of the same names in reach.
    using QWidget::mousePressEvent;
    using QWidget::mouseMoveEvent;
    using QWidget::mouseReleaseEvent;
    using QWidget::mouseDoubleClickEvent;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QPolygonF quadInPreview() const;
    void notifyIfChanged(const TransformParameters& before);
    void constrainPanelParameters();
    void updateHoverCursor(const QPointF& point);
    // The pointer in control coordinates.
    QPointF pointerPosition() const;
    void pixmapDelivered(TransformedPixmapJob* job);
    // Drops the job; one still computing is cancelled and left to its
    // clean-up.
    void releasePixmapJob();
    // Space, Shift, Control and Alt held; true when the key was used up.
    bool heldKey(QKeyEvent* event, bool down);
    QColor backgroundColor() const;
    void readSettings();
    void writeSettings() const;
    void repaint() { QGraphicsItem::update(); }

    TransformParameterControl* panel;
    bool cropEnabled;
    ContextGrabber* arrowsGrabber = nullptr;
    bool toolActive = false;
    QPointer<MainScene> mainScene;
    bool quadEditing = false;
    bool alignmentGuide = false;
    int cropGuide = 1;
    int alignmentOption = 1;
    int gridSize = 50;
    bool stretch = false;
    bool mirror = false;
    bool flip = false;
    bool hovered = false;
    int hoverZone = -1;
    QHash<int, QCursor> zoneCursors;
    bool panning = false;
    bool dragging = false;
    bool doubleClickPending = false;
    BFImageBufferPtr fullImage;
    BFImageBufferPtr proxyImage;
    bool imageChanged = false;
    QTimer* fullResolutionTimer = nullptr;
    TransformParameters displayParameters;
    TransformParameters pixmapParameters;
    QPixmap transformedPixmap;
    bool fullResolution = false;
    TransformedPixmapJob* pixmapJob = nullptr;
    int computeId = -1;
    bool recomputePending = false;
    int activeZone = 0;
    QPointF pressPosition;
    QPointF currentPosition;
    TransformParameters pressParameters;
    CropDragState cropDrag;
    RotationHold hold;
};
