/*
 * Recognises SQLite's damage codes and keeps a process-wide set of the files already reported. A
 * report passes through that set first, so only the first one for a file writes the mark, logs and
 * calls the listener. The set lives in memory and the mark on disk: wasReported answers for this
 * process, isMarked also for earlier runs. One mutex guards the set and the listener.
 */
#include "CatalogDamage.h"

#include "LogToConsole.h"
#include "PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>

#include <sqlite3.h>

namespace {

struct Reports
{
    QMutex mutex;
    QSet<QString> files;
    CatalogDamage::Listener listener;
};

Reports& reports()
{
    static Reports state;
    return state;
}

} // namespace

bool CatalogDamage::isDamage(int sqliteCode)
{
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool CatalogDamage::isDamage(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // An error without a numeric code is not taken for damage.
    return ok && isDamage(code);
}

void CatalogDamage::report(const QString& file, const QString& what)
{
    Listener listener;
    {
        Reports& state = reports();
        QMutexLocker lock(&state.mutex);
        if (file.isEmpty() || state.files.contains(file))
            return;
        // Entered before the lock is released, so of two threads reporting the same file only one
        // goes on.
        state.files.insert(file);
        listener = state.listener;
    }
    // The file write, the log line and the listener call run without the mutex, so a listener may
    // call back into this class without a deadlock.
    const bool marked = PrivateFiles::writeFile(markPath(file), what.toUtf8() + '\n');
    LogToConsole(QStringLiteral("The catalog file %1 is damaged (%2); %3")
                     .arg(file, what,
                          marked ? QStringLiteral("the next start sets it aside and builds a new catalog from the "
                                                  "folders and sidecars")
                                 : QStringLiteral("it could not be marked for the next start (%1)")
                                       .arg(markPath(file))));
    if (listener)
        listener(file);
}

bool CatalogDamage::reportIfDamage(const QString& file, const QSqlError& error)
{
    if (!isDamage(error))
        return false;
    report(file, error.databaseText());
    return true;
}

bool CatalogDamage::wasReported(const QString& file)
{
    Reports& state = reports();
    QMutexLocker lock(&state.mutex);
    return state.files.contains(file);
}

QString CatalogDamage::markPath(const QString& file)
{
    return file + QStringLiteral(".damaged");
}

bool CatalogDamage::isMarked(const QString& file)
{
    return QFileInfo::exists(markPath(file));
}

void CatalogDamage::removeMark(const QString& file)
{
    QFile::remove(markPath(file));
    Reports& state = reports();
    QMutexLocker lock(&state.mutex);
    // Forgetting the report as well lets new damage to a file at this path be marked and told
    // again.
    state.files.remove(file);
}

void CatalogDamage::setListener(Listener listener)
{
    Reports& state = reports();
    QMutexLocker lock(&state.mutex);
    state.listener = std::move(listener);
}
