#pragma once

#include "InPreviewParameterControl.h"
#include "MediaParams.h"
#include "SpotFixInfoList.h"

#include <QAction>
#include <QComboBox>
#include <QPainterPath>
#include <QPolygonF>
#include <QPersistentModelIndex>
#include <QPointF>
#include <QPointer>
#include <QTransform>
#include <QUuid>

#include <functional>
#include <memory>

class Brush;
class BrushStroke;
class ContextGrabber;
class DoubleSliderControl;
class MediaItemsModel;
class QGraphicsItem;
class QGraphicsScene;
class QGraphicsView;
class QMenu;
class QToolButton;
class SpotFinder;
class SpotFixModel;
class SpotPinManager;
class SpotRegionGraphicsObject;
class StrokeOutlinePath;

// The "Spot Fix" panel: the current image's spot fixes ("SptF"), heal or
// clone, and the brush of the next stroke. A finished stroke with a picked
// source becomes a spot fix at once; without one it waits for the spot
// finder, one search at a time. Every change of the list is published to the
// image with one undo step per gesture. Over the preview it draws the spots
// with their sources and takes the strokes: left drags paint, Alt-click
// picks a source, a right click disarms it.
class SpotFixControl : public InPreviewParameterControl
{
    Q_OBJECT

public:
    SpotFixControl(MediaItemsModel* model, SpotFinder* finder = nullptr, QWidget* parent = nullptr);
    ~SpotFixControl() override;

    QVector<int> GetParameterKeys() const override;
    const SpotFixInfoList& spots() const { return list; }
    int pendingSearches() const { return pending.size() + (awaiting.isNull() ? 0 : 1); }

    // A stroke finished on the preview; source is the picked source
    // (normalised), or (-1, -1) for none.
    void finishStroke(const BrushStroke& stroke, const QPointF& source = QPointF(-1, -1));
    void removeSpot(const QUuid& id);
    // An Alt-click (or the panel's pick) arms a source for the next stroke;
    // a right click disarms it completely.
    void armSource(const QPointF& source);
    void disarmSource();
    bool isSourceArmed() const { return armed; }
    QPointF armedSource() const { return manualSource; }
    // The marching marker at an armed source; null while none is armed.
    SpotRegionGraphicsObject* sourceMarker() const { return marker; }

    // The displayed image in scene coordinates.
    void setImageRect(const QRectF& sceneRect);
    // The diameter of the next stroke as a fraction of the image diagonal.
    double strokeSize() const;
    bool isDrawing() const { return drawing; }
    // The brush cursor: shown over the image, with the source cross while Alt
    // is held (or a pick is armed) and the opacity disc while Ctrl is held.
    bool isBrushCursorShown() const { return (pointerOver && !regionHovered) || sliderShowing; }
    // Where the brush is drawn, in the control's coordinates.
    QPointF brushCursorPos() const { return pointerPos; }
    // The band of the stroke being drawn, in the control's coordinates.
    QPainterPath strokeOutlinePath() const;
    // The points recorded so far of the stroke being drawn (normalised).
    QPolygonF strokeInProgress() const { return strokePoints; }
    // The preview shows the original: nothing is painted on it.
    bool showsOriginal() const;
    double strokePointSpacing() const { return pointSpacing; }
    bool isSourceMarkShown() const { return sourcePicking; }
    bool isPressureShown() const { return pressureShown; }
    // The brush cursor shown exactly when the pointer is over the preview
    // view (from the pointer's real position, as after an activation).
    void updateCursorVisibility();
    // The stroke under way is dropped without a spot (the view lost focus,
    // or the edit changed under it).
    void cancelStroke();
    // The wheel over the preview sizes the brush (Shift: feathering, Ctrl:
    // opacity) instead of zooming.
    bool scrollForBrushSizing() const { return wheelSizes; }
    // One wheel event's steps: lines for whole notches, a third of the delta
    // for fine devices, reversed when the platform inverted the event.
    static int wheelSteps(int delta, bool inverted, int scrollLines);
    // The edit's spot fixes ("SptF") moved with the image content by a
    // geometric change, as an edit holding that key alone; an empty edit when
    // params has none.
    static MediaParams transformSpotFixes(const MediaParams& params, const QTransform& transform, QSize from,
                                          QSize to, double scale);

