/*
 * Runs a modal pick of a point on top of an ordinary tool button. A click starts it; from then on
 * an application-wide event filter swallows presses, turns moves into live positions and lets the
 * release end the pick. setPicking() is the one place that installs or removes the filter and the
 * override cursor, so the ways of ending a pick all go through it. A paused pick is a finished one
 * with paused_ set, which lets it start again later.
 */
#include "CenterPickButton.h"

#include <QApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>

CenterPickButton::CenterPickButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setIconSize(QSize(20, 20));
    showIcons(false);
    connect(this, &QToolButton::clicked, this, &CenterPickButton::startPicking);
}

CenterPickButton::~CenterPickButton()
{
    // Without this a button destroyed during a pick would leave the placement cursor on the whole
    // application.
    setPicking(false);
}

void CenterPickButton::showIcons(bool picking)
{
    QIcon icon;
    if (picking) {
        icon.addFile(QStringLiteral(":/res/vignette-reset.png"));
    } else {
        icon.addFile(QStringLiteral(":/res/vignette-center.png"), QSize(), QIcon::Normal);
        icon.addFile(QStringLiteral(":/res/vignette-hover.png"), QSize(), QIcon::Active);
        icon.addFile(QStringLiteral(":/res/vignette-disabled.png"), QSize(), QIcon::Disabled);
    }
    setIcon(icon);
}

void CenterPickButton::setPicking(bool picking)
{
    // Override cursors form a stack, so each push needs exactly one restore; this guard keeps the
    // two paired when the same state is set twice.
    if (picking == picking_)
        return;
    picking_ = picking;
    paused_ = false;
    showIcons(picking);
    if (picking) {
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(QCursor(QPixmap(QStringLiteral(":/res/vignette-placement.png"))));
    } else {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    emit pickingCenterChanged(picking);
}

void CenterPickButton::startPicking()
{
    if (picking_)
        return;
    emit hoverLeave();
    emit ChangeShowOriginal(true);
    // Comes after ChangeShowOriginal(true): a listener that answers that signal at once with
    // setPickingPaused(true) finds no pick running and so does not stop the one being started.
    setPicking(true);
    emit resetToDefaultPosition(false);
}

void CenterPickButton::setPickingPaused(bool paused)
{
    if (paused) {
        if (paused_ || !picking_)
            return;
        setPicking(false);
        emit ChangeShowOriginal(false);
        emit resetToDefaultPosition(true);
        // Set last, because setPicking() clears it, and because a setPickingPaused(false) called
        // from one of the signals above must not restart the pick.
        paused_ = true;
        return;
    }
    if (!paused_)
        return;
    paused_ = false;
    startPicking();
}

void CenterPickButton::endPickAt(QObject* watched, const QPoint& globalPos)
{
    // Ends the pick before any signal goes out, so listeners see isPicking() false and the filter
    // gone.
    setPicking(false);
    emit ChangeShowOriginal(false);
    if (watched == this) {
        emit resetToDefaultPosition(true);
        return;
    }
    // Only a release over the preview (a graphics view's viewport) fixes the
    // point; elsewhere the centre stays where the last move put it, with no
    // undo step. The widget under the pointer decides, not the one the press
    // grabbed.
    QWidget* under = QApplication::widgetAt(globalPos);
    if (under && qobject_cast<QGraphicsView*>(under->parentWidget()))
        emit positionSelected(globalPos, true);
}

void CenterPickButton::enterEvent(QEvent* event)
{
    emit hoverEnter();
    QToolButton::enterEvent(event);
}

void CenterPickButton::leaveEvent(QEvent* event)
{
    emit hoverLeave();
    QToolButton::leaveEvent(event);
}

bool CenterPickButton::eventFilter(QObject* watched, QEvent* event)
{
    // The filter also sees the native window objects, which get a mouse event before the widget
    // does. Swallowing it there would keep it from ever reaching a widget and hide which one was
    // meant.
    if (picking_ && watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The button's own presses are swallowed too, so a click on it during a pick emits no
            // clicked and starts no new pick.
            return true;
        case QEvent::MouseMove:
            if (watched == this)
                emit resetToDefaultPosition(false);
            else
                emit positionSelected(static_cast<QMouseEvent*>(event)->globalPos(), false);
            return true;
        case QEvent::MouseButtonRelease:
            endPickAt(watched, static_cast<QMouseEvent*>(event)->globalPos());
            return true;
        case QEvent::ShortcutOverride:
            // Escape is the pick's while it runs, not a window command's.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // Accepting the override makes Qt deliver Escape as a plain key press, which the
                // block below then handles.
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
    }
    if (picking_) {
        const bool escape = event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        // Outside the widget check, since ApplicationDeactivate goes to the application object. It
        // is passed on for others to see, while Escape is used up. No position signal is sent in
        // either case.
        if (escape || event->type() == QEvent::ApplicationDeactivate) {
            setPicking(false);
            emit ChangeShowOriginal(false);
            return escape;
        }
    }
    return QToolButton::eventFilter(watched, event);
}
