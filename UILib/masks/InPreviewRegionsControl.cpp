/*
 * Keeps a list of gradient regions over the preview image and lets buttons, mouse, keys and an
 * opacity slider edit them. Edits change the shared list and then go out through emitRegionsValue
 * as text under the control's key, while SetValueWithKey brings text in and drops it during a
 * drag. Undo steps are sent apart from the values, so a drag or a run of nudges sends many values
 * but one step. Hit testing yields a handle code that steers highlight, cursor, tool tip and drag
 * alike. Painting reads the list and the progress of the fade between active regions.
 */
#include "InPreviewRegionsControl.h"

#include "ContextGrabber.h"
#include "LvPushButton.h"
#include "PlanarRegion.h"
#include "RadialRegion.h"

#include <QAction>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QIcon>
#include <QPushButton>
#include <QTimeLine>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The text stays as the button's accessible name; the icon shows.
QToolButton* regionButton(QWidget* parent, const char* name, const QString& text, const QString& toolTip,
                          const QString& normal, const QString& active, const QString& disabled, QSize iconSize)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal);
    icon.addFile(active, QSize(), QIcon::Active);
    icon.addFile(disabled, QSize(), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(iconSize);
    button->setToolTip(toolTip);
    // With auto-raise on, Qt's common style shows the active picture while the pointer is over the
    // button.
    button->setAutoRaise(true);
    button->setMaximumWidth(80);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    return button;
}

// An add button of a region shape: its normal picture also stands for disabled.
QToolButton* shapeButton(QWidget* parent, const char* name, const QString& text, const QString& toolTip,
                         const char* icon)
{
    // The base name is completed here, so "radial_tool" gives res:radial_tool-normal.png and
    // res:radial_tool-active.png.
    const QString normal = QStringLiteral("res:%1-normal.png").arg(QLatin1String(icon));
    const QString active = QStringLiteral("res:%1-active.png").arg(QLatin1String(icon));
    return regionButton(parent, name, text, toolTip, normal, active, normal, QSize(20, 20));
}

// Whole percent, halves away from zero.
int percent(float fraction)
{
    // A fraction of 0.125 is 12.5 percent and gives 13; -0.125 gives -13, so rises and falls of
    // the same size read alike.
    return int(std::lround(fraction * 100.0f));
}

} // namespace

InPreviewRegionsControl::InPreviewRegionsControl(int key, const QColor& color, QWidget* topRow, int displayModeKey,
                                                 int normalDisplayValue, int maskDisplayValue, QWidget* parent)
    : InPreviewParameterControl(parent)
    , key(key)
    , displayModeKey(displayModeKey)
    , normalDisplayValue(normalDisplayValue)
    , maskDisplayValue(maskDisplayValue)
    , colour(color)
    , overlayStyle(RegionOverlayStyle::build(color))
{
    // The timer is restarted by each nudge, so commitMove runs once, a second after the last one,
    // and a burst of arrow keys becomes a single undo step.
    commitTimer = new QTimer(this);
    commitTimer->setSingleShot(true);
    commitTimer->setInterval(1000);
    connect(commitTimer, &QTimer::timeout, this, &InPreviewRegionsControl::commitMove);
    fadeAnimation = new QTimeLine(FadeMilliseconds, this);
    // Frames count percent of the fade: frame 25 sets the progress to 0.25, which paint uses as
    // the size of the incoming region.
    fadeAnimation->setFrameRange(0, 100);
    connect(fadeAnimation, &QTimeLine::frameChanged, this, [this](int frame) {
        animationProgress = frame * 0.01;
        QGraphicsItem::update();
    });
    // At the end the progress is set to exactly 1 and the outgoing region is let go, since the
    // pointer may be the last one holding a deleted region.
    connect(fadeAnimation, &QTimeLine::finished, this, [this] {
        animationProgress = 1.0;
        fadingRegion.reset();
        QGraphicsItem::update();
    });
    // Dimmed until the control has the focus.
    setOpacity(dimWhenUnfocused ? 0.5 : 1.0);

    // This button is a local because its state does not change later; the delete and add buttons
    // are members so that updateButtonStates can enable and disable them.
    auto* reset = regionButton(this, "resetButton", tr("Reset"), tr("Reset to a single region in the default position."),
                               QStringLiteral("res:FilterReset_Normal.png"),
                               QStringLiteral("res:FilterReset_Active.png"),
                               QStringLiteral("res:FilterReset_Disabled.png"), QSize(18, 18));
    deleteButton = regionButton(this, "deleteButton", tr("Delete"), tr("Delete the active region"),
                                QStringLiteral("res:trash-icon-normal.png"),
                                QStringLiteral("res:trash-icon-active.png"),
                                QStringLiteral("res:trash-icon-disabled.png"), QSize(20, 20));
    addRadialButton = shapeButton(this, "addRadialButton", tr("Radial"), tr("Add radial shape"), "radial_tool");
    addPlanarButton = shapeButton(this, "addPlanarButton", tr("Planar"), tr("Add planar shape"), "planar_tool");
    addHalfButton =
        shapeButton(this, "addHalfButton", tr("Half Planar"), tr("Add half planar shape"), "half_planar_tool");
    connect(reset, &QToolButton::clicked, this, &InPreviewRegionsControl::ResetButtonClicked);
    connect(deleteButton, &QToolButton::clicked, this, &InPreviewRegionsControl::DeleteButtonClicked);
    // The lambdas pass on the clicked signal's checked flag as inverted and leave the other
    // arguments at their defaults, an undo step and pod index 0. These buttons are not checkable,
    // so a click adds a region that is not inverted.
    connect(addRadialButton, &QToolButton::clicked, this, [this](bool inverted) { RadialButtonClicked(inverted); });
    connect(addPlanarButton, &QToolButton::clicked, this, [this](bool inverted) { PlanarButtonClicked(inverted); });
    connect(addHalfButton, &QToolButton::clicked, this, [this](bool inverted) { HalfPlanarButtonClicked(inverted); });
    // The translated captions differ in length, so the widest size hint becomes the minimum width
    // of all three and the row looks even.
    int width = 0;
    for (QToolButton* button : { addRadialButton, addPlanarButton, addHalfButton })
        width = std::max(width, button->sizeHint().width());
    for (QToolButton* button : { addRadialButton, addPlanarButton, addHalfButton })
        button->setMinimumWidth(width);

    showMaskButton = new LvPushButton(tr("Show Mask"), this);
    showMaskButton->setObjectName(QStringLiteral("showMaskButton"));
    showMaskButton->setToolTip(tr("Press and hold this button to show the mask."));
    connect(showMaskButton, &QPushButton::pressed, this, &InPreviewRegionsControl::ShowMaskButtonPressed);
    connect(showMaskButton, &QPushButton::released, this, &InPreviewRegionsControl::ShowMaskButtonReleased);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    // The top row is optional. A widget passed in becomes a child of this control through the
    // layout, which then owns it in Qt's parent tree.
    if (topRow)
        top->addWidget(topRow);
    top->addStretch(1);
    top->addWidget(showMaskButton);
    layout->addLayout(top);
    layout->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(addRadialButton);
    buttons->addSpacing(8);
    buttons->addWidget(addPlanarButton);
    buttons->addSpacing(8);
    buttons->addWidget(addHalfButton);
    buttons->addStretch(1);
    buttons->addWidget(deleteButton);
    buttons->addWidget(reset);
    layout->addLayout(buttons);
    layout->addSpacing(8);

    // The brush's regions also show and drag their centre handle.
    regions.centerHandleVisible = key == brushRegionsKey;
    // Without this flag the scene sends no hover events and handles would neither light up nor
    // change the cursor. The focus flag after it is what lets the item receive key events.
    setAcceptHoverEvents(true);
    setFlag(ItemIsFocusable);
    updateButtonStates();
}

