#pragma once

#include "AbstractDBThreadController.h"
#include "DBQueryGroup.h"
#include "DBStatementCache.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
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
    // Whether the queue's head must wait (queue mutex held): the thread
    // then stays idle with groups queued, and a quit does not wait for them.
    virtual bool holdsQueue() const { return false; }
    // Runs one group; the group's errors.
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
    // How long of the idle wait the thread first stays awake, watching the
    // queue without its lock, before it sleeps: the next read of a burst
    // then neither pays for waking it nor makes its sender call the kernel.
    void setAwakeWait(int microseconds) { m_awakeWaitMicroseconds = microseconds; }
    // How long one turn of the event loop may keep taking the groups that
    // follow each other within the idle wait (0: one group a turn). Events
    // posted to the thread are taken between them.
    void setTurnBudget(int milliseconds) { m_turnBudgetMilliseconds = milliseconds; }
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
    // Queue mutex held to change: the thread watches the queue awake.
    bool m_awake = false;
    // A group was queued while the thread watched awake.
    std::atomic<bool> m_arrived { false };
    // The last awake wait saw a group come, or the last sleep was woken
    // within the awake wait: the next wait watches awake (thread's own).
    bool m_awakePays = true;
    // When the group that woke the sleeping thread was queued (queue mutex).
    std::chrono::steady_clock::time_point m_arrivedAt;
    int m_idleWaitMicroseconds = 0;
    int m_awakeWaitMicroseconds = 0;
    int m_turnBudgetMilliseconds = 0;
    // extract() runs its groups.
    bool m_inTurn = false;
};
