/*
 * Places the shared INI file, sets damaged or foreign settings files aside, carries out a
 * requested reset and brings over an earlier version's settings. The path lives in one
 * process-wide string behind a read-write lock: updateFilePath() computes it from the user folder,
 * and each new object takes a copy as it is made, so a later move does not reach objects that
 * already exist. initialize() has to run first, as the path is empty until then. It checks the
 * native store before the shared file, because the first decides where the second lies, and ends
 * in the migration when neither holds user settings.
 */
#include "SharedSettings.h"

#include "CheckedSaveFile.h"
#include "DamagedSettingsFiles.h"
#include "LogToConsole.h"
#include "OwnFile.h"
#include "ProductFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadWriteLock>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kFileName = QStringLiteral("SharedSettings.ini");
// Read from the native store, not from the shared file, in spite of its prefix.
const QString kForceMigrationKey = QStringLiteral("SharedSettings/ForceMigration");
const QString kFormerOrganizationDomain = QStringLiteral("brackenfold.com");

// Worker threads open the shared file while the main thread may move it.
QReadWriteLock& filePathLock()
{
    static QReadWriteLock lock;
    return lock;
}

QString& filePathValue()
{
    static QString path;
    return path;
}

QStringList& ignoredKeyPrefixes()
{
    // Filled by initialize() and not covered by the path lock, so it must not change once other
    // threads may read it.
    static QStringList prefixes;
    return prefixes;
}

// Copies through a temporary file in the target folder, so the target is
// either absent or complete. The source, an earlier version's own file, is
// read only as the user's own regular file, never through a link.
bool copyFileAtomically(const QString& source, const QString& target)
{
    QFile in(source);
    QString why;
    if (!OwnFile::open(in, QIODevice::ReadOnly, &why)) {
        // exists() follows links and says no for a dangling one, hence the separate link test. A
        // source that is simply absent fails without a log line.
        if (QFileInfo(source).isSymLink() || QFileInfo::exists(source))
            LogToConsole(QStringLiteral("[Error] - %1").arg(OwnFile::refusal(source, why)));
        return false;
    }
    CheckedSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = in.readAll();
    // readAll() returns what it got before an error, so the size written proves nothing about the
    // source; the read error has to be asked for as well.
    if (in.error() != QFileDevice::NoError || out.write(data) != data.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// Moves `path` aside to path + ".bak", replacing an older backup.
bool moveToBackup(const QString& path)
{
    const QString backup = path + QStringLiteral(".bak");
    // QFile::rename() does not replace an existing file, so the older backup has to go first.
    QFile::remove(backup);
    return QFile::rename(path, backup);
}

QStringList userKeys(QSettings& store)
{
    // With fallbacks on, allKeys() would also list organisation-wide and system-wide keys, and a
    // new user would seem to have settings. The switch stays off in the caller's object, so its
    // later value() calls skip the fallbacks too.
    store.setFallbacksEnabled(false);
    QStringList keys = store.allKeys();
    SharedSettings::removeIgnoredKeys(keys);
    return keys;
}

} // namespace

SharedSettings::SharedSettings(QObject* parent)
    : ChangeOnlySettings(filePath(), QSettings::IniFormat, parent)
{
    setAtomicSyncRequired(true);
}

QString SharedSettings::filePath()
{
    // The returned copy is made before the locker lets go, so callers never hold a reference into
    // the guarded string.
    QReadLocker locker(&filePathLock());
    return filePathValue();
}

void SharedSettings::updateFilePath()
{
    // Worked out before the lock is taken: the lock is not recursive, and it is held for the
    // assignment alone.
    const QString path = userProductFolder() + QLatin1Char('/') + kFileName;
    QWriteLocker locker(&filePathLock());
    filePathValue() = path;
}

void SharedSettings::removeIgnoredKeys(QStringList& keys)
{
    // Before initialize() has added the prefix this list is empty and no key is dropped.
    // Afterwards "installation/id" goes while "Installation/id" stays.
    const QStringList& prefixes = ignoredKeyPrefixes();
    auto ignored = [&prefixes](const QString& key) {
        for (const QString& prefix : prefixes) {
            if (key.startsWith(prefix, Qt::CaseSensitive))
                return true;
        }
        return false;
    };
    keys.erase(std::remove_if(keys.begin(), keys.end(), ignored), keys.end());
}

void SharedSettings::backUpSettingsFiles(const QString& folder)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.ini"), QStringLiteral("*.presets")}, QDir::NoFilter, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // "a.ini" becomes "a.ini.bak", which matches neither pattern, so a second pass over the
        // same folder leaves the fresh backups alone.
        if (entry.exists())
            moveToBackup(entry.absoluteFilePath());
    }
}

