#include "SettingsTargets.h"

#include "ProductFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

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

} // namespace SettingsTargets
