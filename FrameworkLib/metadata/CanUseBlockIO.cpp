/*
 * Answers from memory whether block reading is allowed, asking QSettings on first use and again
 * after a reset; without a stored value the answer is yes.
 */
#include "CanUseBlockIO.h"

#include <QSettings>

#include <atomic>

const char* const CanUseBlockIOKey = "canUseBlockIO";

namespace {
// A stale read only changes how the next file is opened.
std::atomic<bool> cachedValue{true};
std::atomic<bool> cacheValid{false};
} // namespace

bool canUseBlockIO()
{
    if (!cacheValid.load(std::memory_order_acquire)) {
        cachedValue.store(QSettings().value(QLatin1String(CanUseBlockIOKey), true).toBool(),
                          std::memory_order_relaxed);
        // Stored last, with release order, so a thread that sees the flag also sees the value.
        cacheValid.store(true, std::memory_order_release);
    }
    return cachedValue.load(std::memory_order_relaxed);
}

void ResetCanUseBlockIOCache()
{
    cacheValid.store(false, std::memory_order_release);
}