InPreviewRegionsControl::~InPreviewRegionsControl() = default;

// Reads the identifier as 16 bytes in RFC 4122 order, the same order setRegionIdentifier writes,
// so the pair gives back the same value on machines of either byte order. The region's reserved
// field must hold at least 16 bytes.
QUuid InPreviewRegionsControl::regionIdentifier(const SingleRegion& region)
{
    QByteArray bytes(16, '\0');
    std::memcpy(bytes.data(), region.reserved, 16);
    return QUuid::fromRfc4122(bytes);
}

void InPreviewRegionsControl::setRegionIdentifier(SingleRegion& region, const QUuid& identifier)
{
    const QByteArray bytes = identifier.toRfc4122();
    std::memcpy(region.reserved, bytes.constData(), 16);
}

QVector<int> InPreviewRegionsControl::GetParameterKeys() const
{
    return { key };
}

void InPreviewRegionsControl::RadialButtonClicked(bool inverted, bool addUndo, int podIndex)
{
    performRegionAction(AddRadial, inverted, addUndo, podIndex);
}

void InPreviewRegionsControl::PlanarButtonClicked(bool inverted, bool addUndo, int podIndex)
{
    performRegionAction(AddPlanar, inverted, addUndo, podIndex);
}

void InPreviewRegionsControl::HalfPlanarButtonClicked(bool inverted, bool addUndo, int podIndex)
{
    performRegionAction(AddHalfPlanar, inverted, addUndo, podIndex);
}

void InPreviewRegionsControl::DeleteButtonClicked(bool)
{
    performRegionAction(DeleteActive, false, true, 0);
}

void InPreviewRegionsControl::ResetButtonClicked(bool)
{
    performRegionAction(Reset, false, true, 0);
}

