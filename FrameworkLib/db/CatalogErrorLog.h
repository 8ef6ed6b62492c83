#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

class QSqlDatabase;
class QSqlError;

// The catalog's error lines, held to one a minute for each kind of error: a
// damaged file or a full disk fails every statement, and a line for each
// would flood the log (and the system's journal with it). The first line of
// a kind goes out at once; those after it within the minute are counted, and
// the next one written says how many were left out. Any thread.
class CatalogErrorLog
{
public:
    static constexpr qint64 kIntervalMs = 60000;

    using Writer = std::function<void(const QString& line)>;
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;

    CatalogErrorLog(Writer writer, Clock clock);

    // The process's log, writing to the console log.
    static CatalogErrorLog& instance();
    // The kind of a failed statement: SQLite's error code and its message,
    // without the statement, which differs from query to query.
    static QString kindOf(const QSqlError& error);

    // A failed statement of database's catalog file: the line goes to the
    // process's log, and damage that SQLite found is reported (CatalogDamage),
    // as is a refusal of room (CatalogDiskFull).
    static void statementFailed(const QSqlDatabase& database, const QSqlError& error, const QString& text);

    // Writes text unless a line of this kind went out less than a minute
    // ago; true when it was written.
    bool write(const QString& kind, const QString& text);
    // Forgets the kinds written: the next line of each goes out at once.
    void clear();

private:
    struct Kind
    {
        qint64 lastWritten = 0;
        int heldBack = 0;
    };

    Writer m_writer;
    Clock m_clock;
    QMutex m_mutex;
    QHash<QString, Kind> m_kinds;
};
