#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

// Runs the event loop until the condition holds or the limit passes;
// answers the condition.
inline bool waitFor(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// waitFor for work whose speed depends on the machine (a sanitizer build on
// a loaded machine): waits as long as `progress` keeps changing, and answers
// the condition once it has stood still for `stallMs`.
inline bool waitWhileProgressing(const std::function<bool()>& condition, const std::function<qint64()>& progress,
                                 int stallMs)
{
    QElapsedTimer still;
    still.start();
    qint64 last = progress();
    while (!condition()) {
        const qint64 now = progress();
        if (now != last) {
            last = now;
            still.restart();
        } else if (still.elapsed() > stallMs) {
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
