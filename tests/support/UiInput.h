#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QSpontaneKeyEvent>

// Real input events for widget tests, sent the way the window system would
// deliver them where the offscreen platform does not: enter and leave with
// the under-mouse state, hover moves, wheel turns, and drags whose moves
// carry the held button.
namespace UiInput {

inline void enter(QWidget* widget, const QPoint& position = QPoint(2, 2))
{
    widget->setAttribute(Qt::WA_UnderMouse, true);
    QEnterEvent event(position, widget->mapTo(widget->window(), position), widget->mapToGlobal(position));
    QApplication::sendEvent(widget, &event);
}

inline void leave(QWidget* widget)
{
    widget->setAttribute(Qt::WA_UnderMouse, false);
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

inline void hover(QWidget* widget, const QPoint& position, QEvent::Type type = QEvent::HoverMove,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QHoverEvent event(type, QPointF(position), QPointF(position), modifiers);
    QApplication::sendEvent(widget, &event);
}

// One wheel event at the position; angleDelta in eighths of a degree (120 a
// notch). As the window system's would, an ignored event goes on to the
// parents (Qt passes on only spontaneous ones itself). True when a widget
// took it.
inline bool wheel(QWidget* widget, const QPoint& position, const QPoint& angleDelta,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool inverted = false)
{
    QPoint at = position;
    for (QWidget* target = widget; target; target = target->parentWidget()) {
        QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), angleDelta, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, inverted);
        QApplication::sendEvent(target, &event);
        if (event.isAccepted())
            return true;
        if (target->isWindow())
            break;
        at = target->mapToParent(at);
    }
    return false;
}

// A mouse event at a point of the screen (which a widget that moves under
// the pointer sees at another place of its own each time).
inline void mouseAtScreen(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
                          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint local = widget->mapFromGlobal(global);
    QMouseEvent event(type, QPointF(local), QPointF(widget->window()->mapFromGlobal(global)), QPointF(global), button,
                      buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void mouse(QWidget* widget, QEvent::Type type, const QPoint& position, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouseAtScreen(widget, type, widget->mapToGlobal(position), button, buttons, modifiers);
}

// Press at `from`, moves in steps with the button held, release at `to`:
// the pointer's path is fixed on the screen, whether the widget follows it
// (a splitter handle, say) or not.
inline void drag(QWidget* widget, const QPoint& from, const QPoint& to, int steps = 4,
                 Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint start = widget->mapToGlobal(from);
    const QPoint delta = to - from;
    mouseAtScreen(widget, QEvent::MouseButtonPress, start, button, button, modifiers);
    for (int step = 1; step <= steps; ++step)
        mouseAtScreen(widget, QEvent::MouseMove, start + delta * step / steps, Qt::NoButton, button, modifiers);
    mouseAtScreen(widget, QEvent::MouseButtonRelease, start + delta, button, Qt::NoButton, modifiers);
}

inline void click(QWidget* widget, const QPoint& position, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(widget, QEvent::MouseButtonPress, position, button, button, modifiers);
    mouse(widget, QEvent::MouseButtonRelease, position, button, Qt::NoButton, modifiers);
}

// Press, release, double-click and release, as the window system sends a
// double click.
inline void doubleClick(QWidget* widget, const QPoint& position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    click(widget, position, Qt::LeftButton, modifiers);
    mouse(widget, QEvent::MouseButtonDblClick, position, Qt::LeftButton, Qt::LeftButton, modifiers);
    mouse(widget, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton, modifiers);
}

// Through the window, as the window system hands its events over: the
// window finds the widget under the point, sends enter and leave, gives the
// focus by policy and passes an ignored wheel turn on to the parents. The
// point is one of the screen; `window` is any widget of the window.
inline void toWindow(QWidget* window, QInputEvent* event)
{
    // Each its own time, as the window system stamps them.
    static ulong timestamp = 1000;
    event->setTimestamp(++timestamp);
    QSpontaneKeyEvent::setSpontaneous(event);
    qApp->notify(window->window()->windowHandle(), event);
}

inline void pointerAt(QWidget* window, const QPoint& global, Qt::MouseButtons buttons = Qt::NoButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* handle = window->window()->windowHandle();
    const QPointF local = handle->mapFromGlobal(global);
    // The pointer comes into the window first, as on a screen.
    static QPointer<QWindow> entered;
    if (entered != handle) {
        QEnterEvent enter(local, local, QPointF(global));
        QSpontaneKeyEvent::setSpontaneous(&enter);
        qApp->notify(handle, &enter);
        entered = handle;
    }
    QMouseEvent event(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton, buttons, modifiers);
    toWindow(window, &event);
}

inline void buttonAt(QWidget* window, QEvent::Type type, const QPoint& global,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* handle = window->window()->windowHandle();
    const QPointF local = handle->mapFromGlobal(global);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton, held, modifiers);
    toWindow(window, &event);
}

// One wheel notch (120) down by default.
inline void turnAt(QWidget* window, const QPoint& global, int delta = -120,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* handle = window->window()->windowHandle();
    const QPointF local = handle->mapFromGlobal(global);
    QWheelEvent event(local, QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    toWindow(window, &event);
}

} // namespace UiInput