// Common path of the buttons and the delete and reset keys: change the list, send the value,
// refresh the buttons, fade from the old active region to the new one, then take the focus. An
// action that returns early does none of this and does not emit ActionExecuted.
void InPreviewRegionsControl::performRegionAction(int kind, bool inverted, bool addUndo, int podIndex)
{
    // Later regions land a little apart so they do not hide each other.
    QPointF offset;
    if (regions.count() > 0) {
        // Taking 0.05 from each draw centres the shift on zero: a draw of 0.08 moves the region by
        // 0.03 and a draw of 0.02 moves it by -0.03. The first region gets no shift and keeps its
        // default place.
        const double ox = random.NextDouble(0.1);
        const double oy = random.NextDouble(0.1);
        offset = QPointF(ox - 0.05, oy - 0.05);
    }
    // Deleting or inverting nothing is no edit and no undo step.
    const SingleRegionPtr previous = activeRegionOrNone();
    if ((kind == DeleteActive || kind == InvertActive) && !previous)
        return;
    QString text = tr("Region;;Added");
    switch (kind) {
    case AddRadial:
    case AddPlanar:
    case AddHalfPlanar:
        // The actions 0, 1 and 2 become the region kinds 1, 2 and 3, so the order of the enum's
        // first three values must match the kinds. If addRegion gives back no region there is
        // nothing to shift.
        if (SingleRegionPtr region = regions.addRegion(kind + 1, inverted, podIndex))
            region->setCenter(region->center() + offset);
        break;
    case DeleteActive:
        regions.removeActiveRegion();
        text = tr("Region;;Deleted");
        break;
    case InvertActive:
        regions.toggleActiveInverted();
        text = tr("Region;;Inverted");
        break;
    default: {
        // The kind has to be read before the list is cleared. A reset thus keeps the shape of the
        // active region, a planar one giving one planar region, and falls back to radial when no
        // region is active.
        const int active = regions.activeRegionIndex;
        const int k = active >= 0 && active < regions.count() ? regions.region(active)->regionType() : 0;
        regions.clear();
        regions.addRegion(k != 0 ? k : int(Stroke::RadialKind), false, 0);
        // The region under the mouse may have just been thrown out with the list. Ending the drag
        // here stops later mouse moves from changing it and lets SetValueWithKey take values
        // again.
        draggedRegion.reset();
        dragStartCopy.reset();
        dragging = false;
        text = tr("Region;;Reset");
    }
    }
    emitRegionsValue(addUndo, text);
    prepareGeometryChange();
    updateButtonStates();
    startFade(previous);
    // The control takes the keys from the button: the overlay shows at full
    // strength and the arrow keys go on with the region left active.
    QWidget::setFocus(Qt::OtherFocusReason);
    if (activeRegionOrNone())
        grabArrowsWhileActive();
    emit ActionExecuted();
}

// The active index may be negative or past the end, for instance with an empty list, so it is
// checked against the count and null stands for no active region.
SingleRegionPtr InPreviewRegionsControl::activeRegionOrNone()
{
    const int active = regions.activeRegionIndex;
    return active >= 0 && active < regions.count() ? regions.region(active) : nullptr;
}

void InPreviewRegionsControl::startFade(const SingleRegionPtr& previous)
{
    fadingRegion = previous;
    // QTimeLine ignores start while it is running, so a second action within the 200 ms has to
    // stop the old fade first. Setting the progress to zero by hand makes a repaint before the
    // first tick draw the new region collapsed.
    fadeAnimation->stop();
    animationProgress = 0.0;
    fadeAnimation->start();
    QGraphicsItem::update();
}

// Expects the list to be changed already. The value goes out before the undo step, so a directly
// connected listener that records the state on AddUndoStep has already been given the new value.
void InPreviewRegionsControl::emitRegionsValue(bool addUndo, const QVariant& undoText)
{
    invalidateShape();
    emit ValueChanged(key, QVariant(regions.toString()));
    if (addUndo)
        emit AddUndoStep(undoText);
}

void InPreviewRegionsControl::SetValueWithKey(int in_key, QVariant value)
{
    // While the mouse or the opacity slider drags, the regions here are the newest state. A value
    // coming back from a listener would replace the very region being dragged, so it is dropped.
    // Nothing is emitted from here, which keeps the two directions from calling each other in a
    // loop.
    if (in_key != key || dragging)
        return;
    prepareGeometryChange();
    regions.fromString(value.toString());
    updateButtonStates();
    invalidateShape();
}

// Reached from the timer or from flushPendingMove. Each nudge has already sent its value, so what
// is left to send is the undo step.
void InPreviewRegionsControl::commitMove()
{
    emit AddUndoStep(tr("Region;;Moved"));
}

void InPreviewRegionsControl::ShowMaskButtonPressed()
{
    emit ValueChanged(displayModeKey, QVariant(maskDisplayValue));
    // The slot can also be called without the button being pressed; setDown then makes the button
    // look held. It does not emit pressed, so this does not call itself again.
    if (!showMaskButton->isDown())
        showMaskButton->setDown(true);
}

void InPreviewRegionsControl::ShowMaskButtonReleased()
{
    emit ValueChanged(displayModeKey, QVariant(normalDisplayValue));
    if (showMaskButton->isDown())
        showMaskButton->setDown(false);
}

void InPreviewRegionsControl::panelToggled(bool expanded)
{
    // The pending undo step goes out before the control is made inactive. The arrow keys are
    // released on opening as well as on closing, and are taken again once a region is pressed, an
    // action is run or the focus comes in.
    if (!expanded)
        flushPendingMove();
    setActive(expanded);
    QGraphicsItem::clearFocus();
    if (arrowsGrabber)
        arrowsGrabber->release();
}

