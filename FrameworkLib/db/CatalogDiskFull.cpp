/*
 * Tells a refusal of room from other SQLite errors and remembers which files are waiting for it. A
 * file enters the list with its first report and leaves it through roomAgain, and the listener
 * hears of both changes but not of repeats in between. A write past the process's size limit
 * counts as full too, and is kept in a second set so that it can be told apart. One mutex guards
 * the lists and the listener; logging and listener calls happen after it is released.
 */
#include "CatalogDiskFull.h"

#include "DBUtil.h"
#include "LogToConsole.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>

#include <sqlite3.h>

#include <cerrno>

namespace {

struct Reports
{
    QMutex mutex;
    QStringList files;
    // A subset of files: entries are added and removed together with those in files.
    QSet<QString> pastSizeLimit;
    CatalogDiskFull::Listener listener;
};

Reports& reports()
{
    static Reports state;
    return state;
}

// Whether SQLite's primary result code of the failed statement is primary.
bool hasPrimaryCode(const QSqlError& error, int primary)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok)
        return (code & 0xff) == primary;
    // Qt's driver gives a failed commit without its code, in SQLite's words.
    const QString words = QString::fromUtf8(sqlite3_errstr(primary));
    // The words may stand in either text of the error, so both are searched.
    return error.databaseText().contains(words) || error.driverText().contains(words);
}

} // namespace

bool CatalogDiskFull::isFull(const QSqlError& error)
{
    return hasPrimaryCode(error, SQLITE_FULL);
}

bool CatalogDiskFull::wentPastSizeLimit(const QSqlDatabase& database)
{
    // The connection keeps the errno of its last failed system call.
    sqlite3* const handle = DBUtil::sqliteHandle(database);
    // A connection without an SQLite handle counts as not past the limit.
    return handle && sqlite3_system_errno(handle) == EFBIG;
}

bool CatalogDiskFull::isPastSizeLimit(const QSqlError& error, const QSqlDatabase& database)
{
    // The stored errno alone may stem from an earlier failure, so this error must itself be an I/O
    // error before EFBIG is held against it.
    return hasPrimaryCode(error, SQLITE_IOERR) && wentPastSizeLimit(database);
}

bool CatalogDiskFull::isFull(const QSqlError& error, const QSqlDatabase& database)
{
    return isFull(error) || isPastSizeLimit(error, database);
}

void CatalogDiskFull::report(const QString& file, bool pastSizeLimit)
{
    Listener listener;
    {
        Reports& state = reports();
        QMutexLocker lock(&state.mutex);
        if (file.isEmpty() || state.files.contains(file))
            return;
        state.files << file;
        if (pastSizeLimit)
            state.pastSizeLimit.insert(file);
        // Copied under the lock and called after it, so setListener may run meanwhile and the
        // listener may query this class.
        listener = state.listener;
    }
    if (pastSizeLimit)
        LogToConsole(QStringLiteral("The catalog file %1 may not grow past the file-size limit of this process "
                                    "(ulimit -f): the changes it refused wait until it may")
                         .arg(file));
    else
        LogToConsole(QStringLiteral("The disk holding the catalog file %1 is full: the changes it refused wait for room")
                         .arg(file));
    if (listener)
        listener(file, true);
}

void CatalogDiskFull::roomAgain(const QString& file)
{
    Listener listener;
    {
        Reports& state = reports();
        QMutexLocker lock(&state.mutex);
        // A file that was not reported ends here without a log line or a call, so a writer may
        // call this after any successful store.
        if (!state.files.removeOne(file))
            return;
        state.pastSizeLimit.remove(file);
        listener = state.listener;
    }
    LogToConsole(QStringLiteral("The disk holding the catalog file %1 has room again: the changes it refused are stored")
                     .arg(file));
    if (listener)
        listener(file, false);
}

bool CatalogDiskFull::reportIfFull(const QSqlDatabase& database, const QSqlError& error)
{
    // Worked out first because report needs to know which kind of refusal it was, not only that
    // there was one.
    const bool pastSizeLimit = isPastSizeLimit(error, database);
    if (!pastSizeLimit && !isFull(error))
        return false;
    report(DBUtil::filePath(database), pastSizeLimit);
    return true;
}

bool CatalogDiskFull::isReportedPastSizeLimit(const QString& file)
{
    Reports& state = reports();
    QMutexLocker lock(&state.mutex);
    return state.pastSizeLimit.contains(file);
}

QStringList CatalogDiskFull::reportedFiles()
{
    Reports& state = reports();
    QMutexLocker lock(&state.mutex);
    return state.files;
}

void CatalogDiskFull::setListener(Listener listener)
{
    Reports& state = reports();
    QMutexLocker lock(&state.mutex);
    state.listener = std::move(listener);
}
