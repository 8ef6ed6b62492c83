/*
 * Arranges four docks and their latches around a centre widget in a main window. layoutDocks hands
 * out the area side by side and runs again when a side's visibility or extension changes;
 * setDockDimension and fitDocks bring dimensions within the room there is. An event filter on the
 * window watches the pointer: for unlatched sides it runs timers that open or close a dock, and it
 * passes some clicks past the edge on to a latch. Toggling a latch opens or closes its dock and
 * saves both, except while stored state is being restored.
 */
#include "DockMaster.h"

#include "Dock.h"
#include "DockLatch.h"

#include <QGuiApplication>
#include <QHoverEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHoverDelayMs = 500;
// Edge clicks miss the bottom of a vertical latch, where its spacing is.
constexpr int kEdgeClickTrim = 16;

int effectiveMinimum(const QWidget* widget, bool width)
{
    // A widget without a hint reports -1, which the inner max turns into 0. With a set minimum of
    // 200 and a hint of 260 the result is 260.
    const QSize set = widget->minimumSize();
    const QSize hint = widget->minimumSizeHint();
    return width ? std::max(set.width(), std::max(0, hint.width())) : std::max(set.height(), std::max(0, hint.height()));
}

QPoint rounded(const QPointF& point)
{
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

} // namespace

DockMaster::DockMaster(const QString& identifier, const QString& displayName, QMainWindow* window)
    : QWidget(window), window_(window), watchedWindow_(window), identifier_(identifier), displayName_(displayName),
      sides_{DockSide::DockLeft, DockSide::DockRight, DockSide::DockTop, DockSide::DockBottom}
{
    static const int registered = qRegisterMetaType<DockSide>() + qRegisterMetaType<DockCorner>();
    Q_UNUSED(registered)
    setObjectName(QStringLiteral("DockMaster-%1").arg(identifier));
    if (window)
        window->setCentralWidget(this);
    // The order in sides_ is also the order of layout: left and right get the full height, top and
    // bottom the width left between them.
    for (const DockSide side : qAsConst(sides_)) {
        auto* dock = new Dock(this, side);
        dock->hide();
        connect(dock, &Dock::extensionChanged, this, &DockMaster::extensionChanged);
        docks_.insert(side, dock);
        auto* latch = new DockLatch(side, this);
        latch->hide();
        connect(latch, &DockLatch::toggled, this, &DockMaster::latchToggled);
        connect(latch, &DockLatch::cornerTriggered, this, &DockMaster::cornerTriggered);
        latches_.insert(side, latch);
        // Each side has a pair of timers that handleHover starts and stops; the dock moves only
        // when one runs out, so a pointer merely passing by changes nothing.
        auto* open = new QTimer(this);
        open->setSingleShot(true);
        open->setInterval(kHoverDelayMs);
        connect(open, &QTimer::timeout, dock, &Dock::animateOpen);
        openTimers_.insert(side, open);
        auto* close = new QTimer(this);
        close->setSingleShot(true);
        close->setInterval(kHoverDelayMs);
        connect(close, &QTimer::timeout, dock, &Dock::animateClose);
        closeTimers_.insert(side, close);
        if (isVerticalSide(side))
            latch->setFixedWidth(kLatchThickness);
        else
            latch->setFixedHeight(kLatchThickness);
    }
    updateHoverTracking();
    layoutDocks();
    if (window)
        window->installEventFilter(this);
}

DockMaster::~DockMaster()
{
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    // Taking the content out saves its state, which needs docks and latches that still exist.
    for (const DockSide side : qAsConst(sides_)) {
        if (docks_.value(side)->widget())
            setDockWidget(side, nullptr);
    }
}

void DockMaster::setHoverDelay(int milliseconds)
{
    for (QTimer* timer : qAsConst(openTimers_))
        timer->setInterval(milliseconds);
    for (QTimer* timer : qAsConst(closeTimers_))
        timer->setInterval(milliseconds);
}

