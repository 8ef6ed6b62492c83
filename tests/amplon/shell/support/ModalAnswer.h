#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace amplon::test {

// Runs action on the next modal window that opens (a dialog's exec or a
// menu), from inside its own event loop.
inline void WhenModalOpens(std::function<void(QWidget*)> action, QWidget* previous = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, previous] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            modal = QApplication::activePopupWidget();
        if (!modal || modal == previous || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

} // namespace amplon::test
