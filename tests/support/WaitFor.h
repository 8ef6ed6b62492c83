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

// The longest waitWhileProgressing waits however the work moves: well past
// the slowest sanitizer run seen (about five minutes), inside the test
// runner's limit of ten, so that work that moves without ever arriving
// still ends in the test's own failure.
constexpr int kLongestProgressWaitMs = 8 * 60 * 1000;

// waitFor for work whose speed depends on the machine (a sanitizer build on
// a loaded machine): waits as long as `progress` keeps changing, and answers
// the condition once it has stood still for `stallMs` or `limitMs` passed.
inline bool waitWhileProgressing(const std::function<bool()>& condition, const std::function<qint64()>& progress,
                                 int stallMs, int limitMs = kLongestProgressWaitMs)
{
    QElapsedTimer overall;
    overall.start();
    QElapsedTimer still;
    still.start();
    qint64 last = progress();
    while (!condition()) {
        const qint64 now = progress();
        if (now != last) {
            last = now;
            still.restart();
        }
        if (still.elapsed() > stallMs || overall.elapsed() > limitMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
