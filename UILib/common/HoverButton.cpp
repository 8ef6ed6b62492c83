#include "HoverButton.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>

namespace {
// A pointer that leaves faster than the window system reports is caught this
// long after the enter.
constexpr int kLeaveCheckMs = 50;
} // namespace

HoverButton::HoverButton(QWidget* parent) : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(true);
}

HoverButton::~HoverButton()
{
    removeWindowFilter();
}

void HoverButton::setActivated(bool activated)
{
    if (activated_ == activated)
        return;
    activated_ = activated;
    emit activatedChanged(activated);
}

void HoverButton::enterEvent(QEvent* event)
{
    hovered_ = true;
    if (!isChecked())
        setActivated(true);
    QTimer::singleShot(kLeaveCheckMs, this, [this] {
        if (testAttribute(Qt::WA_UnderMouse) && !rect().contains(mapFromGlobal(QCursor::pos()))) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(this, &leave);
        }
    });
    // The button's own window stands for the main window: it is the window
    // whose deactivation takes the pointer away from the button.
    if (!filteredWindow_ && window() != this) {
        filteredWindow_ = window();
        filteredWindow_->installEventFilter(this);
    }
    QToolButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event)
{
    if (!isChecked())
        setActivated(false);
    hovered_ = false;
    removeWindowFilter();
    QToolButton::leaveEvent(event);
}

bool HoverButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == filteredWindow_ && event->type() == QEvent::WindowDeactivate && hovered_) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(this, &leave);
    }
    return QToolButton::eventFilter(watched, event);
}

void HoverButton::checkStateSet()
{
    QToolButton::checkStateSet();
    if (!hovered_)
        setActivated(isChecked());
}

void HoverButton::removeWindowFilter()
{
    if (filteredWindow_)
        filteredWindow_->removeEventFilter(this);
    filteredWindow_ = nullptr;
}