void DockMaster::setDockWidget(DockSide side, QWidget* widget)
{
    Dock* dock = docks_.value(side);
    DockLatch* latch = latches_.value(side);
    if (dock->widget()) {
        // The content leaves with the size it had before it was extended.
        if (dock->isExtended())
            dock->toggleExtended();
        // The dock's settings group includes the content's name, so this has to come before
        // setWidget.
        dock->saveState();
        latch->saveState();
    }
    dock->setWidget(widget);
    if (!widget)
        return;
    // Restoring a latch may toggle it, and latchToggled would then save in the middle of the
    // restore.
    restoring_ = true;
    // The dock comes first: a latch whose state then changes animates from the restored extension,
    // and one that does not change leaves the dock as it is.
    dock->restoreState();
    latch->restoreState();
    restoring_ = false;
    layoutDocks();
}

void DockMaster::setCenterWidget(QWidget* widget)
{
    centerWidget_ = widget;
    if (!widget)
        return;
    widget->setParent(this);
    widget->setGeometry(centerRect_);
    widget->show();
    widget->lower();
}

void DockMaster::setDockVisible(DockSide side, bool visible)
{
    docks_.value(side)->setVisible(visible);
    latches_.value(side)->setVisible(visible);
    layoutDocks();
    updateHoverTracking();
}

void DockMaster::setExtensionAvailable(DockSide side, bool available)
{
    docks_.value(side)->setExtensionAvailable(available);
}

void DockMaster::deployDock(DockSide side, bool deployed)
{
    setDockVisible(side, deployed);
}

bool DockMaster::isDockVisible(DockSide side) const
{
    return docks_.value(side)->isVisibleTo(this);
}

void DockMaster::setDockResizable(DockSide side, bool resizable)
{
    docks_.value(side)->setResizable(resizable);
}

bool DockMaster::isDockResizable(DockSide side) const
{
    return docks_.value(side)->isResizable();
}

bool DockMaster::isLatched(DockSide side) const
{
    return latches_.value(side)->latchButton()->isChecked();
}

void DockMaster::toggleLatch(DockSide side)
{
    if (isDockVisible(side))
        latches_.value(side)->latchButton()->toggle();
}

void DockMaster::toggleLatches()
{
    // If left and top are latched, the first call releases and remembers both, and the next, with
    // none latched since, latches just those two again. With nothing remembered, every visible
    // side is latched.
    QSet<DockSide> latched;
    for (const DockSide side : qAsConst(sides_)) {
        if (isDockVisible(side) && isLatched(side))
            latched.insert(side);
    }
    if (!latched.isEmpty()) {
        for (const DockSide side : qAsConst(sides_)) {
            if (latched.contains(side))
                toggleLatch(side);
        }
        rememberedLatches_ = latched;
        return;
    }
    for (const DockSide side : qAsConst(sides_)) {
        if (rememberedLatches_.isEmpty() || rememberedLatches_.contains(side))
            toggleLatch(side);
    }
    rememberedLatches_.clear();
}

void DockMaster::setDockActive(DockSide side, bool active)
{
    latches_.value(side)->setActive(active);
}

int DockMaster::dockDimension(DockSide side) const
{
    return docks_.value(side)->dimension();
}

int DockMaster::dockMinimumDimension(DockSide side) const
{
    return docks_.value(side)->minimumDimension();
}

int DockMaster::dockMaximumDimension(DockSide side) const
{
    return docks_.value(side)->maximumDimension();
}

int DockMaster::centerMinimum(DockSide side) const
{
    return centerWidget_ ? effectiveMinimum(centerWidget_, isVerticalSide(side)) : 0;
}

int DockMaster::availableDockDimension(DockSide side) const
{
    const DockSide other = oppositeSide(side);
    const int extent = isVerticalSide(side) ? width() : height();
    const int opposite = isDockVisible(other) ? dockDimension(other) : 0;
    // Both latch strips are taken off whether shown or not, and a closed opposite dock counts with
    // its full dimension, so that there is room when it opens. With an extent of 1000, an opposite
    // dock of 250 and a centre minimum of 300, 450 less the two strips remain. The result can be
    // negative in a small window.
    return extent - opposite - centerMinimum(side) - 2 * kLatchThickness;
}

void DockMaster::setDockDimension(DockSide side, int dimension)
{
    Dock* dock = docks_.value(side);
    int value = std::min(dimension, availableDockDimension(side));
    // The minimum is applied last and wins: with 120 available and a minimum of 150 the dock gets
    // 150.
    value = std::max(value, dock->minimumDimension());
    if (value == dock->dimension())
        return;
    // The size goes first, since setExtension limits the extension to the current dimension; its
    // signal then runs layoutDocks.
    dock->resizeDimension(value);
    if (dock->isOpen())
        dock->setExtension(value);
}

