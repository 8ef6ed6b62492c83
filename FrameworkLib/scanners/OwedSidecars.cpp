/*
 * Asks the catalog which files have edits newer than their sidecars and hands on the master items
 * of those whose photograph is on the disk. start runs the query under a watcher, onRows turns
 * rows into items as they come, and onEnd, reached through the event loop, logs the counts and
 * emits found. A normal end, a failure, a cancellation and letGo all set ended_, and whichever
 * comes first silences the others.
 */
#include "OwedSidecars.h"

#include "DBManager.h"
#include "DBQueryWatcher.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaFile.h"

#include <QFileInfo>
#include <QSize>
#include <QUuid>

OwedSidecars::OwedSidecars(QObject* parent)
    : QObject(parent)
{
}

// In SQLite a CROSS JOIN keeps the order of its tables, so Edits is walked first and the media
// file is looked up from each edit. julianday also applies zone offsets: 10:00+02:00 counts as
// 08:00 and so comes before 09:00Z, though its text sorts after it. DISTINCT leaves one row where
// several edits of a master match.
QString OwedSidecars::statement()
{
    // Times are compared as times: julianday reads the stored ISO 8601 text.
    return QStringLiteral(
        "SELECT DISTINCT E.Master, F.Path, MF.FileName FROM Edits E CROSS JOIN MediaFiles MF, FolderEdits FE, Folders F "
        "WHERE MF.Id = E.MediaFileId AND FE.EditId = E.Id AND F.Id = FE.FolderId AND NOT E.Deleted "
        "AND E.EditTime IS NOT NULL AND MF.SidecarLastModified IS NOT NULL "
        "AND julianday(E.EditTime) > julianday(MF.SidecarLastModified)");
}

bool OwedSidecars::start()
{
    if (!DBManager::isOpen()) {
        LogToConsole(QStringLiteral("OwedSidecars: the catalog is not open; the sidecars it owes are looked for at the "
                                    "next start"));
        return false;
    }
    query_ = DBQuery(statement());
    watcher_ = new DBQueryWatcher(query_, this);
    connect(watcher_, &DBQueryWatcher::resultsAvailable, this, &OwedSidecars::onRows);
    // The end is taken in the next pass of the loop: a read that fails
    // also finishes (without rows, or with those fetched before the error),
    // and its failure, which comes right after, is its end.
    connect(watcher_, &DBQueryWatcher::resultsFetched, this, [this] {
        QMetaObject::invokeMethod(this, &OwedSidecars::onEnd, Qt::QueuedConnection);
    });
    connect(watcher_, &DBQueryWatcher::finished, this, [this](bool hasResults) {
        // This and resultsFetched may both queue an end; onEnd acts on the first alone.
        if (!hasResults)
            QMetaObject::invokeMethod(this, &OwedSidecars::onEnd, Qt::QueuedConnection);
    });
    connect(watcher_, &DBQueryWatcher::failed, this, [this] {
        if (ended_)
            return;
        LogToConsole(QStringLiteral("OwedSidecars: the catalog could not be read (%1); the sidecars it owes are looked "
                                    "for at the next start")
                         .arg(query_.errorText()));
        ended_ = true;
        emit abandoned();
    });
    connect(watcher_, &DBQueryWatcher::canceled, this, [this] {
        if (ended_)
            return;
        LogToConsole(QStringLiteral("OwedSidecars: the look-up was cancelled; the sidecars the catalog owes are "
                                    "looked for at the next start"));
        ended_ = true;
        emit abandoned();
    });
    // Run after all the connections are made, so that no signal of the query is missed.
    DBManager::execQuery(query_);
    return true;
}

void OwedSidecars::letGo()
{
    if (ended_)
        return;
    // An onEnd already queued is posted to this object, so disconnecting the watcher does not stop
    // it; the flag makes it return without a signal.
    ended_ = true;
    if (watcher_)
        watcher_->disconnect(this);
    query_.cancel();
    items_.clear();
}

void OwedSidecars::onRows(const QVector<QList<QVariant>> rows)
{
    for (const QList<QVariant>& row : rows) {
        if (row.size() != 3) {
            ++unreadable_;
            continue;
        }
        // Text that is not a UUID gives a null id, and the row is then counted as unreadable.
        const QUuid id(row.at(0).toString());
        const FilePathString path(toFolderPath(row.at(1).toString()), row.at(2).toString());
        if (id.isNull() || path.fileName().isEmpty()) {
            ++unreadable_;
            continue;
        }
        if (!QFileInfo::exists(path.toString())) {
            ++missing_;
            continue;
        }
        auto item = std::make_shared<ImageMediaItem>(id, 0, 1, QSize());
        // The query selects the master's id, so the item is its own master.
        item->setMasterId(id);
        item->setMediaFile(MediaFile(path));
        items_ << item;
    }
}

void OwedSidecars::onEnd()
{
    if (ended_)
        return;
    ended_ = true;
    if (!items_.isEmpty())
        LogToConsole(QStringLiteral("OwedSidecars: %1 sidecars lack changes the catalog holds; they are written now")
                         .arg(items_.size()));
    if (missing_ > 0)
        LogToConsole(QStringLiteral("OwedSidecars: %1 sidecars lack changes the catalog holds, but their photographs "
                                    "are not there (a disk not mounted?); they are written at a later start")
                         .arg(missing_));
    if (unreadable_ > 0)
        LogToConsole(QStringLiteral("OwedSidecars: %1 rows of owed sidecars name no item or no file; those sidecars "
                                    "are not written")
                         .arg(unreadable_));
    // Emitted with an empty list too, so a receiver learns that the look-up ended with nothing
    // owed.
    emit found(items_);
    items_.clear();
}
