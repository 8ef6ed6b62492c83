// The window says once when a catalog file could not be used: set aside at
// this start, or found damaged while in use (set aside at the next start).
// Either way a new catalog is built from the folders and their sidecars.
#include "LumivaneWindow.h"

#include "DBManager.h"
#include "DBStatus.h"
#include "LogToConsole.h"
#include "NotificationManager.h"

#include <QFileInfo>

namespace {

// Long enough to be read; the log keeps it.
constexpr int kNoticeMs = 20000;

} // namespace

QString LumivaneWindow::catalogNoticeText(const QStringList& backups, const QStringList& reasons,
                                          const QStringList& damaged)
{
    QStringList lines;
    for (int i = 0; i < backups.size(); ++i) {
        // The log has SQLite's own words; the notice says what happened.
        const QString reason = reasons.value(i);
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

void LumivaneWindow::followCatalogDamage()
{
    auto* status = qobject_cast<DBStatus*>(DBManager::status());
    if (!status)
        return;
    connect(status, &DBStatus::statusChanged, this, &LumivaneWindow::showCatalogNotice);
    showCatalogNotice();
}

void LumivaneWindow::showCatalogNotice()
{
    const QString text = catalogNoticeText(DBManager::backups(), DBManager::backupReasons(), DBManager::damagedFiles());
    if (text.isEmpty() || text == m_catalogNotice)
        return;
    m_catalogNotice = text;
    if (m_notificationManager)
        m_notificationManager->showNotification(QStringLiteral("catalog"), text, kNoticeMs);
    else
        LogToConsole(QStringLiteral("FilterWindow: no notifications for the catalog notice: %1").arg(text));
}
