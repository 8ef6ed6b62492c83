#pragma once

#include "DBIdProvider.h"
#include "DBOperationType.h"
#include "MediaList.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QVector>

class DBOp;

// Collects the media items pool's catalog changes for a short while, merges
// runs of one kind and starts their operations: a batch is cut when 50
// changes wait, once no change has come for 20 ms, or 500 ms after the wait
// began. Between beginOperation and endOperation no batch is cut, so that the
// changes of one user action start together and are not split by a pause
// of the caller between them.
// queueChange and the operation calls may be made from any thread; the rest
// runs on the buffer's.
class DBOpsBuffer : public QObject
{
    Q_OBJECT
public:
    struct ChangeEntry
    {
        DBOperationType kind;
        MediaList items;
        QVariant extra;
    };

    DBOpsBuffer(const DBIdProvider& ids, QObject* parent = nullptr);

    void queueChange(DBOperationType kind, const MediaList& items);
    void queueChange(DBOperationType kind, const QVariant& extra);
    void queueChange(DBOperationType kind, const MediaList& items, const QVariant& extra);

    // Nest; the cut waits until the outermost operation has ended.
    void beginOperation();
    void endOperation();

    // Turns every queued change into operations now and starts them, in
    // queue order; tracked operations are announced and deleted when done.
    void flush(bool track);
    bool hasPendingChanges() const;
    // Whether a change handed to the buffer is not yet in the catalog: queued,
    // being cut, or in a tracked operation that has not ended.
    bool hasUnwrittenChanges() const;

signals:
    void dbOpStarted(DBOperationType dbOpType, DBOp* dbOp);
    void dbOpDone(DBOp* dbOp);
    // An operation ended and nothing handed to the buffer is unwritten.
    void written();

public slots:
    void processChanges();
    void onDBOpDone(DBOp* dbOp);

private:
    void append(const ChangeEntry& entry);
    // Whether that was the last unwritten change.
    bool forget(const DBOp* op);
    void startGroup(DBOperationType kind, const MediaList& items, const QVariant& extra, bool track);

    mutable QMutex m_mutex;
    QVector<ChangeEntry> m_queue;
    QElapsedTimer m_waitTimer;
    QElapsedTimer m_sinceLastChange;
    bool m_waiting = false;
    int m_openOperations = 0;
    int m_cutting = 0;
    QSet<const DBOp*> m_unfinished;
    DBIdProvider m_ids;
};
