// The window says once when a catalog file could not be used: set aside at
// this start, or found damaged while in use (set aside at the next start).
// Either way a new catalog is built from the folders and their sidecars. A
// settings file set aside as damaged at this start is told once too.
#include "LumivaneWindow.h"

#include "DBManager.h"
#include "DBStatus.h"
#include "LogToConsole.h"
#include "BaseGraphicsApplication.h"
#include "CatalogDiskFull.h"
#include "CenterGrid.h"
#include "DamagedSettingsFiles.h"
#include "IHostAdapter.h"
#include "NotificationManager.h"
#include "OutputFailure.h"
#include "MediaItemsModel.h"
#include "Scanner.h"
#include "WriteProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

namespace {

// Long enough to be read; the log keeps it.
constexpr int kNoticeMs = 20000;

// Why the folder (or, when missing, its nearest folder that is there) may
// not be written; 0 when it may. Asked of the system, nothing written.
int writeRefusal(const QString& folder)
{
    // Climbs to the nearest folder that exists: for /a/b/c with only /a present, it asks about /a.
    // The root is its own parent, which ends the loop even when nothing else is found.
    QString at = folder;
    while (!QFileInfo::exists(at) && QFileInfo(at).absolutePath() != at)
        at = QFileInfo(at).absolutePath();
    // errno means something only straight after the failed call, so it is read in the same
    // expression. It is then nonzero, which lets the caller use the result as its condition.
    return ::access(QFile::encodeName(at).constData(), W_OK) == 0 ? 0 : errno;
}

} // namespace

// Builds the whole notice from its arguments, two lines for each file and one closing line: one
// backup and one damaged file give five lines. With both lists empty the text is empty, which
// showCatalogNotice takes as nothing to tell.
QString LumivaneWindow::catalogNoticeText(const QStringList& backups, const QStringList& reasons,
                                          const QStringList& damaged)
{
    QStringList lines;
    for (int i = 0; i < backups.size(); ++i) {
        // The log has SQLite's own words; the notice says what happened.
        const QString reason = reasons.value(i);
        // Cuts the reason at its first bracket: "failed its check (code 11)" becomes "failed its
        // check". Without a bracket indexOf gives -1, and left(-1) keeps the reason whole.
        const QString brief = reason.left(reason.indexOf(QLatin1String(" (")));
        const QFileInfo backup(backups.at(i));
        lines << tr("The catalog could not be used (it %1).").arg(brief)
              << tr("It was kept as \u201c%1\u201d in %2.").arg(backup.fileName(), backup.absolutePath());
    }
    for (const QString& file : damaged)
        lines << tr("The catalog file %1 is damaged.").arg(file)
              << tr("It will be set aside when the program next starts.");
    if (!lines.isEmpty())
        lines << tr("A new catalog is built from your folders and sidecars.");
    return lines.join(QLatin1Char('\n'));
}

// Connects first and then calls the handler once itself: damage found before this point sends no
// further signal, and would otherwise stay untold until the next status change.
void LumivaneWindow::followCatalogDamage()
{
    auto* status = qobject_cast<DBStatus*>(DBManager::status());
    if (!status)
        return;
    connect(status, &DBStatus::statusChanged, this, &LumivaneWindow::showCatalogNotice);
    showCatalogNotice();
}