void InPreviewRegionsControl::grabArrowsWhileActive()
{
    // Callers need not ask whether the panel is open: while the control is inactive the call does
    // nothing. The grabber is made on the first real use, belongs to this control and is reused,
    // so its signal is connected once.
    if (!isActive())
        return;
    if (!arrowsGrabber) {
        arrowsGrabber = new ContextGrabber(nullptr, QStringLiteral("Arrows"), this);
        connect(arrowsGrabber, &ContextGrabber::actionRequested, this, &InPreviewRegionsControl::nudgeActiveRegion);
    }
    arrowsGrabber->grab();
}

void InPreviewRegionsControl::setShowMaskEnabled(bool enabled)
{
    showMaskButton->setEnabled(enabled);
}

bool InPreviewRegionsControl::isGrabbingArrows() const
{
    return arrowsGrabber && arrowsGrabber->isGrabbing();
}

void InPreviewRegionsControl::onIsGridChanged(bool isGrid)
{
    if (isGrid && isActive() && gridAction)
        gridAction->trigger();
}

void InPreviewRegionsControl::keyReleaseEvent(QKeyEvent* event)
{
    // Repeats are skipped so that holding Delete removes one region and not one for each repeat.
    // Letting go of M ends the mask view just as releasing the button does.
    if (!event->isAutoRepeat()) {
        if (event->key() == Qt::Key_M)
            ShowMaskButtonReleased();
        else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
            performRegionAction(DeleteActive, false, true, 0);
        else if (event->key() == Qt::Key_Home)
            performRegionAction(Reset, false, true, 0);
    }
    QGraphicsItem::keyReleaseEvent(event);
}

bool InPreviewRegionsControl::isMovePending() const
{
    return commitTimer->isActive();
}

// Moves or turns the active region, sends the new value without an undo step and restarts the
// timer that will send one. With no active region, or with Alt on a region that has no angle to
// turn, it returns before anything is sent.
void InPreviewRegionsControl::nudgeActiveRegion(int key, Qt::KeyboardModifiers modifiers)
{
    const int active = regions.activeRegionIndex;
    if (active < 0 || active >= regions.count())
        return;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool backwards = key == Qt::Key_Left || key == Qt::Key_Up;
    SingleRegion& region = *regions.region(active);
    if (modifiers & Qt::AltModifier) {
        auto* radial = dynamic_cast<RadialRegion*>(&region);
        if (!radial)
            return;
        // The stored angle is in radians and the steps are in degrees. The sum is brought back
        // into -180 to 180, so 175 degrees turned by 10 gives 185 and is stored as -175. One
        // correction is enough for an angle already in that range, as a step is at most 10.
        double degrees = radial->angle * 57.29577951 + (shift ? 10 : 1) * (backwards ? -1 : 1);
        if (degrees < -180)
            degrees += 360;
        if (degrees > 180)
            degrees -= 360;
        radial->setAngle(float(degrees * 0.017453292));
    } else {
        // Dividing by the scale turns screen pixels into image pixels: at a scale of 0.5 a nudge
        // is 6 image pixels, or 60 with Shift, and still looks like 3 or 30 on the screen.
        // previewScale is at least 0.001, so this cannot divide by zero.
        float step = 3.0f / previewScale();
        if (shift)
            step *= 10;
        QPointF move;
        if (key == Qt::Key_Left)
            move = QPointF(-step, 0);
        else if (key == Qt::Key_Up)
            move = QPointF(0, -step);
        else if (key == Qt::Key_Right)
            move = QPointF(step, 0);
        else if (key == Qt::Key_Down)
            move = QPointF(0, step);
        const IntRect image = imageRect();
        region.setCenterFromImagePoint(region.centerInImage(image) + move, image);
    }
    prepareGeometryChange();
    emitRegionsValue(false, QVariant());
    // Starting a running timer begins its second anew, which is what joins quick nudges into one
    // step.
    commitTimer->start();
}

// Sends the waiting undo step now. Stopping the timer first keeps the same move from being
// recorded a second time when it would have run out.
void InPreviewRegionsControl::flushPendingMove()
{
    if (!commitTimer->isActive())
        return;
    commitTimer->stop();
    commitMove();
}

void InPreviewRegionsControl::invalidateShape()
{
    shapeValid = false;
    QGraphicsItem::update();
}

void InPreviewRegionsControl::setDimWhenUnfocused(bool dim)
{
    if (dim == dimWhenUnfocused)
        return;
    dimWhenUnfocused = dim;
    // The new setting applies at once: an unfocused control changes between 0.5 and 1, while a
    // focused one stays at full strength.
    setOpacity(!dim || QGraphicsItem::hasFocus() ? 1.0 : 0.5);
}

// Sets the dragging flag without a dragged region: incoming values are held off, yet the mouse
// handlers still pass their events on. It must be paired with endOpacityDrag, or SetValueWithKey
// would go on ignoring values.
void InPreviewRegionsControl::beginOpacityDrag()
{
    dragging = true;
    opacityAtPress = regions.activeOpacity();
}

void InPreviewRegionsControl::setActiveRegionOpacity(float opacity)
{
    const int active = regions.activeRegionIndex;
    if (active < 0 || active >= regions.count())
        return;
    regions.setActiveOpacity(opacity);
    emitRegionsValue(false, QVariant());
}

