#pragma once

#include "AbstractDBThreadController.h"
#include "DBQueryGroup.h"
#include "DBStatementCache.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <memory>

class DBThread;
class QTimer;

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
    // Makes the thread take the queue's head: wakes it where it waits on the
    // queue, else posts it an extract() when it is idle. Queue mutex held.
    void invokeIfIdle();
    void extractResults(DBQuery& query);
    void setThreadState(const QString& line);
    // How long the thread, finding the queue empty, waits for the next group
    // on the queue itself before it goes back to its event loop (0: not at
    // all). A group queued meanwhile wakes it directly, with no event posted;
    // the wait blocks, so an idle thread takes no processor time.
    void setIdleWait(int microseconds) { m_idleWaitMicroseconds = microseconds; }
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
    // Queue mutex held: waits up to the idle wait for a group to be queued
    // or the thread to quit.
    void waitForNextGroup();

    // Runs extract() on the next turn of the thread's loop.
    QTimer* m_nextTurn = nullptr;
    QWaitCondition m_queued;
    bool m_waiting = false;
    int m_idleWaitMicroseconds = 0;
};
