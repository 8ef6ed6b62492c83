#pragma once

#include <QSharedMemory>
#include <QString>
#include <QStringList>

// The lock through which a restarting process hands over to its successor: a
// one-byte shared-memory segment used only for its inter-process lock. The
// old process holds the lock while it starts its successor; the successor
// takes the lock once (waiting while it is held) before it starts up. The
// lock is a semaphore that the system releases when its holder dies, so a
// crashed predecessor never blocks the successor.
class RestartLock
{
public:
    static constexpr const char* kDefaultKey = "lumivanerestart";

    explicit RestartLock(const QString& key = QString::fromLatin1(kDefaultKey));
    ~RestartLock();
    RestartLock(const RestartLock&) = delete;
    RestartLock& operator=(const RestartLock&) = delete;

    // Attaches to the segment, or creates it when missing, and takes its
    // lock (waiting while another process holds it). False on any failure,
    // with errorString() telling why.
    bool acquire();
    // Releases the lock when held and drops the segment.
    void release();
    bool isHeld() const { return held; }
    QString errorString() const { return segment.errorString(); }

    // The new process's side: for every argument that is exactly
    // "--restart", acquires and releases the lock once; a failure is logged
    // as "QSharedMemory failed: <reason>" and start-up goes on. Returns the
    // number of hand-overs that succeeded.
    static int takeHandOver(const QStringList& arguments, const QString& key = QString::fromLatin1(kDefaultKey));

private:
    QSharedMemory segment;
    bool held = false;
};
