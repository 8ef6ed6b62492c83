#pragma once

#include "BasicQueryGroup.h"
#include "DBRows.h"
#include "DBStatementCache.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QObject;
class DBDirectRun;
class DBQueryData;
class DBQueryOutcomes;

// One unit of catalog work: one or more statements with named bound values,
// prepared, run and fetched on a database thread. Implicitly shared: copies
// are the same query. Watchers registered with it hear each step through
// posted events (DBQueryWatcher).
class DBQuery
{
public:
    enum State {
        Created = 0x1,
        Prepared = 0x2,
        Executing = 0x4,
        Started = 0x8,
        Finished = 0x10,
        Canceled = 0x20,
        HasRows = 0x40,
        Extracting = 0x80,
        Fetched = 0x200,
        Error = 0x400,
        Committed = 0x800,
        // The query's work was undone or never done; its watchers heard failed().
        Failed = 0x1000,
    };
    enum FetchMode { FetchOne = 0, FetchBatch = 1, FetchAll = 2 };

    // Binds what the next statement needs and returns its index; gets the
    // index of the statement that has just run (-1 before the first).
    using QueryLogic = std::function<int(BasicQueryGroup&, int, QHash<QString, QVariant>&)>;
    // The same for statements prepared through SQLite itself and bound by
    // index (DBDirectRun): a write whose rows are not read back.
    using DirectLogic = int (*)(DBDirectRun&, int);

    DBQuery();
    DBQuery(const QString& sql, int priority = 50);
    DBQuery(const QStringList& statements, QueryLogic logic, int priority = 50);
    DBQuery(const QStringList& statements, DirectLogic logic, int priority = 50);
    DBQuery(const DBQuery& other);
    DBQuery(DBQuery&& other) noexcept;
    DBQuery& operator=(const DBQuery& other);
    DBQuery& operator=(DBQuery&& other) noexcept;
    ~DBQuery();

    bool operator==(const DBQuery& other) const { return d == other.d; }
    bool operator!=(const DBQuery& other) const { return d != other.d; }
    const void* identity() const { return d; }

    int state() const;
    bool isCanceled() const;
    bool hasRows() const;
    bool hasError() const;
    int priority() const;
    int mode() const;
    int batchSize() const;
    void setBatchSize(int size);
    bool isEmpty() const;
    bool isMultiStatement() const;
    // Its statements are prepared and bound through SQLite itself.
    bool isDirect() const;
    QSqlQuery currentQuery() const;
    // The statement that failed last and SQLite's reason, for the log.
    QString errorText() const;
    // SQLite's error of the statement that failed last; not valid before one.
    QSqlError lastError() const;
    QStringList statements() const;

    // Processor side, on the database thread.
    bool prepare(const DBStatementCache& connection);
    bool exec(const QHash<QString, QVariant>& values);
    bool fetch(FetchMode mode);
    bool beginExtraction();
    bool endExtraction();
    bool markCommitted();
    // The writer's commit decides this query's end from here: a cancel that
    // comes later is too late. False when it was canceled before.
    bool sealForCommit();
    // Ends the query as failed: its work is not in the catalog. Reports
    // failed() once; false when it was already committed, canceled or failed.
    bool markFailed();
    bool reset();

    // Any thread.
    void cancel();
    // kinds: the call-outs the watcher takes, bits of 1 << DBQueryCallOutEvent::Kind.
    static constexpr int kEveryCallOut = 0x7f;
    // The steps that already happened reach the watcher at once, of the
    // kinds in caughtUp (-1: kinds), and from then on those in kinds.
    void addWatcher(QObject* watcher, int kinds = kEveryCallOut, int caughtUp = -1);
    // The kinds the watcher takes from now on; one that now takes the start
    // of a query under way is sent it, unless it was before.
    void setWatcherKinds(QObject* watcher, int kinds);
    void removeWatcher(QObject* watcher);
    // How the query ends (committed, failed, canceled) goes to outcomes too,
    // with tag: many queries share one and wake its thread once a batch.
    // An end that already happened goes at once.
    void setOutcomes(const DBQueryOutcomes& outcomes, int tag);
    // The steps this thread takes from here, but the start, wait and reach
    // the watchers together at sendCallOuts(), each watcher woken once for a
    // short read; a batch of rows with more to come, or a step from another
    // thread, sends them at once.
    void holdCallOuts();
    void sendCallOuts();
    // The rows fetched since the last take, in one block.
    DBRows takeRows();

private:
    bool execDirect(const QHash<QString, QVariant>& values);
    bool execReads(const QHash<QString, QVariant>& values);

    DBQueryData* d;
};

Q_DECLARE_METATYPE(DBQuery)
