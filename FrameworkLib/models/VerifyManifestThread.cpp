/*
 * Walks the factory folder and then the user folder for "*.r1o" files whose key the snapshot
 * lacks, and last checks that the snapshot's paths still exist. An unlisted factory preset or a
 * missing listed file stops the work at once, since either alone makes the manifest invalid. An
 * unlisted user preset is only noted and the walk goes on.
 */
#include "VerifyManifestThread.h"

#include "SettingsManager.h"

#include <QDir>
#include <QFileInfo>

VerifyManifestThread::VerifyManifestThread(Snapshot snapshot, QObject *parent)
    : QThread(parent), m_snapshot(std::move(snapshot))
{
}

QString VerifyManifestThread::keyOf(const QString &absolutePath, const QString &base, bool user, bool recent)
{
    // The added slash keeps "/a/presets2/x.r1o" from passing as a file below "/a/presets".
    if (!absolutePath.startsWith(base + QLatin1Char('/')))
        return QString();
    return SettingsManager::settingKey(absolutePath.mid(base.size()), user, recent);
}

bool VerifyManifestThread::isRecentlyUsedFolder(const QString &folder)
{
    return QFileInfo(folder).fileName() == SettingsManager::recentlyUsedFolderName();
}

void VerifyManifestThread::run()
{
    // Shared by both walks, so a folder reachable from both bases is read once.
    QSet<QString> visited;
    verifyFolder(m_snapshot.factoryFolder, false, visited);
    if (!m_factoryPresetUnlisted)
        verifyFolder(m_snapshot.userFolder, true, visited);
    if (!m_factoryPresetUnlisted)
        verifyEntries();
}

void VerifyManifestThread::verifyFolder(const QString &folder, bool user, QSet<QString> &visited)
{
    if (folder.isEmpty() || isInterruptionRequested())
        return;
    const QDir dir(folder);
    const QString canonical = dir.canonicalPath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return; // missing, or a folder reached again through a link
    visited.insert(canonical);

    const QString base = user ? m_snapshot.userFolder : m_snapshot.factoryFolder;
    // Judged by the folder's own name, so a subfolder of a recent folder does not count as recent.
    const bool recent = isRecentlyUsedFolder(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.r1o")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (isInterruptionRequested())
            return;
        const QString key = keyOf(file.absoluteFilePath(), base, user, recent);
        if (m_snapshot.keys.contains(key) || m_snapshot.skippedKeys.contains(key))
            continue;
        if (!user) {
            m_factoryPresetUnlisted = true;
            return;
        }
        m_userPresetUnlisted = true;
    }
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : folders) {
        verifyFolder(dir.filePath(name), user, visited);
        if (m_factoryPresetUnlisted)
            return;
    }
}

void VerifyManifestThread::verifyEntries()
{
    // A set has no fixed order; sorting makes the files be checked in the same order on every run.
    QStringList keys(m_snapshot.keys.cbegin(), m_snapshot.keys.cend());
    keys.sort();
    for (const QString &key : qAsConst(keys)) {
        if (isInterruptionRequested())
            return;
        // A key without a path is passed over and does not count as missing.
        const QString path = m_snapshot.paths.value(key);
        if (!path.isEmpty() && !QFileInfo::exists(path)) {
            m_listedFileMissing = true;
            return;
        }
    }
}
