#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <memory>

// Runs `read` on the thread `object` lives on and answers its value: for
// state that only that thread may touch while it runs (a read from here
// would race with its changes). A thread that does not run changes nothing
// and is read from here. When the thread does not answer within `limitMs`,
// answers `fallback`, and `read` is then never run. This thread's events
// go on meanwhile, as in any wait of a test, so that a thread waiting for
// them cannot hold up the answer.
template <typename Read>
auto readOnItsThread(QObject* object, Read read, decltype(read()) fallback, int limitMs = 30000)
{
    using Value = decltype(read());
    QThread* thread = object->thread();
    if (thread == QThread::currentThread() || !thread->isRunning())
        return read();
    struct Answer
    {
        QMutex mutex;
        QWaitCondition came;
        bool given = false;
        bool abandoned = false;
        Value value{};
    };
    const auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(object, [answer, read] {
        QMutexLocker lock(&answer->mutex);
        if (answer->abandoned)
            return;
        answer->value = read();
        answer->given = true;
        answer->came.wakeAll();
    }, Qt::QueuedConnection);
    QDeadlineTimer deadline(limitMs);
    QMutexLocker lock(&answer->mutex);
    while (!answer->given) {
        // An ended thread no longer changes it, and runs no posted call.
        if (thread->isFinished() || deadline.hasExpired()) {
            answer->abandoned = true;
            return thread->isFinished() ? read() : fallback;
        }
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        lock.relock();
        if (!answer->given)
            answer->came.wait(&answer->mutex, 1);
    }
    return answer->value;
}