QString SharedSettings::nativeFilePath()
{
    // Where QSettings keeps the native store on this system; not asked of a
    // QSettings object, which reads the file as it is made.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName() +
           QStringLiteral(".conf");
}

void SharedSettings::setAsideIfForeign(const QString& file)
{
    // Asked before the file is moved, since both messages below need the reason and the path no
    // longer shows it afterwards.
    const QString problem = OwnFile::problem(file);
    if (problem.isEmpty())
        return;
    if (OwnFile::setAsideIfForeign(file))
        LogToConsole(QStringLiteral("[Error] - The settings file %1 %2; it was set aside and the settings start anew")
                         .arg(file, problem));
    else
        LogToConsole(QStringLiteral("[Error] - The settings file %1 %2 and could not be set aside").arg(file, problem));
}

void SharedSettings::initialize()
{
    // Before anything reads them: the native store decides where the shared
    // file lies. Neither is read or written through a link, nor as another
    // user's file (QSettings would do both): such a file is set aside and
    // the settings start anew.
    setAsideIfForeign(nativeFilePath());
    // Making a QSettings object reads the native file, so this has to follow the check for a
    // foreign file.
    DamagedSettingsFiles::setAsideIfDamaged(QSettings().fileName(), QSettings::NativeFormat);
    updateFilePath();
    setAsideIfForeign(filePath());
    DamagedSettingsFiles::setAsideIfDamaged(filePath(), QSettings::IniFormat);
    if (!ignoredKeyPrefixes().contains(QStringLiteral("installation/")))
        ignoredKeyPrefixes() << QStringLiteral("installation/");

    QSettings native;
    native.setFallbacksEnabled(false);
    if (native.value(kForceMigrationKey, false).toBool()) {
        // The folder is backed up before the clearing, which also drops the stored user folder.
        // The path is then computed again and the folder it now lies in gets the same treatment.
        backUpSettingsFiles(userProductFolder());
        // Clearing removes the request itself as well, so the reset does not repeat at the next
        // start.
        native.clear();
        native.sync();
        updateFilePath();
        backUpSettingsFiles(userProductFolder());
    }

    // A store that holds nothing but "installation/" keys counts as empty here, so it does not
    // prevent a migration.
    const QStringList keys = userKeys(native);
    if (!QFileInfo::exists(filePath()) && keys.isEmpty())
        migrateFromEarlierVersion();
}

