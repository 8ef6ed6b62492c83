#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Millisecond stopwatch on the monotonic clock. Belongs to one thread at a
// time.
class Stopwatch
{
public:
    // Monotonic clock ticks; the timebase converts ticks to nanoseconds.
    using TickSource = std::function<uint64_t()>;

    Stopwatch();
    // A watch reading another tick source (for tests); ticks are nanoseconds.
    explicit Stopwatch(TickSource ticks, uint32_t timebaseNumerator = 1, uint32_t timebaseDenominator = 1);

    // Running: restarts from zero. Stopped: resumes, keeping the time so far.
    void Start();
    // Adds the span since the last start. A stopped watch stays as it is.
    void Stop();
    // Discards the time so far; a running watch goes on from now.
    void Reset();

    uint64_t ElapsedMilliseconds() const;
    bool IsRunning() const { return running_; }

    // "<milliseconds> ms - <label>".
    std::string Report(const std::string& label) const;

    // Nanoseconds of std::chrono::steady_clock.
    static uint64_t SteadyTicks();

private:
    TickSource ticks_;
    bool running_ = false;
    uint32_t timebaseNumerator_ = 1;
    uint32_t timebaseDenominator_ = 1;
    uint64_t start_ = 0;
    uint64_t accumulated_ = 0;
};
