#pragma once

#include "DBOperationType.h"
#include "MediaList.h"

#include <QList>
#include <QObject>
#include <QVariant>

class DBIdProvider;
class DBQuery;
class DBQueryGroup;

// One catalog change as a command object: start() turns it into queries and
// hands them to the catalog; the outcome comes back as done() (or canceled()).
// Lives and reports on the thread that created it.
class DBOp : public QObject
{
    Q_OBJECT
public:
    explicit DBOp(QObject* parent = nullptr);

    virtual void start() = 0;
    virtual MediaList mediaItems() const { return {}; }
    virtual MediaList committedMediaItems() const { return {}; }
    // The items whose change did not reach the catalog (a failed statement
    // rolled back, or work the catalog could not take).
    virtual MediaList failedMediaItems() const { return {}; }
    // Whether some of the change did not reach the catalog; read it once
    // done() has come.
    virtual bool hasFailed() const { return !failedMediaItems().isEmpty(); }

    bool isRunning() const { return m_running; }
    int priority() const { return m_priority; }

    // The operations of one change, in start order, each with parent as its
    // QObject parent.
    static QList<DBOp*> createOperations(DBIdProvider& ids, DBOperationType kind, const MediaList& items,
                                         const QVariant& extra, QObject* parent);

    // Starts the operation and delivers the calling thread's events until it
    // is no longer running; runAllSync does so for each in turn.
    static void runSync(DBOp* op);
    static void runAllSync(const QList<DBOp*>& ops);

signals:
    void started();
    void canceled();
    void done(DBOp* dbOp);

protected:
    void execQueryGroup(const DBQueryGroup& group);
    void execQuery(const DBQuery& query);
    void notifyStarted();
    void notifyDone();
    void notifyCanceled();

private:
    bool m_running = false;
    int m_priority = 50;
};

Q_DECLARE_METATYPE(DBOp*)
