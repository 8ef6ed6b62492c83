#pragma once

#include <functional>

// Delivers the calling thread's events until `condition` holds or
// `limitMs` have passed; returns the condition's last value.
bool waitUntil(const std::function<bool()>& condition, int limitMs = 10000);

// Delivers the calling thread's events for about `ms` milliseconds.
void processEventsFor(int ms);
