#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs the action on the next modal dialog of the class once it shows, so a
// test can answer a dialog that its code under test runs with exec. Gives up
// (without acting) after a minute.
template <typename Dialog>
void whenModal(std::function<void(Dialog*)> action)
{
    auto* timer = new QTimer(qApp);
    // A minute of waiting, by the clock: on a busy machine the work before
    // the dialog may take longer than many ticks.
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, waited, action] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && waited->elapsed() < 60000)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            action(dialog);
    });
    timer->start(10);
}
