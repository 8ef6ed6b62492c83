#pragma once

#include <QString>

// Serialises access to one file path inside the process: only one PathLock
// at a time holds a given path (exact comparison). Released by unlock() or
// when the object goes.
//
// Time limits of tryLock: negative waits without limit, 0 does not wait,
// positive is a limit in milliseconds. While the path is held elsewhere the
// waiter sleeps 50, 100, 200, then 400 ms between tries.
class PathLock
{
public:
    explicit PathLock(const QString& path);
    ~PathLock();

    PathLock(const PathLock&) = delete;
    PathLock& operator=(const PathLock&) = delete;

    // True once this object holds the path (at once when it already does).
    bool tryLock(int timeout);
    // Releases the path when this object holds it.
    void unlock();

    bool isHeld() const { return held_; }
    const QString& path() const { return path_; }

private:
    // Adds the path to the held set when it is free; the caller holds the mutex.
    bool takeIfFree();

    QString path_;
    bool held_ = false;
};