void InPreviewRegionsControl::endOpacityDrag()
{
    const float now = regions.activeOpacity();
    // The change since the press and the final value are rounded separately. From 0.5 to 0.75 the
    // step reads "Region Opacity;+25;75", and the way back reads "Region Opacity;-25;50", where
    // the number brings its own minus sign.
    const int change = percent(now - opacityAtPress);
    dragging = false;
    opacityAtPress = 0;
    emit AddUndoStep(tr("Region Opacity;%1%2;%3")
                         .arg(change >= 0 ? QStringLiteral("+") : QString())
                         .arg(change)
                         .arg(percent(now)));
}

void InPreviewRegionsControl::updateButtonStates()
{
    // With 19 regions there is still room for one more; at 20 the add buttons are disabled. This
    // has to be called after each change to the list's length, as nothing else updates the
    // buttons.
    const bool room = regions.count() < maximumOfferedRegions;
    for (QToolButton* button : { addRadialButton, addPlanarButton, addHalfButton })
        button->setEnabled(room);
    deleteButton->setEnabled(regions.count() > 0);
}

IntRect InPreviewRegionsControl::imageRect() const
{
    if (!parentItem())
        return IntRect();
    const QRectF r = parentItem()->boundingRect();
    // Halves go up for negative edges too: 2.5 gives 3 and -2.5 gives -2. Edges are rounded one by
    // one, so the width comes from the rounded edges and is not rounded itself.
    const auto rounded = [](double v) { return int(std::floor(v + 0.5)); };
    return IntRect(rounded(r.left()), rounded(r.top()), rounded(r.right()), rounded(r.bottom()));
}

float InPreviewRegionsControl::previewScale() const
{
    return parentItem() ? std::max(0.001f, float(parentItem()->scale())) : 1.0f;
}

QRectF InPreviewRegionsControl::boundingRect() const
{
    if (!parentItem())
        return QRectF();
    // The outline is built on demand and kept until the next invalidation, because the scene asks
    // for the bounds often. The cache members are mutable so that this const method can fill them.
    // Regions may reach beyond the image, hence the union with their shape.
    if (!shapeValid) {
        shapePath = regions.shape(imageRect());
        shapeValid = true;
    }
    // A pixel more on every side: presses on the image's edge hit the item.
    return parentItem()->boundingRect().adjusted(-1, -1, 1, 1).united(shapePath.boundingRect());
}

void InPreviewRegionsControl::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!parentItem() || parentItem()->scale() <= 0.001)
        return;
    const float scale = previewScale();
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < regions.count(); ++i) {
        painter->save();
        const bool active = i == regions.activeRegionIndex;
        // The active region grows with the fade's progress and the others are drawn at full size
        // factor. At a progress of 0.25 the new region is at 0.25 while the one fading out is at
        // 0.75. Saving and restoring the painter keeps one region's pens and brushes from reaching
        // the next.
        drawRegion(painter, *regions.region(i), active, regions.centerHandleVisible, scale,
                   active ? float(animationProgress) : 1.0f);
        painter->restore();
    }
    if (fadingRegion && animationProgress < 0.8) {
        painter->save();
        drawRegion(painter, *fadingRegion, true, regions.centerHandleVisible, scale, float(1.0 - animationProgress));
        painter->restore();
    }
}

double InPreviewRegionsControl::collapseAmount(double screenRadius)
{
    return std::clamp((40.0 - screenRadius) / 10.0, 0.0, 1.0);
}

