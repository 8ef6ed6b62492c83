#include "WindowFrameFit.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

void WindowFrameFit::keepOn(QWidget* window, const QRect& area)
{
    if (!window || area.isEmpty())
        return;
    // One watcher: a later placement replaces the area of an earlier one.
    if (auto* earlier = window->findChild<WindowFrameFit*>(QString(), Qt::FindDirectChildrenOnly))
        delete earlier;
    new WindowFrameFit(window, area);
}

WindowFrameFit::WindowFrameFit(QWidget* window, const QRect& area)
    : QObject(window), window_(window), area_(area)
{
    window->installEventFilter(this);
}

QRect WindowFrameFit::fitted(const QRect& frame, const QMargins& borders, const QRect& area)
{
    if (frame.isEmpty() || area.isEmpty())
        return frame;
    // Wider or taller than the area by its borders alone: the window itself
    // filled the area. A window the user left reaching past a screen's edge
    // fits on it and keeps its place.
    QRect out = frame;
    const int overX = frame.width() - area.width();
    if (overX > 0 && overX <= borders.left() + borders.right()) {
        out.setLeft(area.left());
        out.setRight(area.right());
    }
    const int overY = frame.height() - area.height();
    if (overY > 0 && overY <= borders.top() + borders.bottom()) {
        out.setTop(area.top());
        out.setBottom(area.bottom());
    }
    return out;
}

bool WindowFrameFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_
        || (event->type() != QEvent::Show && event->type() != QEvent::Move && event->type() != QEvent::Resize))
        return false;
    // An X window manager's frame arrives with a move after the window is
    // shown, other platforms' may be there at the show; until then the frame
    // is the window itself.
    const QRect frame = window_->frameGeometry();
    const QRect client = window_->geometry();
    if (!window_->isVisible() || frame == client)
        return false;
    const QMargins borders(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect wanted = fitted(frame, borders, area_);
    deleteLater();
    window_->removeEventFilter(this);
    if (wanted != frame && !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // A minimum as large as the area itself would keep the frame past
        // it by the borders.
        const QRect client = wanted.marginsRemoved(borders);
        window_->setMinimumSize(window_->minimumSize().boundedTo(client.size()));
        window_->setGeometry(client);
    }
    return false;
}
