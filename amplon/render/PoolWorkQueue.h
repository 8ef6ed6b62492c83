#pragma once

#include <functional>

namespace amplon {

// Runs work on Qt's global thread pool, handing it over through a queue of
// our own under a std::mutex. Qt's pool passes a runnable to its thread
// under locks ThreadSanitizer cannot see; through this queue the hand-over
// is ordered where it can, and the one runnable the pool is given is made
// once and never freed.
class PoolWorkQueue
{
public:
    // work runs once, on a thread of the global pool.
    static void Post(std::function<void()> work);
};

} // namespace amplon