void InPreviewRegionsControl::drawRegion(QPainter* painter, const SingleRegion& region, bool active,
                                         bool brushMode, float scale, float sizeFactor) const
{
    const RegionOverlayStyle& style = overlayStyle;
    // The code set by the hover handler picks what is drawn hot: 1 a collapsed region's mark, 2
    // the centre, 3 the outline, 4 the feather line, 5 to 8 the handles. The same numbers are used
    // by cursorFor, toolTipFor and the mouse handlers, so they must change together.
    const int code = region.hoverHandle;
    QPainterPath inner;
    QPainterPath outer;
    QPolygonF handles;
    QPointF centre;
    region.buildPaths(inner, outer, handles, centre, imageRect(), sizeFactor);
    const bool planar = region.regionType() != Stroke::RadialKind;
    // A radial region's handles fade to a fifth as it shrinks below 40
    // screen pixels of mean inner radius, down to 30, so a small region's
    // handles do not hide it.
    double alpha = 1.0;
    if (active && !planar) {
        const QRectF box = inner.boundingRect();
        // A quarter of width plus height is the mean of the two half axes. An inner box of 80 by
        // 60 at scale 1 gives 35, which is half collapsed, so alpha is 1 - 0.8 * 0.5 = 0.6.
        const double radius = (box.width() + box.height()) / 4.0 * scale;
        alpha = 1.0 - 0.8 * collapseAmount(radius);
    }
    QPen handlePen = style.handlePen;
    QColor penColour = handlePen.color();
    penColour.setAlphaF(alpha);
    handlePen.setColor(penColour);
    const QBrush brush = RegionOverlayStyle::gradientWithAlpha(style.handleBrush, alpha);
    const QBrush hotBrush = RegionOverlayStyle::gradientWithAlpha(style.handleBrushHot, alpha);
    const auto mark = [&](const QPointF& p, double d, bool isHot) {
        painter->setPen(handlePen);
        painter->setBrush(isHot ? hotBrush : brush);
        const QRectF box(p - QPointF(d, d), p + QPointF(d, d));
        if (planar)
            painter->drawRoundedRect(box, 50, 50, Qt::RelativeSize);
        else
            painter->drawEllipse(box);
    };
    // An inactive region, or one at the very start of its growth, is reduced to a single mark at
    // its centre. Its half size of 7 is divided by the scale so that it looks the same at any
    // zoom.
    if (!active || sizeFactor < 0.01f) {
        mark(centre, 7.0 / scale, code == 1);
        return;
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(code == 3 ? style.outlineUnderPenHot : style.outlineUnderPen);
    painter->drawPath(inner);
    painter->setPen(code == 3 ? style.outlinePenHot : style.outlinePen);
    painter->drawPath(inner);
    // The feather line twice, half a pixel apart, so it shows on any image;
    // its dashes keep their length in image pixels.
    const auto* radial = dynamic_cast<const RadialRegion*>(&region);
    const double angle = radial ? double(radial->angle) : 0.0;
    // This offset is at right angles to the region's angle and half a screen pixel long: at angle
    // 0 and scale 1 it is (0, 0.5). The under line is moved by it and the upper line by its
    // opposite. Regions without an angle use 0.
    const QPointF v(-std::sin(angle) * 0.5 / scale, std::cos(angle) * 0.5 / scale);
    painter->setPen(RegionOverlayStyle::dashScaledPen(code == 4 ? style.featherUnderPenHot : style.featherUnderPen,
                                                      scale));
    painter->drawPath(outer.translated(v));
    painter->setPen(RegionOverlayStyle::dashScaledPen(code == 4 ? style.featherPenHot : style.featherPen, scale));
    painter->drawPath(outer.translated(-v));
    const double h = 5.5 / scale;
    // A radial region's centre (the fifth point) is a handle of the brush's
    // regions only; it is hot while the pointer is inside the region.
    for (int i = 0; i < handles.size(); ++i) {
        if (i == 4 && !brushMode)
            continue;
        // Handles 0 to 3 answer to codes 5 to 8, while the centre at index 4 has code 2 instead of
        // following on with 9.
        mark(handles.at(i), h, i == 4 ? code == 2 : code == 5 + i);
    }
}

void InPreviewRegionsControl::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // The old highlight is cleared before the hit test, so at most the region now under the
    // pointer carries a code when paint next reads it.
    regions.clearHover();
    int code = 0;
    const int index = regions.hitTest(event->pos(), imageRect(), code, previewScale());
    if (index >= 0) {
        regions.region(index)->hoverHandle = code;
        regions.region(index)->validate();
    }
    // The pointer moves far more often than it changes handle, so a repaint is asked for when the
    // region or the code differs from last time. The cursor is set on each move, as its angle can
    // change along one outline.
    if (index != hoverIndex || code != hoverCode) {
        hoverIndex = index;
        hoverCode = code;
        QGraphicsItem::update();
    }
    const SingleRegion* hovered = index >= 0 ? regions.region(index).get() : nullptr;
    QGraphicsItem::setCursor(cursorFor(hovered, code, event->pos()));
    QGraphicsItem::setToolTip(toolTipFor(hovered, code));
}

namespace {

enum class DrawnCursor { Resize, Rotate, Expand };

// A cursor pixmap of the resources, or one drawn here when the resources
// lack it: a double-headed arrow (resize), a curved one (rotate) or four
// heads pointing outwards (expand), 16 x 16 device-independent pixels,
// black on a white edge.
QPixmap cursorPixmap(const QString& file, DrawnCursor kind)
{
    QPixmap pixmap(file);
    if (!pixmap.isNull())
        return pixmap;
    pixmap = QPixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    QPainterPath heads;
    switch (kind) {
    case DrawnCursor::Rotate:
        // Moving to the arc's start first matters, because arcTo would otherwise draw a line from
        // the path's current point. The arc starts at 200 degrees and sweeps 230, ending at 70.
        path.arcMoveTo(QRectF(3, 3, 10, 10), 200);
        path.arcTo(QRectF(3, 3, 10, 10), 200, 230);
        heads.addPolygon(QPolygonF({ QPointF(1, 8), QPointF(6, 8), QPointF(3.5, 12) }));
        heads.addPolygon(QPolygonF({ QPointF(10, 2), QPointF(13.5, 5.5), QPointF(9, 6.5) }));
        break;
    case DrawnCursor::Resize:
        path.moveTo(2, 8);
        path.lineTo(14, 8);
        heads.addPolygon(QPolygonF({ QPointF(1, 8), QPointF(5, 4.5), QPointF(5, 11.5) }));
        heads.addPolygon(QPolygonF({ QPointF(15, 8), QPointF(11, 4.5), QPointF(11, 11.5) }));
        break;
    case DrawnCursor::Expand:
        path.moveTo(3, 3);
        path.lineTo(13, 13);
        path.moveTo(13, 3);
        path.lineTo(3, 13);
        heads.addPolygon(QPolygonF({ QPointF(1, 1), QPointF(6, 1.5), QPointF(1.5, 6) }));
        heads.addPolygon(QPolygonF({ QPointF(15, 1), QPointF(14.5, 6), QPointF(10, 1.5) }));
        heads.addPolygon(QPolygonF({ QPointF(1, 15), QPointF(1.5, 10), QPointF(6, 14.5) }));
        heads.addPolygon(QPolygonF({ QPointF(15, 15), QPointF(10, 14.5), QPointF(14.5, 10) }));
        break;
    }
    // White goes first and black on top: strokes of 3.5 and 1.5 leave one pixel of white on each
    // side, so the cursor shows on dark and light images.
    for (const auto& pen : { QPen(Qt::white, 3.5), QPen(Qt::black, 1.5) }) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setBrush(pen.color());
        painter.drawPath(heads);
    }
    return pixmap;
}