void SharedSettings::migrateFromEarlierVersion()
{
    const int current = productMajorVersion();
    // Newest first: with a current version of 7 the order is 6, 5, down to 1. A version counts
    // only if it has both user keys in its native store and a shared file; otherwise the search
    // goes on to the next older one.
    for (int version = current - 1; version >= 1; --version) {
        // The earlier version's native store is its own file too: never
        // read through a link or as another user's file (QSettings would).
        const QString oldNativeFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                      QLatin1Char('/') + organizationNameForVersion(version) + QLatin1Char('/') +
                                      settingsApplicationNameForVersion(version) + QStringLiteral(".conf");
        // The path checked has to be the one QSettings opens below for the same two names, or the
        // check would cover a different file.
        const QString foreign = OwnFile::problem(oldNativeFile);
        if (!foreign.isEmpty()) {
            LogToConsole(QStringLiteral("[Error] - %1").arg(OwnFile::refusal(oldNativeFile, foreign)));
            continue;
        }
        QSettings old(organizationNameForVersion(version), settingsApplicationNameForVersion(version));
        const QStringList keys = userKeys(old);
        if (keys.isEmpty())
            continue;

        const QString oldUserFolder =
            old.value(QLatin1String(SettingsKey::UserFolder), userApplicationSupportFolder()).toString();
        const QString oldProductFolder = oldUserFolder + QLatin1Char('/') + companyFolderNameForVersion(version) +
                                         QLatin1Char('/') + productNameForVersion(version);
        const QString oldSharedFile = oldProductFolder + QLatin1Char('/') + kFileName;
        if (!QFileInfo::exists(oldSharedFile))
            continue;

        {
            // The user folder is among the copied keys, so the new store has to be written before
            // updateFilePath() asks for the product folder.
            QSettings native;
            for (const QString& key : keys)
                native.setValue(key, old.value(key));
            native.sync();
        }

        updateFilePath();
        const QString productFolder = userProductFolder();
        QDir().mkpath(productFolder);
        if (!QFileInfo::exists(filePath()))
            copyFileAtomically(oldSharedFile, filePath());

        // Coming from version 1 this runs the steps 2 up to the current version; coming from 2 it
        // starts at 3, so the layout change of version 2 is not applied twice.
        for (int k = version + 1; k <= current; ++k)
            upgradeToVersion(k);

        {
            SharedSettings shared;
            shared.beginGroup(QLatin1String(SettingsKey::FilterDialog));
            shared.remove(QLatin1String(SettingsKey::UserSettingsImported));
            shared.endGroup();
            shared.sync();
        }

        const QFileInfoList jsonFiles =
            QDir(oldProductFolder).entryInfoList({QStringLiteral("*.json")}, QDir::NoFilter, QDir::Unsorted);
        for (const QFileInfo& source : jsonFiles) {
            const QString target = productFolder + QLatin1Char('/') + source.fileName();
            // An existing target is moved to ".bak" first and skipped if that fails. A failed copy
            // leaves no target behind, so the backup can be renamed back into place.
            const bool hadTarget = QFileInfo::exists(target);
            if (hadTarget && !moveToBackup(target))
                continue;
            // Keep the user's file when the old one cannot be copied.
            if (!copyFileAtomically(source.absoluteFilePath(), target) && hadTarget)
                QFile::rename(target + QStringLiteral(".bak"), target);
        }
        // The first version that qualifies ends the search; settings of older ones are not merged
        // in.
        return;
    }
}

void SharedSettings::upgradeToVersion(int majorVersion)
{
    if (majorVersion != 2)
        return;
    SharedSettings shared;
    shared.beginGroup(QStringLiteral("PanelMaster-MainWindow"));
    QStringList right = shared.value(QStringLiteral("DockTopRight")).toStringList();
    QStringList left = shared.value(QStringLiteral("DockTopLeft")).toStringList();
    const QString navigator = QStringLiteral("Navigator");
    const QString histogram = QStringLiteral("Histogram");
    // Right [Navigator, Info] and left [Presets] become right [Info] and left [Navigator,
    // Histogram, Presets]. If Navigator is not first on the right, only Histogram is put at the
    // front of the left. Each run adds Histogram again, so a file may go through this once only.
    if (!right.isEmpty() && right.first() == navigator) {
        right.removeFirst();
        left.insert(0, navigator);
        left.insert(1, histogram);
    } else {
        left.prepend(histogram);
    }
    shared.setValue(QStringLiteral("DockTopRight"), right);
    shared.setValue(QStringLiteral("DockTopLeft"), left);
    shared.endGroup();
    shared.sync();
}

QString SharedSettings::organizationNameForVersion(int majorVersion)
{
    if (majorVersion >= 5)
        return QSettings().organizationName();
    return kFormerOrganizationDomain;
}
