#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

class InotifyInstance;

namespace Brackenfold {

// Timing and seams of the folder watcher. The defaults are the product's;
// tests shorten the intervals, freeze the clock or stand in for the kernel.
struct WatcherOptions {
    // A file event is reported once its file has been quiet this long.
    int quietTimeMs = 1000;
    // Interval of the pass over held-back file events.
    int delayIntervalMs = 1501;
    // How long the stream waits for the second half of a rename.
    int renamePairingMs = 50;
    // Local time; empty means QDateTime::currentDateTime.
    std::function<QDateTime()> clock;
    // The kernel interface; empty means a real inotify instance.
    std::function<std::unique_ptr<InotifyInstance>()> makeInotify;

    QDateTime now() const;
    std::unique_ptr<InotifyInstance> createInotify() const;
};

} // namespace Brackenfold
