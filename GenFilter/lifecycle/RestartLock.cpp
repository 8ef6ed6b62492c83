#include "RestartLock.h"

#include "LogToConsole.h"

RestartLock::RestartLock(const QString& key)
    : segment(key)
{
}

RestartLock::~RestartLock()
{
    release();
}

bool RestartLock::acquire()
{
    if (held)
        return true;
    // Attach first: creating the segment here resets its semaphore to
    // "free", which would break the lock of a process that holds it.
    if (!segment.isAttached() && !segment.attach(QSharedMemory::ReadWrite)) {
        if (!segment.create(1, QSharedMemory::ReadWrite)) {
            // Made by another process in the meantime.
            if (segment.error() != QSharedMemory::AlreadyExists || !segment.attach(QSharedMemory::ReadWrite))
                return false;
        }
    }
    held = segment.lock();
    return held;
}

void RestartLock::release()
{
    if (held)
        segment.unlock();
    held = false;
    if (segment.isAttached())
        segment.detach();
}

int RestartLock::takeHandOver(const QStringList& arguments, const QString& key)
{
    int handedOver = 0;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) != QLatin1String("--restart"))
            continue;
        RestartLock lock(key);
        if (lock.acquire())
            ++handedOver;
        else
            LogToConsole(QStringLiteral("QSharedMemory failed: %1").arg(lock.errorString()));
        lock.release();
    }
    return handedOver;
}