// The pixmap turned by angle (radians), its hot spot in the middle.
QCursor rotatedCursor(const QPixmap& pixmap, double angle)
{
    QTransform turn;
    turn.rotateRadians(angle);
    const QPixmap turned = pixmap.transformed(turn, Qt::SmoothTransformation);
    // A turned pixmap grows to hold its corners, a 16 pixel square at 45 degrees becoming about 23
    // wide, so the hot spot is taken from the turned size and not from the original one.
    return QCursor(turned, turned.width() / 2, turned.height() / 2);
}

} // namespace

QCursor InPreviewRegionsControl::cursorFor(const SingleRegion* region, int code, const QPointF& position) const
{
    // Made once, on first use.
    static const QCursor expand(cursorPixmap(QStringLiteral("res:expand_16_cursor.png"), DrawnCursor::Expand));
    // Pixmaps need a running GUI application, which local statics allow for by waiting until the
    // first call. If one of the plain pictures fails to load, its null pixmap is noticed below and
    // a standard Qt cursor takes its place.
    static const QCursor pan(QPixmap(QStringLiteral("res:pan_16_cursor.png")));
    static const QCursor arrowHead(QPixmap(QStringLiteral("res:arrow_head_16_cursor.png")), 0, 0);
    static const QCursor arrow(QPixmap(QStringLiteral("res:arrow_16_cursor.png")), 0, 0);
    static const QPixmap resize = cursorPixmap(QStringLiteral("res:directional_resize_16_cursor.png"), DrawnCursor::Resize);
    static const QPixmap rotate = cursorPixmap(QStringLiteral("res:rotation_16_cursor.png"), DrawnCursor::Rotate);
    const auto* radial = dynamic_cast<const RadialRegion*>(region);
    const bool planar = dynamic_cast<const PlanarRegion*>(region) != nullptr;
    switch (code) {
    case 1:
        return expand;
    case 2:
        return pan.pixmap().isNull() ? QCursor(Qt::SizeAllCursor) : pan;
    case 3:
        if (!region)
            break;
        return rotatedCursor(planar ? rotate : resize, region->angleAt(position, imageRect()));
    case 4:
        if (!region)
            break;
        // A planar region's feather line is straight, so its cursor takes one direction along the
        // whole line, the region's angle plus a quarter turn. For other shapes the direction
        // depends on where the pointer is on the outline.
        return rotatedCursor(resize, planar && radial ? double(radial->angle) + 1.5707964
                                                       : double(region->angleAt(position, imageRect())));
    case 5:
    case 6:
    case 7:
    case 8:
        return arrowHead.pixmap().isNull() ? QCursor(Qt::ArrowCursor) : arrowHead;
    default:
        break;
    }
    return arrow.pixmap().isNull() ? QCursor(Qt::ArrowCursor) : arrow;
}

QString InPreviewRegionsControl::toolTipFor(const SingleRegion* region, int code)
{
    // The same code means different things by shape: code 3 turns a planar region but stretches a
    // radial one, and codes 5 to 8 drag a planar region but stretch and turn a radial one. A null
    // region counts as not planar.
    const bool planar = dynamic_cast<const PlanarRegion*>(region) != nullptr;
    switch (code) {
    case 1:
        return tr("Click to expand this collapsed region");
    case 2:
        return tr("Click to drag this region");
    case 3:
        return planar ? tr("Drag to rotate this region") : tr("Drag to stretch or shrink the region");
    case 4:
        return tr("Drag to increase or decrease feathering");
    case 5:
    case 6:
    case 7:
    case 8:
        return planar ? tr("Click to drag this region") : tr("Drag to stretch and rotate this region");
    default:
        return QString();
    }
}

void InPreviewRegionsControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Ignoring the event leaves it to items beneath this one and keeps the item from becoming the
    // mouse grabber, so no moves or release follow here.
    if ((clickGuard && clickGuard()) || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    grabbedCode = 0;
    const int index = regions.hitTest(event->pos(), imageRect(), grabbedCode, previewScale());
    const int active = regions.activeRegionIndex;
    if (index >= 0 && index == active) {
        SingleRegionPtr region = regions.region(index);
        // The region decides whether the handle starts a drag. If it does, its pointer is kept so
        // that it outlives a removal from the list, and a copy of its state and the press position
        // are kept for drag to measure from.
        dragging = region->beginDrag(event->pos(), grabbedCode, imageRect());
        if (dragging) {
            draggedRegion = region;
            dragStartCopy = std::shared_ptr<SingleRegion>(region->clone());
            pressPos = event->pos();
        }
        event->accept();
        grabArrowsWhileActive();
    } else if (index >= 0) {
        // A press on another region only makes it the active one.
        const SingleRegionPtr previous = activeRegionOrNone();
        regions.setActiveRegion(index, true);
        startFade(previous);
        prepareGeometryChange();
        invalidateShape();
        event->accept();
        grabArrowsWhileActive();
    } else if (active >= 0 && active < regions.count()) {
        // A press beside the regions while one is active gives up the focus and the arrow keys and
        // lets the event through to what lies below.
        QGraphicsItem::clearFocus();
        if (arrowsGrabber)
            arrowsGrabber->release();
        event->ignore();
    } else {
        // With no active region the owner gets the press by signal. Accepting it makes the item
        // the mouse grabber, so the moves and the release also arrive here and are passed on in
        // the same way.
        emit unhandledMousePress(event);
        event->accept();
    }
}

void InPreviewRegionsControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!dragging || !draggedRegion) {
        emit unhandledMouseMove(event);
        return;
    }
    // The region gets the press position and its state at the press on each move, along with the
    // current position, so the result need not be built up from the steps in between.
    draggedRegion->drag(event->pos(), int(event->modifiers()), pressPos, *dragStartCopy, imageRect());
    prepareGeometryChange();
    emitRegionsValue(false, QVariant());
    // A turning handle's cursor follows the pointer round.
    QGraphicsItem::setCursor(cursorFor(draggedRegion.get(), grabbedCode, event->pos()));
}

void InPreviewRegionsControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!dragging || !draggedRegion) {
        emit unhandledMouseRelease(event);
        return;
    }
    // The text is chosen before the code is set back to 0. Codes 2 and 5 are recorded as a move
    // and the other codes as a change.
    const QString text = grabbedCode == 2 || grabbedCode == 5 ? tr("Region;;Moved") : tr("Region;;Changed");
    draggedRegion->endDrag();
    draggedRegion.reset();
    dragStartCopy.reset();
    // The flag is cleared before the undo step goes out, so a value set by a listener in answer to
    // it is accepted again.
    dragging = false;
    grabbedCode = 0;
    emit AddUndoStep(text);
}

void InPreviewRegionsControl::onOriginalSizeChanged()
{
    // Qt must be told before the bounds change, as the scene still has to find the item under its
    // old rectangle; after that the cached shape may be marked stale.
    prepareGeometryChange();
    shapeValid = false;
}

void InPreviewRegionsControl::keyPressEvent(QKeyEvent* event)
{
    const int active = regions.activeRegionIndex;
    if (active < 0 || active >= regions.count() || !parentItem()) {
        QGraphicsItem::keyPressEvent(event);
        return;
    }
    // A hidden item swallows the key, so no region moves unseen and the key does not travel on to
    // a parent.
    if (!QGraphicsItem::isVisible()) {
        event->accept();
        return;
    }
    // One screen pixel in image pixels: at a scale of 2 a press moves the region by 0.5 and a
    // repeat by 1.5.
    double step = 1.0 / previewScale();
    if (event->isAutoRepeat())
        step *= 3;
    QPointF move;
    switch (event->key()) {
    case Qt::Key_Left:
        move = QPointF(-step, 0);
        break;
    case Qt::Key_Up:
        move = QPointF(0, -step);
        break;
    case Qt::Key_Right:
        move = QPointF(step, 0);
        break;
    case Qt::Key_Down:
        move = QPointF(0, step);
        break;
    default:
        QGraphicsItem::keyPressEvent(event);
        return;
    }
    event->accept();
    SingleRegion& region = *regions.region(active);
    const IntRect image = imageRect();
    region.setCenterFromImagePoint(region.centerInImage(image) + move, image);
    prepareGeometryChange();
    shapeValid = false;
    emitRegionsValue(false, QVariant());
}

// The widget's focus and the item's alike: the arrow keys nudge the active
// region only while the control has the focus, so that moving on to another
// control takes them back.
void InPreviewRegionsControl::focusInEvent(QFocusEvent* event)
{
    // Full strength comes with the focus. The arrow keys are taken if a region is active and given
    // back if none is, so that a grab left from before does not outlast its region.
    setOpacity(1.0);
    if (activeRegionOrNone())
        grabArrowsWhileActive();
    else if (arrowsGrabber)
        arrowsGrabber->release();
    QGraphicsItem::focusInEvent(event);
}

void InPreviewRegionsControl::focusOutEvent(QFocusEvent* event)
{
    setOpacity(dimWhenUnfocused ? 0.5 : 1.0);
    if (arrowsGrabber)
        arrowsGrabber->release();
    QGraphicsItem::focusOutEvent(event);
}

