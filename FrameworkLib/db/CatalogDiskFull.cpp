#include "CatalogDiskFull.h"

#include "LogToConsole.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>

#include <sqlite3.h>

namespace {

struct Reports
{
    QMutex mutex;
    QStringList files;
    CatalogDiskFull::Listener listener;
};

Reports& reports()
{
    static Reports state;
    return state;
}

} // namespace

bool CatalogDiskFull::isFull(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok)
        return (code & 0xff) == SQLITE_FULL;
    // Qt's driver gives a failed commit without its code, in SQLite's words.
    const QString words = QString::fromUtf8(sqlite3_errstr(SQLITE_FULL));
    return error.databaseText().contains(words) || error.driverText().contains(words);
}

void CatalogDiskFull::report(const QString& file)
{
    Listener listener;
    {
        Reports& state = reports();
        QMutexLocker lock(&state.mutex);
        if (file.isEmpty() || state.files.contains(file))
            return;
        state.files << file;
        listener = state.listener;
    }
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
        if (!state.files.removeOne(file))
            return;
        listener = state.listener;
    }
    LogToConsole(QStringLiteral("The disk holding the catalog file %1 has room again: the changes it refused are stored")
                     .arg(file));
    if (listener)
        listener(file, false);
}

bool CatalogDiskFull::reportIfFull(const QString& file, const QSqlError& error)
{
    if (!isFull(error))
        return false;
    report(file);
    return true;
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