// Runs at each status change, so every part of it must bear being called again with nothing new.
// The late opening and the full disk keep their own state; the damage notice compares its text
// with the last one told.
void LumivaneWindow::showCatalogNotice()
{
    // Only a start that tellCatalogUnavailable reported sets this flag, and catalogOpenedLate
    // clears it, so the opening is told once.
    if (m_catalogUnavailable && DBManager::isOpen())
        catalogOpenedLate();
    // Has to come before the return below: a full disk usually comes with no damaged file, and the
    // empty text would end the method first.
    showCatalogFullNotice();
    // The lists are read anew each time. A second damaged file changes the text, so the notice is
    // shown again with both files named; an unchanged text stays silent.
    const QString text = catalogNoticeText(DBManager::backups(), DBManager::backupReasons(), DBManager::damagedFiles());
    if (text.isEmpty() || text == m_catalogNotice)
        return;
    m_catalogNotice = text;
    // The line breaks are replaced in a copy, giving the log one line while the notification keeps
    // its lines.
    LogToConsole(QStringLiteral("FilterWindow: told the user: %1").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (m_notificationManager)
        m_notificationManager->showNotification(QStringLiteral("catalog"), text, kNoticeMs);
    else
        LogToConsole(QStringLiteral("FilterWindow: no notifications for the catalog notice: %1").arg(text));
}

// Finds one cause and words it three ways: cause for the log, text for the notification and
// gridText for the grid. The branches run from the most specific cause to the general one, and the
// first that fits wins. It also arms catalogOpenedLate, which takes these messages back if the
// catalog opens after all.
void LumivaneWindow::tellCatalogUnavailable()
{
    if (launchMode() != IHostAdapter::Standalone || !DBManager::openFailed())
        return;
    const QString folder = DBManager::catalogFolder();
    // A process's own file-size limit is raised only from outside it: the
    // remedy is a new start, where a full disk's is room.
    const bool pastSizeLimit = DBManager::openRefusedPastSizeLimit();
    // Each flag excludes the ones before it, so at most one of the three is true. The disk is
    // asked about only when neither the size limit nor a lock explains the failure.
    const bool locked = !pastSizeLimit && DBManager::openRefusedLocked();
    // The catalog's folder may not have been created yet; its parent then stands for the disk.
    const bool full = !pastSizeLimit && !locked
        && OutputFailure::diskIsFull(QFileInfo::exists(folder) ? folder : QFileInfo(folder).absolutePath());
    QString cause;
    QString text;
    QString gridText;
    if (pastSizeLimit) {
        cause = tr("the catalog file in %1 may not grow past the file-size limit this program was started under "
                   "(ulimit -f)")
                    .arg(folder);
        // The folder's path is long: the limit is told on a line of its own.
        text = tr("No photographs can be shown: the catalog file in %1\nmay not grow past the file-size limit this "
                  "program was started under (ulimit -f).\nNothing you change is kept. Your photographs and their "
                  "sidecars are untouched; quit and start the program again with a higher limit.")
                   .arg(folder);
        gridText = tr("No catalog: the file-size limit is too low.\nNothing you change is kept.");
    } else if (locked) {
        cause = tr("another process holds the catalog in %1 locked").arg(folder);
        // Tried again as for a full disk: it opens once the lock goes.
        text = tr("No photographs can be shown: %1.\nNothing you change is kept until the catalog opens, which it "
                  "does by itself once that process lets it go. Your photographs and their sidecars are untouched.")
                   .arg(cause);
        gridText = tr("No catalog: another process holds it.\nNothing you change is kept.");
    } else if (full) {
        cause = tr("the disk holding the catalog (%1) is full").arg(folder);
        // The catalog opens by itself once its disk has room.
        text = tr("No photographs can be shown: %1.\nNothing you change is kept until the catalog opens, which it "
                  "does by itself once that disk has room again. Your photographs and their sidecars are untouched.")
                   .arg(cause);
        gridText = tr("No catalog: its disk is full.\nNothing you change is kept.");
    } else if (const int refused = writeRefusal(folder)) {
        // A read-only home, or a folder the user may not write: said with
        // the system's words, and why its catalog could not be read as it is.
        cause = tr("the catalog in %1 could not be opened: its folder cannot be written (%2)")
                    .arg(folder, WriteProbe::text(refused));
        // Empty when there is no such reason to give; the extra sentence and its line break then
        // drop out of the text together.
        const QString unread = DBManager::readOnlyRefusal();
        text = tr("No photographs can be shown: %1.\n%2Nothing you change is kept. Your photographs and their sidecars "
                  "are untouched; quit, make the folder writable and start the program again.")
                   .arg(cause, unread.isEmpty() ? QString() : tr("Nor could it be read as it is: %1.\n").arg(unread));
        gridText = tr("No catalog: its folder cannot be written.\nNothing you change is kept.");
    } else {
        cause = tr("the catalog in %1 could not be opened (the log tells why)").arg(folder);
        text = tr("No photographs can be shown: %1.\nNothing you change is kept. Your photographs and their sidecars "
                  "are untouched; quit, make room and start the program again.")
                   .arg(cause);
        gridText = tr("No catalog: it could not be opened.\nNothing you change is kept.");
    }
    // Set whether or not there is a grid or a notification manager: showCatalogNotice relies on it
    // to notice a later opening.
    m_catalogUnavailable = true;
    // Remembered because the lock is gone by the time the catalog opens, and catalogOpenedLate
    // must still choose between its two messages.
    m_catalogWaitedForLock = locked;
    LogToConsole(QStringLiteral("FilterWindow: running without a catalog: %1").arg(cause));
    // The grid's words are large: a few short lines.
    if (m_centerGrid)
        m_centerGrid->setUnavailableMessage(gridText);
    if (m_notificationManager)
        m_notificationManager->showNotification(QStringLiteral("catalogUnavailable"), text, kNoticeMs);
}

// The text has two fixed parts, with a sentence on the unread log between them only when
// logLeftUnread is set. The cause is a system error number, which WriteProbe puts into words.
QString LumivaneWindow::catalogReadOnlyText(const QString& folder, int cause, bool logLeftUnread)
{
    QString text = tr("The catalog in %1 is open read-only: its folder cannot be written (%2).\nThe photographs, "
                      "ratings and edits it holds are shown, but nothing you change is kept: no change reaches the "
                      "catalog or a sidecar, and no folder is scanned.")
                       .arg(folder, WriteProbe::text(cause));
    if (logLeftUnread)
        text += QLatin1Char('\n')
            + tr("The last changes of its last run are not shown: they are in its log of changes, whose index is "
                 "missing.");
    return text + QLatin1Char('\n') + tr("To keep your changes, quit, make the folder writable and start the program again.");
}

// Unlike the damage notice, this keeps no record of what was told: each call logs and shows the
// notice again while the catalog is read-only.
void LumivaneWindow::tellCatalogReadOnly()
{
    if (launchMode() != IHostAdapter::Standalone || !DBManager::isReadOnly())
        return;
    const QString text =
        catalogReadOnlyText(DBManager::catalogFolder(), DBManager::readOnlyCause(), DBManager::readOnlyLogLeftUnread());
    LogToConsole(QStringLiteral("FilterWindow: told the user: %1").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (m_notificationManager)
        m_notificationManager->showNotification(QStringLiteral("catalogReadOnly"), text, kNoticeMs);
}

void LumivaneWindow::catalogOpenedLate()
{
    // Cleared before the steps below: if one of them brings another status change,
    // showCatalogNotice must not enter here a second time.
    m_catalogUnavailable = false;
    const QString text = m_catalogWaitedForLock
        ? tr("The other process let the catalog go (%1): the catalog is open, and your folders are shown and scanned "
             "into it.")
              .arg(DBManager::catalogFolder())
        : tr("The disk holding the catalog has room again (%1): the catalog is open, and your folders "
             "are shown and scanned into it.")
              .arg(DBManager::catalogFolder());
    LogToConsole(QStringLiteral("FilterWindow: told the user: %1").arg(text));
    // The grid gave the reason for having no catalog; that message is emptied before the folders
    // are loaded again.
    if (m_centerGrid)
        m_centerGrid->setUnavailableMessage(QString());
    if (m_notificationManager) {
        // The id must match the one tellCatalogUnavailable used, or the old notice would stay
        // beside the new one that contradicts it.
        m_notificationManager->close(QStringLiteral("catalogUnavailable"));
        m_notificationManager->showNotification(QStringLiteral("catalogOpened"), text, kNoticeMs);
    }
    showCatalogContents();
}

void LumivaneWindow::showCatalogContents()
{
    // The folder chosen while there was no catalog is loaded from it now,
    // and the folders are scanned into it.
    if (MediaItemsModel* model = mediaItemsModel())
        model->resetModel();
    // Started even when there is no model to reset, since filling the catalog does not depend on
    // the view.
    Scanner::start();
    // Whether the start took is read back from the reconciler: without one the scanner is off, and
    // its state text goes to the log.
    if (Scanner().reconciler())
        LogToConsole(QStringLiteral("FilterWindow: folder scanner started over the catalog opened late"));
    else
        LogToConsole(QStringLiteral("FilterWindow: folder scanner off (%1)").arg(Scanner::stateText()));
}

// Chooses between two remedies. A file past the size limit is named itself, with this process's id
// for the command; for a full disk the file's folder is named instead.
QString LumivaneWindow::catalogFullText(const QString& file)
{
    if (CatalogDiskFull::isReportedPastSizeLimit(file))
        // Nothing inside the program can raise its own limit, and what is
        // still refused at quit is lost.
        return tr("The catalog file %1 may not grow past the file-size limit this program was started under "
                  "(ulimit -f).\nChanges made since are shown but not stored in the catalog.\nRaise the limit of "
                  "this running program before you quit (prlimit --fsize=unlimited --pid %2) and they are stored;\n"
                  "otherwise the changes not kept in a sidecar are lost at quit.")
            .arg(file)
            .arg(QCoreApplication::applicationPid());
    return tr("The disk holding the catalog is full (%1).\nChanges made since are shown but not stored in the catalog "
              "until that disk has room again; sidecars are still written beside the photographs where their disk has "
              "room. Make room on that disk before you quit.")
        .arg(QFileInfo(file).absolutePath());
}

// Follows one file through m_catalogFullNoticeFile. Empty to a file shows the notice, the same
// file again stays silent, and a file to no reports tells that there is room and clears the field,
// so that a later full disk is told anew.
void LumivaneWindow::showCatalogFullNotice()
{
    const QStringList files = CatalogDiskFull::reportedFiles();
    if (files.isEmpty() && !m_catalogFullNoticeFile.isEmpty()) {
        const QString text = tr("The disk holding the catalog has room again (%1): the changes made meanwhile are "
                                "stored in the catalog.")
                                 .arg(QFileInfo(m_catalogFullNoticeFile).absolutePath());
        // Cleared only after the text above has taken the folder from it.
        m_catalogFullNoticeFile.clear();
        LogToConsole(QStringLiteral("FilterWindow: told the user: %1").arg(text));
        if (m_notificationManager) {
            m_notificationManager->close(QStringLiteral("catalogFull"));
            m_notificationManager->showNotification(QStringLiteral("catalogRoomAgain"), text, kNoticeMs);
        }
        return;
    }
    // The emptiness test must stay first, as first() needs a list with an entry. Only the first
    // reported file counts: a second one behind it adds no notice, but once it comes first it is
    // told in turn.
    if (files.isEmpty() || files.first() == m_catalogFullNoticeFile)
        return;
    m_catalogFullNoticeFile = files.first();
    const QString text = catalogFullText(files.first());
    LogToConsole(QStringLiteral("FilterWindow: told the user: %1").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (m_notificationManager)
        m_notificationManager->showNotification(QStringLiteral("catalogFull"), text, kNoticeMs);
}

// Pairs each file with the backup at the same position. Two files give five lines, the last being
// the closing sentence; no files give an empty text.
QString LumivaneWindow::damagedSettingsText(const QStringList& files, const QStringList& backups)
{
    QStringList lines;
    for (int i = 0; i < files.size(); ++i) {
        const QFileInfo backup(backups.value(i));
        lines << tr("The settings file %1 was damaged and could not be read whole.").arg(files.at(i))
              << tr("It was kept as \u201c%1\u201d in %2.").arg(backup.fileName(), backup.absolutePath());
    }
    if (!lines.isEmpty())
        lines << tr("The settings that could be read are kept; the others start anew.");
    return lines.join(QLatin1Char('\n'));
}

void LumivaneWindow::tellDamagedSettings()
{
    QStringList files;
    QStringList backups;
    // Both lists grow by one in each round, which keeps the positions that damagedSettingsText
    // pairs by.
    for (const DamagedSettingsFiles::SetAside& each : DamagedSettingsFiles::setAside()) {
        files << each.file;
        backups << each.backup;
    }
    const QString text = damagedSettingsText(files, backups);
    // The usual start ends here: nothing was set aside, so nothing is logged or shown.
    if (text.isEmpty())
        return;
    LogToConsole(QStringLiteral("FilterWindow: told the user: %1").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (m_notificationManager)
        m_notificationManager->showNotification(QStringLiteral("settingsDamaged"), text, kNoticeMs);
}
