/*
 * Measures time as the sum of finished spans plus, while running, the span since start_. Ticks
 * become milliseconds only when read.
 */
#include "Stopwatch.h"

#include <chrono>

uint64_t Stopwatch::SteadyTicks()
{
    auto const since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

Stopwatch::Stopwatch() : Stopwatch(&Stopwatch::SteadyTicks)
{
}

// An empty tick source falls back to the steady clock, and a denominator of 0 becomes 1 to avoid
// dividing by zero.
Stopwatch::Stopwatch(TickSource ticks, uint32_t timebaseNumerator, uint32_t timebaseDenominator)
    : ticks_(ticks ? std::move(ticks) : TickSource(&Stopwatch::SteadyTicks)),
      timebaseNumerator_(timebaseNumerator),
      timebaseDenominator_(timebaseDenominator == 0 ? 1 : timebaseDenominator)
{
}

void Stopwatch::Start()
{
    if (running_)
        accumulated_ = 0;
    start_ = ticks_();
    running_ = true;
}

void Stopwatch::Stop()
{
    if (!running_)
        return;
    accumulated_ += ticks_() - start_;
    running_ = false;
}

void Stopwatch::Reset()
{
    accumulated_ = 0;
    if (running_)
        start_ = ticks_();
}

uint64_t Stopwatch::ElapsedMilliseconds() const
{
    uint64_t const ticks = running_ ? ticks_() - start_ + accumulated_ : accumulated_;
    // Multiplies first to keep precision, and drops fractions: 1999999 ns reads as 1 ms.
    return ticks * timebaseNumerator_ / timebaseDenominator_ / 1000000u;
}

std::string Stopwatch::Report(const std::string& label) const
{
    return std::to_string(ElapsedMilliseconds()) + " ms - " + label;
}
