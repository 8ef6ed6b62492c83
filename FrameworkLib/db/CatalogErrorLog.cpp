/*
 * Passes failed statements on to the damage and disk-full reports and writes their log lines at a
 * limited rate. Each kind of error has an entry with the time of its last written line and the
 * number held back since. Time and output come in through the constructor, so the limit works with
 * any clock and writer.
 */
#include "CatalogErrorLog.h"

#include "CatalogDamage.h"
#include "CatalogDiskFull.h"
#include "DBUtil.h"
#include "LogToConsole.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>

CatalogErrorLog::CatalogErrorLog(Writer writer, Clock clock)
    : m_writer(std::move(writer))
    , m_clock(std::move(clock))
{
}

CatalogErrorLog& CatalogErrorLog::instance()
{
    static CatalogErrorLog log([](const QString& line) { LogToConsole(line); }, [] {
        // The timer starts with the first call, so times count from there and do not follow
        // changes of the system clock.
        static QElapsedTimer steady = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return steady.elapsed();
    });
    return log;
}

QString CatalogErrorLog::kindOf(const QSqlError& error)
{
    return error.nativeErrorCode() + QLatin1Char(' ') + error.databaseText();
}

void CatalogErrorLog::statementFailed(const QSqlDatabase& database, const QSqlError& error, const QString& text)
{
    // Both reports come before the rate limit, so a held-back line still gets its file reported.
    CatalogDamage::reportIfDamage(DBUtil::filePath(database), error);
    CatalogDiskFull::reportIfFull(database, error);
    instance().write(kindOf(error), text);
}

bool CatalogErrorLog::write(const QString& kind, const QString& text)
{
    QString line;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 now = m_clock();
        auto found = m_kinds.find(kind);
        // With lines of one kind at 0, 10, 59 and 60 seconds, the second and third are counted and
        // the fourth is written, naming 2 left out.
        if (found != m_kinds.end() && now - found->lastWritten < kIntervalMs) {
            ++found->heldBack;
            return false;
        }
        const int heldBack = found != m_kinds.end() ? found->heldBack : 0;
        // Replaces the old entry: the minute starts anew and the count returns to 0.
        m_kinds.insert(kind, Kind { now, 0 });
        line = heldBack > 0 ? QStringLiteral("%1 (%2 more like it in the minute before were not logged)")
                                  .arg(text)
                                  .arg(heldBack)
                            : text;
    }
    // Written after the lock is released, so slow output does not hold up other threads' checks.
    m_writer(line);
    return true;
}

void CatalogErrorLog::clear()
{
    QMutexLocker lock(&m_mutex);
    m_kinds.clear();
}
