#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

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

} // namespace amplon::test
