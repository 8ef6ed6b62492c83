#pragma once

#include "AbstractDBThreadController.h"
#include "DBQueryGroup.h"
#include "DBStatementCache.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <memory>

class DBThread;

// Runs query groups one at a time on its database thread, one group per turn
// of the thread's event loop. Subclasses order the queue and run the groups.
class DBQueryProcessor : public QObject, public AbstractDBThreadController
{
    Q_OBJECT
public:
    // Moves itself onto the thread, becomes its controller and starts it.
    explicit DBQueryProcessor(std::shared_ptr<DBThread> thread);
    ~DBQueryProcessor() override;

    virtual bool queueQueryGroup(const DBQueryGroup& group) = 0;
    virtual int execQueryGroup(const DBQueryGroup& group) = 0;
    void readyToQuit(bool& ok) override;
    bool isIdle() const;
    int queuedCount() const;

    void quit();
    bool isQuitting() const;
    bool isThreadRunning() const;

signals:
    void resultsFetched(DBQuery dbQuery);

public slots:
    void extract();

protected slots:
    virtual void onThreadStarted() {}
    virtual void onAboutToFinish() {}
    // Run on the thread each time a turn finds the queue empty.
    virtual void onQueueEmptied() {}

protected:
    // Starts the thread; called by the subclass once it is constructed.
    void start();
    // Takes the head of the queue and runs it; false when the queue is empty
    // (the thread is then marked idle).
    bool processNextQueryGroup();
    // Takes what the next turn runs out of the queue (not empty; queue
    // mutex held): the head group.
    virtual DBQueryGroup takeNextGroup();
    // Runs one group and asks for the next extract(); the group's errors.
    int runQueryGroup(const DBQueryGroup& group);
    DBStatementCache connection();
    void invokeIfIdle(bool force);
    void extractResults(DBQuery& query);
    void setThreadState(const QString& line);
    // How long the thread, finding the queue empty, keeps looking for the
    // next group before it sleeps (0: not at all). A group queued meanwhile
    // runs without waking the thread.
    void setIdleSpin(int microseconds) { m_idleSpinMicroseconds = microseconds; }
    // Appended to the state lines of each step.
    virtual QString stateSuffix() const { return QString(); }
    // Ends every query of the groups as failed (work that will never run).
    static void failGroups(const QList<DBQueryGroup>& groups);

    std::weak_ptr<DBThread> m_thread;
    std::shared_ptr<DBThread> m_threadKeepAlive;
    DBStatementCache m_ownConnection;
    mutable QMutex m_queueMutex;
    QList<DBQueryGroup> m_queue;

private:
    // Waits up to the idle spin for a group; true when one is queued.
    bool spinForNextGroup() const;

    int m_idleSpinMicroseconds = 0;
};
