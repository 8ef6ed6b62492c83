#pragma once

#include <chrono>

namespace amplon {

// Keeps the driving thread's event loop turning during long work on that
// thread: Maybe processes pending events once the interval has passed since
// the last turn. Does nothing without an application object.
class EventTurns
{
public:
    explicit EventTurns(std::chrono::milliseconds interval = std::chrono::milliseconds(20));

    void Now();
    void Maybe();

private:
    std::chrono::steady_clock::duration interval;
    std::chrono::steady_clock::time_point last;
};

} // namespace amplon
