#include "SettingsRouter.h"

#include "SettingsFileReader.h"
#include "SettingsTargets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

SettingsRouter::SettingsRouter(Ask ask, Tell tell) : ask_(std::move(ask)), tell_(std::move(tell)) {}

bool SettingsRouter::process(const QString& path)
{
    QString set;
    QString filter;
    if (!readValues(path, set, filter)) {
        tell_(Tone::Warning, QCoreApplication::translate("SettingsRouterApplication",
                                                         "The file could not be read. It may not be a proper "
                                                         "settings file."));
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
    bool ok = true;
    const QString first = SettingsTargets::firstTarget(userFolder, set, filter);
    if (QDir().mkpath(first))
        ok = route(file, first, userFolder);
    const QString second = SettingsTargets::secondTarget(userFolder, set, filter);
    if (!second.isEmpty())
        ok = route(file, second, userFolder) && ok;
    return ok;
}

bool SettingsRouter::route(const QFileInfo& file, const QString& folder, const QString& userFolder)
{
    // A link among the folders could lead out of the user folder.
    if (!SettingsTargets::liesBelow(folder, userFolder)) {
        tell_(Tone::Warning, QCoreApplication::translate("SettingsRouterApplication",
                                                         "Failed to copy to directory '%1'")
                                 .arg(QDir(folder).canonicalPath()));
        return false;
    }
    const QString target = QDir(folder).canonicalPath();
    const CopyResult result = copy(file, folder);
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
        tell_(Tone::Warning, QCoreApplication::translate("SettingsRouterApplication",
                                                         "Failed to copy to directory '%1'")
                                 .arg(QDir(folder).canonicalPath()));
        return false;
    }
    return false;
}

SettingsRouter::CopyResult SettingsRouter::copy(const QFileInfo& file, const QString& folder) const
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
    if (!temporary.open() || !source.open(QIODevice::ReadOnly))
        return CopyResult::Failed;
    const QByteArray bytes = source.readAll();
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        return CopyResult::Failed;
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                             | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return CopyResult::Failed;
    temporary.setAutoRemove(false);
    return replacing ? CopyResult::Replaced : CopyResult::Copied;
}