void DockMaster::fitDocks()
{
    // Closed docks shrink before open ones, and prepending makes each list run from the last side
    // back to the first. Take an extent of 1000, a centre minimum of 300, strips of 15 and an open
    // dock of 400 opposite a closed one of 300: the closed one shrinks to 270 if its minimum
    // allows, after which the open one has 400 available and keeps its size.
    QList<DockSide> closed, open;
    for (const DockSide side : qAsConst(sides_)) {
        if (!isDockVisible(side))
            continue;
        (docks_.value(side)->isOpen() ? open : closed).prepend(side);
    }
    for (const QList<DockSide>& list : {closed, open}) {
        for (const DockSide side : list) {
            Dock* dock = docks_.value(side);
            const int available = availableDockDimension(side);
            if (available < dock->dimension()) {
                const int wanted = std::max(available, dock->minimumDimension());
                if (wanted != dock->dimension())
                    setDockDimension(side, wanted);
            }
        }
    }
    for (const DockSide side : qAsConst(sides_)) {
        Dock* dock = docks_.value(side);
        if (dock->dimension() < dock->minimumDimension())
            setDockDimension(side, dock->minimumDimension());
    }
}

void DockMaster::layoutDocks()
{
    QRect remaining = rect();
    for (const DockSide side : qAsConst(sides_)) {
        Dock* dock = docks_.value(side);
        if (!isDockVisible(side))
            continue;
        DockLatch* latch = latches_.value(side);
        QRect bar;
        switch (side) {
        case DockSide::DockTop:
            bar = QRect(remaining.left(), remaining.top(), remaining.width(), latch->height());
            break;
        case DockSide::DockRight:
            bar = QRect(remaining.right() - latch->width() + 1, remaining.top(), latch->width(), remaining.height());
            break;
        case DockSide::DockBottom:
            bar = QRect(remaining.left(), remaining.bottom() - latch->height() + 1, remaining.width(), latch->height());
            break;
        case DockSide::DockLeft:
            bar = QRect(remaining.left(), remaining.top(), latch->width(), remaining.height());
            break;
        }
        latch->setGeometry(bar);
        const int extension = dock->extension();
        QRect area;
        // At extension 0 the dock lies behind its latch and beyond the edge. For a left strip 15
        // wide at x 0 and a dock of 300, x is 14 + 0 - 300 + 1 = -285, and fully out it is 15; the
        // remaining room starts at 15 and at 315. The + 1 is needed because QRect::right() is the
        // last column inside.
        if (isVerticalSide(side)) {
            // The sides laid out first may leave none of the window.
            dock->setFixedHeight(std::max(0, bar.height()));
            const int dimension = dock->width();
            if (side == DockSide::DockRight)
                area = QRect(bar.left() - extension, bar.top(), dimension, bar.height());
            else
                area = QRect(bar.right() + extension - dimension + 1, bar.top(), dimension, bar.height());
        } else {
            dock->setFixedWidth(std::max(0, bar.width()));
            const int dimension = dock->height();
            if (side == DockSide::DockTop)
                area = QRect(bar.left(), bar.bottom() - dimension + 1 + extension, bar.width(), dimension);
            else
                area = QRect(bar.left(), bar.top() - extension, bar.width(), dimension);
        }
        dock->setGeometry(area);
        // The dock slides underneath the strip, so the strip has to stay on top.
        latch->raise();
        switch (side) {
        case DockSide::DockTop: remaining.setTop(area.bottom() + 1); break;
        case DockSide::DockRight: remaining.setRight(area.left() - 1); break;
        case DockSide::DockBottom: remaining.setBottom(area.top() - 1); break;
        case DockSide::DockLeft: remaining.setLeft(area.right() + 1); break;
        }
    }
    centerRect_ = remaining;
    if (centerWidget_)
        centerWidget_->setGeometry(remaining);
}

void DockMaster::extensionChanged()
{
    layoutDocks();
}

void DockMaster::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!isVisible()) {
        // A hidden master only notes the need; showEvent then fits and lays out once, however many
        // resizes came before.
        layoutPending_ = true;
        return;
    }
    fitDocks();
    layoutDocks();
}

