/*
 * Keeps the held paths in one set shared by the process. tryLock polls: it takes the mutex,
 * inserts the path if it is absent, and sleeps with the mutex free so that the holder can release.
 */
#include "PathLock.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QThread>

namespace {

QMutex heldPathsMutex;
QSet<QString> heldPaths;

constexpr int firstSleepMs = 50;
constexpr int longestSleepMs = 400;

} // namespace

PathLock::PathLock(const QString& path)
    : path_(path)
{
}

PathLock::~PathLock()
{
    unlock();
}

bool PathLock::takeIfFree()
{
    if (heldPaths.contains(path_))
        return false;
    heldPaths.insert(path_);
    held_ = true;
    return true;
}

bool PathLock::tryLock(int timeout)
{
    // Waiting for a path this object holds itself would never end.
    if (held_)
        return true;

    // Without waiting, a mutex that is busy for a moment also counts as failure.
    if (timeout == 0) {
        if (!heldPathsMutex.tryLock())
            return false;
        const bool taken = takeIfFree();
        heldPathsMutex.unlock();
        return taken;
    }

    QElapsedTimer timer;
    timer.start();
    int sleepMs = firstSleepMs;
    for (;;) {
        if (timeout < 0) {
            heldPathsMutex.lock();
        } else if (!heldPathsMutex.tryLock(timeout)) {
            return false;
        }
        const bool taken = takeIfFree();
        heldPathsMutex.unlock();
        if (taken)
            return true;
        // With a limit of 100 the tries come at about 0, 50 and 150 ms, and the last still
        // succeeds if the path is free.
        if (timeout > 0 && timer.elapsed() >= timeout)
            return false;
        QThread::msleep(static_cast<unsigned long>(sleepMs));
        if (sleepMs < longestSleepMs)
            sleepMs *= 2;
    }
}

void PathLock::unlock()
{
    // Otherwise destroying an object that never got the path would release another holder's.
    if (!held_)
        return;
    QMutexLocker locker(&heldPathsMutex);
    heldPaths.remove(path_);
    held_ = false;
}
