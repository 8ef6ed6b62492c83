#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class BFThread;
class QThread;

// Runs long-lived workers (BFThread), each on a thread of its own kept for
// life. Threads are created sixteen at a time ahead of need ("BFTP<index>")
// and renamed "BFTP: <worker name>" when given to a worker; every start
// renames the thread, applies the worker's priority and queues one run.
//
// The program uses the one instance() from the main thread; the name, group
// and profile tables are not locked. Workers are owned by their registering
// code and must outlive their registration; a deleted worker is skipped.
class BFThreadPool : public QObject
{
    Q_OBJECT

public:
    static BFThreadPool* instance();

    BFThreadPool();
    // Asks every thread to quit and waits a bounded time; threads still
    // running then are left alone (never destroyed while running).
    ~BFThreadPool() override;

    // Registers the worker under `name` (replacing an earlier worker of that
    // name) and in `group` unless it is empty; startNow starts it at once.
    void addThread(const QString& name, BFThread* worker, const QString& group = QString(), bool startNow = false);

    // Forgets every registration of the worker (its names and groups), so
    // that its owner may delete it; the pool never touches it again.
    void removeThread(BFThread* worker);

    // Forgets a worker and deletes it: at once where nothing runs it (its
    // thread is the caller's, or has ended), else on its own thread once
    // that is free. Any QObject; only a BFThread has registrations.
    void deleteWorker(QObject* worker);

    // Starts the registered worker; unknown names and workers do nothing.
    void start(const QString& name);
    void start(BFThread* worker);

    // The first registered name (in name order) of the worker; null if none.
    QString nameOf(BFThread* worker) const;

    void requestAbort(const QString& name, bool isGroup = false);
    void requestAbortAll();

    // Empties every group, keeping its name: a group abort afterwards
    // reaches no worker. The end of a batch calls it before quitting.
    void releaseGroups();

    // Requests abort of every worker, asks their threads to quit and waits up
    // to 5000 ms for running workers to finish their runs.
    void stopAll();

    // At the application's end: asks every worker to stop, every thread to
    // quit, and waits a bounded time; a start afterwards starts its thread
    // again. The instance runs it as the application object goes.
    void endThreads();

    void setPriority(const QString& name, int priority);
    void setPriority(BFThread* worker, int priority);

    // Applies a stored profile ("DB_MAIN"): entries by worker name, then by
    // group name, "*__DEFAULT__*" (else normal) for everything not named.
    void applyPriorityProfile(const QString& profileName);

    // Object names of every thread the pool holds, in creation order, and
    // the number of threads not yet given to a worker.
    QStringList threadNames() const;
    int idleThreadCount() const;

private slots:
    void _cleanupThreads();

private:
    void createReserve();
    void applyPriority(BFThread* worker, int priority);
    QList<BFThread*> registeredWorkers() const;

    QMap<QString, QPointer<BFThread>> threads;
    QMap<QString, QStringList> groups;
    QMap<QString, QMap<QString, int>> priorityProfiles;
    QList<QThread*> allThreads;
    QList<QThread*> idleThreads;
    mutable QMutex mutex;
};
