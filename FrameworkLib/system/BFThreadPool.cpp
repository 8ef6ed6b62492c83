#include "BFThreadPool.h"

#include "BFThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kReserveSize = 16;
constexpr int kCleanupIntervalMs = 60000;
constexpr int kStopAllDeadlineMs = 5000;
constexpr unsigned long kStopAllPollMs = 50;
constexpr int kShutdownWaitMs = 2000;
const QString kDefaultProfileEntry = QStringLiteral("*__DEFAULT__*");

} // namespace

BFThreadPool* BFThreadPool::instance()
{
    static BFThreadPool pool;
    // Its threads end when the application object goes, not among the static
    // destructors: a pooled event loop still running then would deliver what
    // was posted to its worker (a deleteLater) through the application
    // already gone. Registered before any user of the pool registers its own
    // routine, so it runs after theirs (the routines run last first).
    static const bool registered = [] {
        qAddPostRoutine([] { pool.endThreads(); });
        return true;
    }();
    Q_UNUSED(registered);
    return &pool;
}

BFThreadPool::BFThreadPool()
{
    {
        QMutexLocker locker(&mutex);
        createReserve();
    }
    priorityProfiles.insert(QStringLiteral("DB_MAIN"),
                            {{QStringLiteral("DB_MAIN"), QThread::NormalPriority},
                             {kDefaultProfileEntry, QThread::LowPriority}});
    QTimer::singleShot(kCleanupIntervalMs, this, &BFThreadPool::_cleanupThreads);
}

BFThreadPool::~BFThreadPool()
{
    QList<QThread*> threadsToStop;
    {
        // Not held while waiting: a finishing run may still call into the pool.
        QMutexLocker locker(&mutex);
        threadsToStop.swap(allThreads);
        idleThreads.clear();
    }
    for (QThread* thread : qAsConst(threadsToStop))
        thread->quit();
    const QDeadlineTimer deadline(kShutdownWaitMs);
    for (QThread* thread : qAsConst(threadsToStop)) {
        // A thread whose worker is still busy is left running: destroying a
        // running QThread ends the process.
        if (thread->wait(deadline))
            delete thread;
    }
}

void BFThreadPool::endThreads()
{
    requestAbortAll();
    QList<QThread*> running;
    {
        QMutexLocker locker(&mutex);
        running = allThreads;
    }
    // A thread deletes what was left to deleteLater as it ends.
    for (QThread* thread : qAsConst(running))
        thread->quit();
    const QDeadlineTimer deadline(kShutdownWaitMs);
    for (QThread* thread : qAsConst(running))
        thread->wait(deadline);
}

void BFThreadPool::createReserve()
{
    const int first = allThreads.size();
    for (int index = first; index < first + kReserveSize; ++index) {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("BFTP%1").arg(index));
        allThreads.append(thread);
        idleThreads.append(thread);
    }
}

void BFThreadPool::addThread(const QString& name, BFThread* worker, const QString& group, bool startNow)
{
    if (!worker)
        return;
    worker->setThreadName(QStringLiteral("BFTP: %1").arg(name));
    worker->setGroupName(group);
    threads.insert(name, worker);
    if (!group.isEmpty())
        groups[group].append(name);
    if (startNow)
        start(name);
}

void BFThreadPool::removeThread(BFThread* worker)
{
    if (!worker)
        return;
    for (auto it = threads.begin(); it != threads.end();) {
        if (it.value() != worker) {
            ++it;
            continue;
        }
        const QString name = it.key();
        it = threads.erase(it);
        for (auto group = groups.begin(); group != groups.end(); ++group)
            group->removeAll(name);
    }
}

void BFThreadPool::deleteWorker(QObject* worker)
{
    if (!worker)
        return;
    // Forgotten first: a worker deleted on its own thread would otherwise be
    // read by stopAll while it goes.
    if (auto* pooled = qobject_cast<BFThread*>(worker))
        removeThread(pooled);
    // A deleteLater posted to a thread that has ended (the pools stop before
    // the window goes at a quit) is never delivered.
    QThread* thread = worker->thread();
    if (!thread || thread == QThread::currentThread() || !thread->isRunning())
        delete worker;
    else
        worker->deleteLater();
}

void BFThreadPool::start(const QString& name)
{
    BFThread* worker = threads.value(name);
    if (!worker)
        return;

    QMutexLocker locker(&mutex);
    if (idleThreads.isEmpty())
        createReserve();

    QThread* thread = worker->thread();
    if (thread == this->thread()) {
        thread = idleThreads.takeFirst();
        worker->moveToThread(thread);
    }
    thread->setObjectName(worker->threadName());
    if (!thread->isRunning())
        thread->start(QThread::InheritPriority);
    applyPriority(worker, worker->priority());
    QMetaObject::invokeMethod(worker, "_processInternal", Qt::QueuedConnection);
}

