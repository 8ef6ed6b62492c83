#include "SettingsRouter.h"

#include "SettingsFileReader.h"
#include "SettingsTargets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

SettingsRouter::SettingsRouter(Ask ask, Tell tell) : ask_(std::move(ask)), tell_(std::move(tell)) {}

bool SettingsRouter::process(const QString& path)
{
    QString set;
    QString filter;
    if (!readValues(path, set, filter)) {
        tell_(Tone::Warning, QCoreApplication::translate("SettingsRouterApplication",
                                                         "The file could not be read. It may not be a proper "
                                                         "settings file."));
        tell_(Tone::Note, QCoreApplication::translate("SettingsRouterApplication", "Not imported: %1").arg(path));
        return false;
    }
    // The names become folder names below the user folder: nothing that
    // climbs out, hides or splits a path.
    if (!isPlainFolderName(set) || !isPlainFolderName(filter)) {
        tell_(Tone::Warning, QCoreApplication::translate("SettingsRouterApplication",
                                                         "The file names a set or filter that is not a plain "
                                                         "folder name. Nothing was imported."));
        return false;
    }
    const QString userFolder = SettingsTargets::userAppDataPath(set);
    if (userFolder.isEmpty())
        return false;
    const QFileInfo file(path);
    const QString first = SettingsTargets::firstTarget(userFolder, set, filter);
    bool ok = toFolder(file, first, userFolder);
    // Looked for only once the first target exists, so that the version the
    // file names is itself the newest one found and no older folder gets a copy.
    const QString second = SettingsTargets::secondTarget(userFolder, set, filter);
    if (!second.isEmpty())
        ok = toFolder(file, second, userFolder) && ok;
    return ok;
}

bool SettingsRouter::toFolder(const QFileInfo& file, const QString& folder, const QString& userFolder)
{
    // A link among the folders could lead out of the user folder: every
    // folder on the way is looked at before any is made.
    const QString blocked = SettingsTargets::blockedOnTheWay(folder, userFolder);
    if (!blocked.isEmpty()) {
        return failed(folder, blocked);
    }
    QString why;
    if (!SettingsTargets::makeOnTheWay(folder, userFolder, &why)) {
        return failed(folder, why);
    }
    return route(file, folder, userFolder);
}

bool SettingsRouter::route(const QFileInfo& file, const QString& folder, const QString& userFolder)
{
    // Checked once more now that the folders are there.
    if (!SettingsTargets::liesBelow(folder, userFolder)) {
        return failed(QDir(folder).canonicalPath(),
                      QCoreApplication::translate("SettingsRouterApplication", "it does not lie in the user folder "
                                                                               "'%1'")
                          .arg(userFolder));
    }
    const QString target = QDir(folder).canonicalPath();
    QString why;
    const CopyResult result = copy(file, folder, &why);
    switch (result) {
    case CopyResult::Copied:
    case CopyResult::Replaced:
        tell_(Tone::Information, QCoreApplication::translate("SettingsRouterApplication",
                                                             "The setting was successfully imported to '%1'")
                                     .arg(target));
        if (result == CopyResult::Replaced)
            tell_(Tone::Note, QCoreApplication::translate("SettingsRouterApplication",
                                                          "It replaced the file '%1' that was there.")
                                  .arg(file.fileName()));
        return true;
    case CopyResult::Declined:
        tell_(Tone::Note, QCoreApplication::translate("SettingsRouterApplication",
                                                      "The file '%1' already in '%2' was kept; nothing was "
                                                      "imported there.")
                              .arg(file.fileName(), target));
        return true;
    case CopyResult::AlreadyThere: return true;
    case CopyResult::Failed:
        return failed(target, why);
    }
    return false;
}

bool SettingsRouter::failed(const QString& folder, const QString& why)
{
    // The box says what failed; why goes beside it, into the log.
    tell_(Tone::Warning,
          QCoreApplication::translate("SettingsRouterApplication", "Failed to copy to directory '%1'").arg(folder));
    tell_(Tone::Note, QCoreApplication::translate("SettingsRouterApplication", "Why: %1").arg(why));
    return false;
}

SettingsRouter::CopyResult SettingsRouter::copy(const QFileInfo& file, const QString& folder, QString* why) const
{
    if (file.canonicalPath() == QDir(folder).canonicalPath())
        return CopyResult::AlreadyThere;
    const QString target = QDir(folder).canonicalPath() + QLatin1Char('/') + file.fileName();
    const bool replacing = QFileInfo::exists(target);
    if (replacing
        && !ask_(QCoreApplication::translate("SettingsRouterApplication",
                                             "The file '%1' already exists. Would you like to replace it?")
                     .arg(file.fileName())))
        return CopyResult::Declined;
    // Copied under a temporary name beside it, then renamed over the old one
    // in one step, so a failed copy leaves the old file as it was.
    QTemporaryFile temporary(QDir(folder).canonicalPath() + QStringLiteral("/.import-XXXXXX"));
    QFile source(file.canonicalFilePath());
    if (!source.open(QIODevice::ReadOnly)) {
        *why = file.filePath() + QStringLiteral(": ") + source.errorString();
        return CopyResult::Failed;
    }
    if (!temporary.open()) {
        *why = temporary.errorString();
        return CopyResult::Failed;
    }
    const QByteArray bytes = source.readAll();
    if (temporary.write(bytes) != bytes.size() || !temporary.flush()) {
        *why = temporary.errorString();
        return CopyResult::Failed;
    }
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                             | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return CopyResult::Failed;
    }
    temporary.setAutoRemove(false);
    return replacing ? CopyResult::Replaced : CopyResult::Copied;
}
