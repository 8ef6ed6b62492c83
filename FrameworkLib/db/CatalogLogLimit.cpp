#include "CatalogLogLimit.h"

#include "LogToConsole.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

bool CatalogLogLimit::install(sqlite3* connection)
{
    if (!connection)
        return false;
    const QByteArray limit = QByteArray("PRAGMA journal_size_limit=") + QByteArray::number(kFileBytes);
    if (sqlite3_exec(connection, limit.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_wal_hook(connection, &CatalogLogLimit::afterCommit, this);
    m_connection = connection;
    m_behind = false;
    return true;
}

int CatalogLogLimit::afterCommit(void* self, sqlite3* connection, const char* database, int frames)
{
    static_cast<CatalogLogLimit*>(self)->checkpoint(connection, database, frames);
    return SQLITE_OK;
}

void CatalogLogLimit::checkpoint(sqlite3* connection, const char* database, int frames)
{
    // Fewer frames than before: the log started again at this commit.
    m_lastCommitFrames = frames >= m_logFrames ? frames - m_logFrames : frames;
    m_logFrames = frames;
    // Fewer frames than that held-up restart folded: the log has started
    // again since, and the usual step holds once more.
    if (m_nextRestart != kRestartFrames && frames <= m_heldAt) {
        m_nextRestart = kRestartFrames;
        m_heldAt = 0;
    }
    m_connection = connection;
    m_database = database ? database : "main";
    // Below SQLite's threshold a commit leaves its checkpoint for later; a
    // small write does not cost one. The file is behind all the same, and
    // catchUp folds it back once the writes stop.
    if (frames < kFoldFrames) {
        m_behind = m_behind || frames > 0;
        return;
    }
    int log = 0;
    int folded = 0;
    // A reader held the last restart up: every commit looks whether it has
    // let go, rather than leaving the log to grow another step.
    const bool heldUp = m_nextRestart != kRestartFrames;
    const bool busy = !heldUp && m_busy && m_busy();
    if (frames < (busy ? kRunRestartFrames : m_nextRestart)) {
        if (busy) {
            m_behind = true;
            return;
        }
        const int rc = sqlite3_wal_checkpoint_v2(connection, database, SQLITE_CHECKPOINT_PASSIVE, &log, &folded);
        m_behind = rc != SQLITE_OK || folded < log;
        if (!m_behind)
            m_logFrames = 0;
        // Folded past where that reader stopped the restart: it is gone, and
        // a restart now waits only for the short reads of the last commits.
        if (!heldUp || rc != SQLITE_OK || folded <= m_heldAt)
            return;
    }
    // Waits through the connection's busy handler until no reader is inside
    // the log, so the next write starts it again from its beginning: left to
    // chance, a reader that came meanwhile could keep it going on. The file
    // is overwritten in place, not cut to nothing and grown again, and the
    // size limit cuts it back at that next commit.
    const int rc = sqlite3_wal_checkpoint_v2(connection, database, SQLITE_CHECKPOINT_RESTART, &log, &folded);
    if (rc == SQLITE_OK) {
        m_nextRestart = kRestartFrames;
        m_behind = false;
        m_logFrames = 0;
        return;
    }
    m_nextRestart = frames < kHeldRetryFrames ? kHeldRetryFrames : frames + kRestartFrames;
    // A checkpoint lock held elsewhere tells nothing of the reader (-1):
    // the retry then waits for a fold past this commit.
    m_heldAt = folded >= 0 ? folded : frames;
    m_behind = true;
    LogToConsole(QStringLiteral("The catalog's log holds %1 frames, %2 folded back: a reader kept it from starting "
                                "again (%3).")
                     .arg(log)
                     .arg(folded)
                     .arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

bool CatalogLogLimit::catchUp()
{
    if (!m_behind || !m_connection)
        return true;
    int log = 0;
    int folded = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(m_connection, m_database.c_str(), SQLITE_CHECKPOINT_PASSIVE, &log, &folded);
    m_behind = rc != SQLITE_OK || folded < log;
    if (!m_behind)
        m_logFrames = 0;
    return !m_behind;
}

void CatalogLogLimit::forget()
{
    m_connection = nullptr;
    m_behind = false;
    m_logFrames = 0;
    m_lastCommitFrames = 0;
}