void BFThreadPool::start(BFThread* worker)
{
    const QString name = nameOf(worker);
    if (!name.isNull())
        start(name);
}

QString BFThreadPool::nameOf(BFThread* worker) const
{
    if (!worker)
        return QString();
    for (auto it = threads.cbegin(); it != threads.cend(); ++it) {
        if (it.value() == worker)
            return it.key();
    }
    return QString();
}

void BFThreadPool::requestAbort(const QString& name, bool isGroup)
{
    if (!isGroup) {
        if (BFThread* worker = threads.value(name))
            worker->requestAbort();
        return;
    }
    for (const QString& member : groups.value(name)) {
        if (BFThread* worker = threads.value(member))
            worker->requestAbort();
    }
}

void BFThreadPool::releaseGroups()
{
    QMutexLocker locker(&mutex);
    for (auto group = groups.begin(); group != groups.end(); ++group)
        group->clear();
}

void BFThreadPool::requestAbortAll()
{
    for (BFThread* worker : registeredWorkers())
        worker->requestAbort();
}

void BFThreadPool::stopAll()
{
    const QList<BFThread*> workers = registeredWorkers();
    for (BFThread* worker : workers)
        worker->requestAbort();
    for (BFThread* worker : workers) {
        // A worker never started still lives on the pool's own thread; that
        // thread is not ours to stop (quitting it would end any later event
        // loop there at once).
        if (worker->thread() != this->thread())
            worker->thread()->quit();
    }

    const QDeadlineTimer deadline(kStopAllDeadlineMs);
    for (;;) {
        bool anyRunning = false;
        for (BFThread* worker : workers) {
            if (worker->isRunning()) {
                anyRunning = true;
                break;
            }
        }
        if (!anyRunning || deadline.hasExpired())
            return;
        QThread::msleep(kStopAllPollMs);
    }
}

void BFThreadPool::setPriority(const QString& name, int priority)
{
    if (BFThread* worker = threads.value(name))
        applyPriority(worker, priority);
}

void BFThreadPool::setPriority(BFThread* worker, int priority)
{
    const QString name = nameOf(worker);
    if (!name.isNull())
        setPriority(name, priority);
}

void BFThreadPool::applyPriority(BFThread* worker, int priority)
{
    worker->storePriority(priority);
    QThread* thread = worker->thread();
    if (thread == this->thread())
        return; // not started yet: applied at its first start

    QThread::Priority threadPriority;
    if (priority == BFThread::LowPriorityIdle) {
        worker->setLowPriorityFlag();
        threadPriority = QThread::IdlePriority;
    } else {
        worker->clearLowPriorityFlag();
        threadPriority = QThread::Priority(priority);
    }
    // Inherit can only be chosen at thread start; other values are not priorities.
    if (threadPriority >= QThread::IdlePriority && threadPriority <= QThread::TimeCriticalPriority &&
        thread->isRunning())
        thread->setPriority(threadPriority);
}

void BFThreadPool::applyPriorityProfile(const QString& profileName)
{
    if (!priorityProfiles.contains(profileName))
        return;
    const QMap<QString, int> profile = priorityProfiles.value(profileName);
    const int defaultPriority = profile.value(kDefaultProfileEntry, QThread::NormalPriority);

    for (auto it = threads.cbegin(); it != threads.cend(); ++it) {
        if (it.value())
            applyPriority(it.value(), profile.value(it.key(), defaultPriority));
    }
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const int priority = profile.value(it.key(), defaultPriority);
        for (const QString& member : it.value()) {
            if (BFThread* worker = threads.value(member))
                applyPriority(worker, priority);
        }
    }
}

QStringList BFThreadPool::threadNames() const
{
    QMutexLocker locker(&mutex);
    QStringList names;
    for (QThread* thread : allThreads)
        names << thread->objectName();
    return names;
}

int BFThreadPool::idleThreadCount() const
{
    QMutexLocker locker(&mutex);
    return idleThreads.size();
}

void BFThreadPool::_cleanupThreads()
{
    {
        QMutexLocker locker(&mutex);
        while (idleThreads.size() > kReserveSize && allThreads.size() > kReserveSize) {
            QThread* thread = idleThreads.takeFirst();
            allThreads.removeOne(thread);
            thread->deleteLater(); // never started
        }
    }
    QTimer::singleShot(kCleanupIntervalMs, this, &BFThreadPool::_cleanupThreads);
}

QList<BFThread*> BFThreadPool::registeredWorkers() const
{
    QList<BFThread*> workers;
    for (const QPointer<BFThread>& worker : threads) {
        if (worker)
            workers << worker.data();
    }
    return workers;
}
