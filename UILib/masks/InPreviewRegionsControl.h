#pragma once

#include <QCursor>

#include "InPreviewParameterControl.h"
#include "IntRect.h"
#include "MinimalStandardRandom.h"
#include "MultipleRegions.h"
#include "RegionOverlayStyle.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QUuid>

#include <functional>
#include <memory>

class QGraphicsSceneMouseEvent;
class ContextGrabber;
class QAction;
class QPushButton;
class QTimer;
class QToolButton;

// Radial, planar and half-planar gradient regions placed over the preview
// image. The widget part holds the add, delete and reset buttons; the item
// part, a child of the preview item, draws the regions and drags their
// handles. The value is the regions' text form under the control's key;
// an owner that keeps the regions elsewhere (the brush) reads them from
// regionList() when ValueChanged arrives.
class InPreviewRegionsControl : public InPreviewParameterControl
{
    Q_OBJECT

public:
    // Region actions of performRegionAction.
    enum RegionAction { AddRadial = 0, AddPlanar = 1, AddHalfPlanar = 2, DeleteActive = 3, Reset = 4, InvertActive = 5 };
    // More regions are not offered.
    static constexpr int maximumOfferedRegions = 20;
    // The key under which the brush keeps its gradient regions; those
    // regions show their centre handle too.
    static constexpr int brushRegionsKey = 1400;

    InPreviewRegionsControl(int key, const QColor& color, QWidget* topRow, int displayModeKey, int normalDisplayValue,
                            int maskDisplayValue, QWidget* parent = nullptr);
    ~InPreviewRegionsControl() override;

    QVector<int> GetParameterKeys() const override;
    // A region's identifier rides in its four spare words: nothing else
    // reads them, and the stored text leaves them out.
    static QUuid regionIdentifier(const SingleRegion& region);
    static void setRegionIdentifier(SingleRegion& region, const QUuid& identifier);
    MultipleRegions& regionList() { return regions; }
    const MultipleRegions& regionList() const { return regions; }

    void performRegionAction(int kind, bool inverted, bool addUndo, int podIndex);
    void emitRegionsValue(bool addUndo, const QVariant& undoText);
    void invalidateShape();
    // For an owner that changes the regions itself.
    void announceGeometryChange() { prepareGeometryChange(); }
    void setDimWhenUnfocused(bool dim);
    // A popup's closing click must not start a drag.
    void setClickGuard(std::function<bool()> guard) { clickGuard = std::move(guard); }
    // The region-opacity slider of the owner, values 0..1.
    void beginOpacityDrag();
    void setActiveRegionOpacity(float opacity);
    void endOpacityDrag();
    void flushPendingMove();
    // An arrow key on the active region: it moves 3 screen pixels (30 with
    // Shift), or turns 1 degree (10 with Shift) with Alt. The undo step
    // follows a second after the last nudge.
    void nudgeActiveRegion(int key, Qt::KeyboardModifiers modifiers);
    bool isMovePending() const;
    bool isDragging() const { return dragging; }
    void setGridAction(QAction* action) { gridAction = action; }
    // Show Mask is offered only while the effect has an amount.
    void setShowMaskEnabled(bool enabled);
    // While the owner's panel is open and a region was pressed, the arrow
    // keys nudge the active region.
    bool isGrabbingArrows() const;

    // The parent's rectangle with each edge rounded to a whole pixel.
    IntRect imageRect() const;
    // The parent item's scale, at least 0.001.
    float previewScale() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void AddUndoStep(QVariant description);
    void ActionExecuted();
    void unhandledMousePress(QGraphicsSceneMouseEvent* event);
    void unhandledMouseMove(QGraphicsSceneMouseEvent* event);
    void unhandledMouseRelease(QGraphicsSceneMouseEvent* event);

public slots:
    void RadialButtonClicked(bool inverted = false, bool addUndo = true, int podIndex = 0);
    void PlanarButtonClicked(bool inverted = false, bool addUndo = true, int podIndex = 0);
    void HalfPlanarButtonClicked(bool inverted = false, bool addUndo = true, int podIndex = 0);
    void DeleteButtonClicked(bool checked = false);
    void ResetButtonClicked(bool checked = false);
    void SetValueWithKey(int key, QVariant value) override;
    void commitMove();
    // The preview shows the mask only while the button is held.
    void ShowMaskButtonPressed();
    void ShowMaskButtonReleased();
    // The owner's panel opened or closed: a pending nudge is recorded at
    // once on closing, and the control is active while the panel is open.
    void panelToggled(bool expanded);
    // While active, the browser switching to the grid triggers the grid
    // action (the bokeh panel's collapse).
    void onIsGridChanged(bool isGrid);
    // The preview's picture changed size: the item's extent and shape follow.
    void onOriginalSizeChanged();

protected:
    // The item's handlers below leave the widget's of the same names in reach.
    using QWidget::mousePressEvent;
    using QWidget::mouseMoveEvent;
    using QWidget::mouseReleaseEvent;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Arrows move the active region while the item has the keyboard focus:
    // one screen pixel a press, three while the key repeats.
    void keyPressEvent(QKeyEvent* event) override;
    // The overlay is dimmed while the item has no focus (unless told not to).
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

public:
    // The cursor and the tool tip for a region's handle code (0 none) at a
    // point of the image; public for the tests.
    QCursor cursorFor(const SingleRegion* region, int code, const QPointF& position) const;
    static QString toolTipFor(const SingleRegion* region, int code);
    // How far a radial region's handles fade: 0 at a mean inner radius of 40
    // screen pixels or more, 1 at 30 or less, linear between.
    static double collapseAmount(double screenRadius);
    // After an action or a press on another region, the new active region
    // grows to full size over 200 ms while the one active before shrinks
    // away (drawn until 80 % of the way).
    static constexpr int FadeMilliseconds = 200;
    double fadeProgress() const { return animationProgress; }
    const SingleRegion* fadingOutRegion() const { return fadingRegion.get(); }

private:
    // The region active now, to fade out when another becomes active.
    SingleRegionPtr activeRegionOrNone();
    void startFade(const SingleRegionPtr& previous);
    void updateButtonStates();
    // The owner's panel is open: its arrow keys come here.
    void grabArrowsWhileActive();
    void drawRegion(QPainter* painter, const SingleRegion& region, bool active, bool brushMode, float scale,
                    float sizeFactor = 1.0f) const;

    int key;
    int displayModeKey;
    int normalDisplayValue;
    int maskDisplayValue;
    MultipleRegions regions;
    QColor colour;
    RegionOverlayStyle overlayStyle;
    bool dimWhenUnfocused = true;
    QToolButton* addRadialButton = nullptr;
    QToolButton* addPlanarButton = nullptr;
    QToolButton* addHalfButton = nullptr;
    QToolButton* deleteButton = nullptr;
    QPushButton* showMaskButton = nullptr;
    MinimalStandardRandom random;
    bool dragging = false;
    QPointF pressPos;
    std::shared_ptr<SingleRegion> dragStartCopy;
    std::shared_ptr<SingleRegion> draggedRegion;
    int hoverCode = 0;
    int hoverIndex = -1;
    int grabbedCode = 0;
    float opacityAtPress = 0;
    QTimer* commitTimer = nullptr;
    mutable bool shapeValid = false;
    mutable QPainterPath shapePath;
    std::function<bool()> clickGuard;
    QAction* gridAction = nullptr;
    ContextGrabber* arrowsGrabber = nullptr;
    class QTimeLine* fadeAnimation = nullptr;
    double animationProgress = 1.0;
    SingleRegionPtr fadingRegion;
};
