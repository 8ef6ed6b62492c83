#pragma once

#include "StorageVolume.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// A volume source behind a gate: while it is closed, asking for the mounted
// volumes waits, as on a dead network mount, until the test opens it. A wait
// ends by itself after a while so that a regression fails instead of hanging.
template <class Source>
class GatedVolumeSource : public Source
{
public:
    using Source::Source;

    QList<StorageVolume> mountedVolumes() const override
    {
        QMutexLocker lock(&mutex_);
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++mainThreadCalls_;
        // The list is taken as asked and handed over late, as a slow mount
        // table would.
        const QList<StorageVolume> volumes = Source::mountedVolumes();
        waitForOpen();
        return volumes;
    }

    // The write attempt on a volume waits at the gate as well.
    bool isReadOnly(const StorageVolume& volume) const override
    {
        QMutexLocker lock(&mutex_);
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++mainThreadCalls_;
        const bool readOnly = Source::isReadOnly(volume);
        waitForOpen();
        return readOnly;
    }

    void close()
    {
        QMutexLocker lock(&mutex_);
        closed_ = true;
    }
    void open()
    {
        QMutexLocker lock(&mutex_);
        closed_ = false;
        opened_.wakeAll();
    }
    int waiting() const
    {
        QMutexLocker lock(&mutex_);
        return waiting_;
    }
    int mainThreadCalls() const
    {
        QMutexLocker lock(&mutex_);
        return mainThreadCalls_;
    }

private:
    // Called with the mutex held.
    void waitForOpen() const
    {
        ++waiting_;
        if (closed_)
            opened_.wait(&mutex_, 10000);
        --waiting_;
    }

    mutable QMutex mutex_;
    mutable QWaitCondition opened_;
    mutable int waiting_ = 0;
    mutable int mainThreadCalls_ = 0;
    bool closed_ = false;
};
