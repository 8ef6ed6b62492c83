#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace amplon::test {

// Turns the event loop until the condition holds; false after the time.
inline bool UiWait(std::function<bool()> const& condition, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition())
    {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The GUI thread's event loop turns: a timer of its fires times times
// within a minute.
inline bool LoopTurns(int times)
{
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
    ticking.start(1);
    return QTest::qWaitFor([&] { return ticks >= times; }, 60000);
}

} // namespace amplon::test