    QRectF boundingRect() const override;
    // The spot pins and the stroke band follow the preview's new scale.
    void previewZoomChanged() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Several changes of one gesture make one undo step.
    void beginGesture();
    void endGesture(const QString& description);
    void markPendingUndo() { beginGesture(); }
    void commitPendingUndo(const QVariant& description) { endGesture(description.toString()); }

    // The current image's size in pixels, (-1, -1) without one.
    QSize imageSize() const;
    // The parent of the spot regions: image pixels over the shown image.
    QGraphicsItem* regionLayer() const { return layer; }
    SpotFixModel* spotModel() const { return spotList.get(); }
    SpotPinManager* pinManager() const { return pins; }
    QToolButton* pickSourceToggle() const { return pickSourceButton; }
    QComboBox* outlinePolicyPicklist() const { return outlinesBox; }
    // The window's action that opens and closes the panel: "Close" triggers it.
    void setPanelAction(QAction* action) { panelAction = action; }
    // While the guard answers true (the window's short guard after a popup
    // closed), presses on the preview are left alone.
    void setClickGuard(std::function<bool()> guard) { clickGuard = std::move(guard); }
    // Opened, the tool takes the window's Delete key; the arrow keys while a
    // spot is active. Closed, it gives both back.
    void setToolActive(bool on);
    bool isToolActive() const { return InPreviewParameterControl::isActive(); }

signals:
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    // The edit's defaults, then an undo step of its own.
    void ResetToDefaults() override;
    // Drops queued and running searches before the image or the program goes.
    void onQuitApp();
    // The grid taking the preview's place closes the tool.
    void onIsGridChanged(bool isGrid);
    // The window is about to push other values (a preset hovered, say): an
    // armed source and the waiting strokes go; a stroke being drawn stays.
    void onEnteringPushedParameters();
    // The same, and no spot stays hovered: the pushed spots may not be
    // where the pointer is.
    void clearHoverSpot();
    // The preview is about to move under a still pointer: the brush may
    // now be outside it.
    void onGeometryWillChange() { updateCursorVisibility(); }
    // The brush of the next stroke by one step ([ and ], with Shift the
    // feathering, with Ctrl the opacity).
    void setScrollForBrushSizing(bool on) { wheelSizes = on; }
    // The brush's width, feathering and opacity kept for the next run (also
    // when the tool closes).
    void saveBrush() const;
    void decreaseBrushSize();
    void increaseBrushSize();
    void decreaseBrushFeathering();
    void increaseBrushFeathering();
    void decreaseBrushPressure();
    void increaseBrushPressure();
    // While a brush slider is dragged the brush is shown at the centre of
    // the view, so its size, feathering or opacity can be seen; gone on release.
    void onBrushSliderPressed();
    void onBrushSliderReleased();
    // Over a spot region the region's own cursor is used, not the brush.
    void onRegionHoverChanged(bool hovering);
    // Another image size: the stroke band is dropped and the pins are rebuilt.
    void onOriginalSizeChanged();
    // The active spot's widgets follow the spot the pins made active, and
    // edit it: a slider drag is one undo step, at its release.
    void onActiveLayerChanged(int activeLayer);
    void onLayerDataChanged(int layer);
    void onSpotSliderPressed();
    void onSpotSliderReleased();
    void onSpotBlendModeChanged();
    // Every spot fix of the image removed, as one undoable step.
    void reset();
    // Closes the panel through the window's action.
    void close();

protected:
    // The item's handlers below leave the widget's of the same names in reach.
    using QWidget::mousePressEvent;
    using QWidget::mouseMoveEvent;
    using QWidget::mouseReleaseEvent;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    // The outlines show under the Auto policy while the pointer is over the image.
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    // The brush cursor follows the pointer.
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    // Arrows nudge the active spot, Delete and Backspace remove it.
    void keyPressEvent(QKeyEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    // Follows the preview scene, whose wheel events it filters.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSearchDone(const SpotFixInfo& spot, const QUuid& itemId);
    void onCurrentChanged(const QModelIndex& now, const QModelIndex& previous);
    // A menu opened over the preview closed: outlines follow the pointer again.
    void onMonitoredMenuAboutToHide();

private:
    void publish(const QString& description);
    // The list into the spot model the pins follow, and back.
    void showList();
    void takeModelList(const QString& description);
    void placeLayer();
    void startNextSearch();
    void stepSlider(DoubleSliderControl* slider, double step);
    void showBrushValue(DoubleSliderControl* slider, double value);
    QUuid currentItemId() const;
    // The preview's view, the widget holding its focus, and its window are
    // watched for enter/leave, focus loss, Alt and Ctrl, and activation.
    void hookViews();
    void watchPreviewEvent(QObject* watched, QEvent* event);
    QGraphicsView* firstView() const;
    bool pointerInsideView() const;
    // The outlines under the Auto policy follow the pointer in and out of
    // the view; a popup menu over the view keeps them until it closes.
    void pointerLeftView();
    void showOutlinesForPointer(bool inside);

    QPointer<MediaItemsModel> model;
    QPointer<SpotFinder> finder;
    QPersistentModelIndex current;
    SpotFixInfoList list;
    QList<SpotFixInfo> pending;
    QUuid awaiting;
    QUuid awaitingItem;
    bool pendingUndo = false;
    bool publishing = false;
    bool armed = false;
    QPointF manualSource{-1, -1};
    QRectF shownRect;
    bool drawing = false;
    bool picking = false;
    // The pick was armed by the Pick Source button, not by Alt.
    bool pickingByButton = false;
    QPolygonF strokePoints;
    QPointF lastPointerPos;
    double pointSpacing = 1;
    QComboBox* blendBox = nullptr;
    Brush* brush = nullptr;
    DoubleSliderControl* sizeSlider = nullptr;
    DoubleSliderControl* featherSlider = nullptr;
    DoubleSliderControl* opacitySlider = nullptr;
    QToolButton* pickSourceButton = nullptr;
    QComboBox* outlinesBox = nullptr;
    std::unique_ptr<SpotFixModel> spotList;
    QGraphicsItem* layer = nullptr;
    SpotPinManager* pins = nullptr;
    bool syncing = false;
    bool wheelSizes = true;
    bool pointerOver = false;
    bool sourcePicking = false;
    QPointF pointerPos;
    QPointer<QGraphicsScene> filteredScene;
    bool pressureShown = false;
    bool altHeld = false;
    QPointer<QWidget> watchedView;
    QPointer<QWidget> watchedFocus;
    QPointer<QWidget> watchedWindow;
    QPointer<QMenu> monitoredMenu;
    QPointer<QAction> panelAction;
    QWidget* activeSpotGroup = nullptr;
    QComboBox* spotBlendBox = nullptr;
    DoubleSliderControl* spotSizeSlider = nullptr;
    DoubleSliderControl* spotFeatherSlider = nullptr;
    DoubleSliderControl* spotOpacitySlider = nullptr;
    bool showingSpot = false;
    std::unique_ptr<StrokeOutlinePath> strokeOutline;
    bool regionHovered = false;
    SpotRegionGraphicsObject* marker = nullptr;
    bool sliderShowing = false;
    QList<QMetaObject::Connection> sceneConnections;
    std::function<bool()> clickGuard;
    ContextGrabber* deleteGrabber = nullptr;
    ContextGrabber* arrowsGrabber = nullptr;
};