void DockMaster::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!layoutPending_)
        return;
    layoutPending_ = false;
    fitDocks();
    layoutDocks();
}

void DockMaster::updateHoverTracking()
{
    // Lets eventFilter skip the hover work while no visible side is unlatched.
    hoverTracking_ = false;
    for (const DockSide side : qAsConst(sides_)) {
        if (isDockVisible(side) && !isLatched(side))
            hoverTracking_ = true;
    }
}

void DockMaster::latchToggled(bool checked)
{
    updateHoverTracking();
    auto* latch = qobject_cast<DockLatch*>(sender());
    if (!latch)
        return;
    const DockSide side = latch->dockSide();
    Dock* dock = docks_.value(side);
    if (checked)
        dock->animateOpen();
    else
        dock->animateClose();
    // animateOpen and animateClose change the open flag at once, so the new state can be saved
    // without waiting for the animation.
    if (!restoring_) {
        latch->saveState();
        dock->saveState();
    }
}

QPoint DockMaster::clamped(const QPoint& position) const
{
    // Only the right and bottom are limited: in a width of 800, x 803 becomes 799 while -3 stays
    // -3.
    return QPoint(std::min(position.x(), width() - 1), std::min(position.y(), height() - 1));
}

void DockMaster::handleHover(const QPoint& windowPosition)
{
    for (const DockSide side : qAsConst(sides_)) {
        // A drag may take the pointer off the dock, which must not close it.
        if (docks_.value(side)->isResizing())
            return;
    }
    const QPoint position = clamped(window_ ? mapFrom(window_, windowPosition) : windowPosition);
    for (const DockSide side : qAsConst(sides_)) {
        if (!isDockVisible(side) || isLatched(side))
            continue;
        Dock* dock = docks_.value(side);
        const QRect latchArea = latches_.value(side)->geometry();
        if (dock->isOpen()) {
            QTimer* close = closeTimers_.value(side);
            // A running timer is not restarted, so the delay counts from the moment the pointer is
            // first seen outside latch and dock; coming back stops it.
            if (latchArea.united(dock->geometry()).contains(position))
                close->stop();
            else if (!close->isActive())
                close->start();
        } else {
            QTimer* open = openTimers_.value(side);
            if (latchArea.contains(position)) {
                if (!open->isActive())
                    open->start();
            } else {
                open->stop();
            }
        }
    }
}

void DockMaster::handleEdgeRelease(const QPoint& windowPosition)
{
    const QPoint release = window_ ? mapFrom(window_, windowPosition) : windowPosition;
    const QPoint press = pressPosition_;
    // A press counts for one release only; (-1, -1) lies in no latch.
    pressPosition_ = QPoint(-1, -1);
    const QPoint clampedPress = clamped(press);
    const QPoint clampedRelease = clamped(release);
    // Inside the master the latch gets its own click, and handling it here as well would toggle it
    // twice. Only a press or release past the right or bottom edge goes on: at a width of 1000, x
    // 1003 becomes 999, which lies in the right latch's columns.
    if (clampedPress == press && clampedRelease == release)
        return;
    for (const DockSide side : qAsConst(sides_)) {
        if (!isDockVisible(side))
            continue;
        QRect area = latches_.value(side)->geometry();
        area.setBottom(area.bottom() - kEdgeClickTrim);
        if (area.contains(clampedPress) && area.contains(clampedRelease)) {
            latches_.value(side)->latchButton()->click();
            return;
        }
    }
}

bool DockMaster::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_.data()) {
        switch (event->type()) {
        case QEvent::HoverMove:
        // Leaving goes the same way as a move, so a pointer gone from the window can start the
        // close timers.
        case QEvent::HoverLeave: {
            auto* hover = static_cast<QHoverEvent*>(event);
            if (hoverTracking_ && hover->modifiers() == Qt::NoModifier &&
                QGuiApplication::mouseButtons() == Qt::NoButton)
                handleHover(rounded(hover->posF()));
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                pressPosition_ = window_ ? mapFrom(window_, rounded(mouse->localPos())) : rounded(mouse->localPos());
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                handleEdgeRelease(rounded(mouse->localPos()));
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
