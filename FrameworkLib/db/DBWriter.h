#pragma once

#include "DBDeferredLinks.h"
#include "DBQueryProcessor.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>

class CatalogLogLimit;
class CatalogRoomWatch;
class QTimer;

// Runs every group that writes, each in one transaction; groups that wait in
// the queue behind it join that transaction, up to kBatchQueries queries and
// fewer where that many would take the log past kLogFrames.
// A query that fails is rolled back alone and its watchers hear failed();
// the others are committed together. The queries first run without a
// savepoint each (a savepoint per query costs a flush of the search index
// every time); when one of them fails, the transaction is rolled back and
// run again with each query in a savepoint of its own. In the first run new
// items leave their attribute value rows and links (DBDeferredLinks), which
// go in together at its end; in the second each query writes its own.
// Nothing queued is dropped: a quit request waits until the queue is empty,
// and a thread ended at once runs what is left, in queue order, before it
// closes. Queries a full disk refused are not failed: they go back to the
// head of the queue, which waits until the disk has room again (or a while
// has passed) and then runs them again; their watchers hear of them once,
// when they are stored. Only at the end are they failed, when the disk is
// still full then.
class DBWriter : public DBQueryProcessor
{
    Q_OBJECT
public:
    explicit DBWriter(std::shared_ptr<DBThread> thread);
    ~DBWriter() override;

    static constexpr int kBatchQueries = 2000;
    // A transaction is cut so that the log, with the frames it holds
    // already, stays below about this many frames (37 MB), judged by the
    // last transaction's frames per query: rows with random keys touch pages
    // all over a large catalog. The log starts again after each commit that
    // takes it past CatalogLogLimit::kRunRestartFrames.
    static constexpr int kLogFrames = 9000;
    static constexpr int kFewestBatchQueries = 100;

    bool queueQueryGroup(const DBQueryGroup& group) override;
    int execQueryGroup(const DBQueryGroup& group) override;

    // The log's catch-up is tried again this often while readers hold it
    // back, the wait doubling from the first up to the last.
    static constexpr int kCatchUpFirstMs = 50;
    static constexpr int kCatchUpLastMs = 1000;
    // The log is folded back once the queue has stayed empty this long: in
    // a scan the queue runs dry for moments while the next items are made,
    // and a fold begun then (the log's copy and two syncs) held up the
    // items that came meanwhile.
    static constexpr int kIdleBeforeFoldMs = 100;
    // While a full disk holds the queue, the refused queries wait for room
    // (CatalogRoomWatch) and then run again.

protected slots:
    void onAboutToFinish() override;
    void onQueueEmptied() override;

protected:
    QString stateSuffix() const override { return QStringLiteral(" "); }

private:
    DBQueryGroup takeNextGroup() override;
    bool holdsQueue() const override { return m_waitingForRoom; }
    int insertionPoint(const DBQueryGroup& group) const;
    // Runs every query of the group in the open transaction without
    // savepoints; false, with nothing kept, at the first that fails.
    // Queries that could not be prepared or were canceled go to `settled`.
    bool runWhole(const DBQueryGroup& group, QList<DBQuery>& ran, QSet<const void*>& settled, int& errors);
    // Runs each query but the settled ones in a savepoint of its own.
    void runEachInSavepoint(const DBQueryGroup& group, const QSet<const void*>& settled, QList<DBQuery>& ran,
                            QList<bool>& succeeded, int& errors);
    bool prepareOrFail(DBQuery& query, int& errors);
    bool runStatement(const QString& sql);
    bool beginTransaction();
    bool endTransaction(bool commit);
    // Commit or roll back the open transaction of the thread's connection.
    bool commitTransaction();
    bool rollbackTransaction();

    // Once nothing waits, folds back what the commits left in the log; while
    // a reader holds frames back, tries again later.
    void catchUpLog();
    // Runs catchUpLog after `ms`, unless it is already due.
    void catchUpLogIn(int ms);
    CatalogLogLimit* logLimit();

    // Puts the queries a full disk refused back at the head of the queue and
    // waits for room.
    void holdForRoom(const DBQueryGroup& refused);
    void retryForRoom();

    // Sets m_batchQueries from the frames the last commit of `queries`
    // queries added to the log.
    void fitBatchToLog(int queries);
    // The writer's catalog file; empty once its connection is gone.
    QString catalogFile() const;
    // Why file has no room, for the log.
    static QString refusalCause(const QString& file);

    DBDeferredLinks m_deferredLinks;
    bool m_transactionOpen = false;
    int m_batchQueries = kBatchQueries;
    QTimer* m_catchUpTimer = nullptr;
    // The wait before the next try while readers hold the log back.
    int m_retryMs = kCatchUpFirstMs;
    // Since the last group ended: a fold waits for a whole idle spell.
    QElapsedTimer m_sinceGroup;

    // Set by the group that runs: statements and the commit a full disk refused.
    QSet<const void*> m_refusedForRoom;
    bool m_commitRefusedForRoom = false;
    // Changes refused room while quitting: they are not stored.
    int m_refusedAtEnd = 0;
    // The queue's head waits for room (queue mutex held to change it).
    bool m_waitingForRoom = false;
    CatalogRoomWatch* m_room = nullptr;
};
