#include "SettingsTargets.h"

#include "ProductFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace SettingsTargets {

namespace {

int mainProductVersion(const QString& set)
{
    static const QRegularExpression pattern(QStringLiteral("^Lumivane X(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(set);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString userFolderIn(const QString& organisation, const QString& application)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    const QString key = QStringLiteral("User Folder");
    return settings.contains(key) ? settings.value(key).toString() : QString();
}

} // namespace

QString settingsApplicationName(const QString& set)
{
    const int version = mainProductVersion(set);
    if (version >= 1 && version <= 9)
        return settingsApplicationNameForVersion(version);
    QString compact;
    for (QChar c : set)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            compact += c.toLower();
    return compact;
}

QString userAppDataPath(const QString& set)
{
    const QString application = settingsApplicationName(set);
    QString folder = userFolderIn(companyFolderNameForVersion(-1), application);
    if (folder.isEmpty())
        folder = userFolderIn(QStringLiteral("Brackenfold"), application);
    if (folder.isEmpty())
        folder = userApplicationSupportFolder();
    return folder;
}

QString companyFor(const QString& set)
{
    return mainProductVersion(set) >= 6 ? QStringLiteral("Lumivane Software") : QStringLiteral("Brackenfold");
}

QString firstTarget(const QString& userFolder, const QString& set, const QString& filter)
{
    return userFolder + QLatin1Char('/') + companyFor(set) + QLatin1Char('/') + set + QLatin1Char('/') + filter;
}

QString secondTarget(const QString& userFolder, const QString& set, const QString& filter)
{
    if (!set.startsWith(QLatin1String("Lumivane X")))
        return QString();
    const QString first = firstTarget(userFolder, set, filter);
    for (int n = 99; n >= 6; --n) {
        const QString folder = userFolder + QStringLiteral("/Lumivane Software/Lumivane X%1/").arg(n) + filter;
        if (QFileInfo(folder).isDir())
            return folder == first ? QString() : folder;
    }
    return QString();
}

bool liesBelow(const QString& folder, const QString& userFolder)
{
    const QString base = QFileInfo(userFolder).canonicalFilePath();
    const QString target = QFileInfo(folder).canonicalFilePath();
    return !base.isEmpty() && !target.isEmpty() && target.startsWith(base + QLatin1Char('/'));
}

namespace {

// The folders from below the user folder down to `folder`, in that order.
QStringList foldersOnTheWay(const QString& folder, const QString& userFolder)
{
    QStringList folders;
    const QString base = QDir::cleanPath(userFolder);
    const QString target = QDir::cleanPath(folder);
    if (!target.startsWith(base + QLatin1Char('/')))
        return folders;
    QString path = base;
    for (const QString& part : target.mid(base.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        folders.append(path);
    }
    return folders;
}

} // namespace

QString blockedOnTheWay(const QString& folder, const QString& userFolder)
{
    const QString base = QFileInfo(userFolder).canonicalFilePath();
    if (foldersOnTheWay(folder, userFolder).isEmpty())
        return QCoreApplication::translate("SettingsRouterApplication", "'%1' does not lie in the user folder '%2'.")
            .arg(folder, userFolder);
    for (const QString& path : foldersOnTheWay(folder, userFolder)) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return QString();
        const QString canonical = info.canonicalFilePath();
        const bool inside = !base.isEmpty() && canonical.startsWith(base + QLatin1Char('/'));
        if (info.isSymLink() && !inside)
            return QCoreApplication::translate("SettingsRouterApplication",
                                               "the folder '%1' is a link to '%2', outside the user folder '%3'.")
                .arg(path, info.symLinkTarget(), userFolder);
        if (!info.isDir())
            return QCoreApplication::translate("SettingsRouterApplication", "'%1' is in the way: it is not a folder.")
                .arg(path);
    }
    return QString();
}

bool makeOnTheWay(const QString& folder, const QString& userFolder, QString* why)
{
    if (!QFileInfo(userFolder).isDir() && !QDir().mkpath(userFolder)) {
        *why = QCoreApplication::translate("SettingsRouterApplication", "the user folder '%1' could not be made")
                   .arg(userFolder);
        return false;
    }
    for (const QString& path : foldersOnTheWay(folder, userFolder)) {
        if (QFileInfo(path).isDir())
            continue;
        // mkdir never follows a link that stands in the folder's place.
        if (::mkdir(QFile::encodeName(path).constData(), 0755) != 0) {
            *why = QCoreApplication::translate("SettingsRouterApplication", "the folder '%1' could not be made: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

} // namespace SettingsTargets
