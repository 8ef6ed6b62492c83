#pragma once

// Brackets long transfers so that the system does not throttle the process
// while the host waits. Linux has no such throttling for ordinary processes,
// so these only keep count; they are called from one thread at a time.
void BeginActivity();
void EndActivity();
// Whether an activity is open (for tests and diagnostics).
bool ActivityActive();
