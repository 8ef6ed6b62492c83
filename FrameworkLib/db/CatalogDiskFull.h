#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QSqlDatabase;
class QSqlError;

// A catalog file whose disk is full: SQLite could not write a change into
// it. The first report of a file is logged and told to the listener (the
// catalog manager, which tells the window); the writer keeps the refused
// changes and stores them once the disk has room again, which it reports
// too. A file that may not grow past the process's file-size limit
// ("ulimit -f": its writes fail with EFBIG) is refused room in the same way,
// and said so. Any thread.
class CatalogDiskFull
{
public:
    // Told a file's disk is full (true) or has room again (false).
    using Listener = std::function<void(const QString& file, bool full)>;

    // SQLite's result code for a full disk (SQLITE_FULL and its extended forms).
    static bool isFull(const QSqlError& error);
    // The same, or an I/O error of database's connection whose write failed
    // with EFBIG: the file may not grow past the file-size limit.
    static bool isFull(const QSqlError& error, const QSqlDatabase& database);
    static bool isPastSizeLimit(const QSqlError& error, const QSqlDatabase& database);
    // A write of database's connection failed with EFBIG since it opened.
    static bool wentPastSizeLimit(const QSqlDatabase& database);
    static void report(const QString& file, bool pastSizeLimit = false);
    // Reports a failed statement of database's file when its error is a full
    // disk or a write past the size limit; true then.
    static bool reportIfFull(const QSqlDatabase& database, const QSqlError& error);
    // The file was reported for its size limit, not its disk.
    static bool isReportedPastSizeLimit(const QString& file);
    // The file's refused changes are stored: a later full disk is told again.
    static void roomAgain(const QString& file);
    // The files whose disk is full now.
    static QStringList reportedFiles();

    // One listener at a time; an empty one removes it.
    static void setListener(Listener listener);
};
