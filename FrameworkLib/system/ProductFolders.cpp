/*
 * Turns a major version number into product and company names, and joins those names into the
 * folders where data is kept. The path functions pass -1, which the name functions resolve to
 * version 7 and the current company folder. Two roots are in use: the user folder read from the
 * settings, and the generic data location that no setting here moves. Paths are only put together
 * as strings, so a caller has to create the folders.
 */
#include "ProductFolders.h"

#include "AppEnvironment.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

constexpr int kCurrentMajorVersion = 7;
constexpr int kLastKnownVersion = 9;

} // namespace

int productMajorVersion()
{
    return kCurrentMajorVersion;
}

QString productBuildNumber()
{
    return QStringLiteral(LV_PRODUCT_VERSION);
}

QString productNameForVersion(int version)
{
    if (version < 1 || version > kLastKnownVersion)
        version = kCurrentMajorVersion;
    if (version == 1)
        return QStringLiteral("Lumivane X");
    return QStringLiteral("Lumivane X%1").arg(version);
}

QString settingsApplicationNameForVersion(int version)
{
    const QString name = productNameForVersion(version);
    QString compact;
    for (QChar c : name) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            compact += c;
    }
    return compact.toLower();
}

QString companyFolderNameForVersion(int version)
{
    if (version == -1 || version >= 6)
        return QStringLiteral("Lumivane Software");
    return QStringLiteral("Brackenfold");
}

QString companyFolderName(int version)
{
    // The change of name comes one version earlier than in companyFolderNameForVersion(): version
    // 5 gives "Lumivane Software" here but "Brackenfold" there, so the two functions are not
    // interchangeable.
    if (version == -1 || version >= 5)
        return QStringLiteral("Lumivane Software");
    return QStringLiteral("Brackenfold");
}

QString userApplicationSupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString userFolder()
{
    return QSettings().value(QStringLiteral("User Folder"), AppEnvironment::instance().defaultUserFolder()).toString();
}

QString userProductFolder()
{
    return userFolder() + QLatin1Char('/') + companyFolderNameForVersion(-1) + QLatin1Char('/') +
           productNameForVersion(-1);
}

QString defaultProductDataFolder()
{
    // Not below userFolder(): that one may be a shared or synced folder, and
    // an SQLite catalog there could be corrupted or moved away from under us.
    return userApplicationSupportFolder() + QLatin1Char('/') + companyFolderNameForVersion(-1) + QLatin1Char('/') +
           productNameForVersion(-1) + QLatin1Char('/');
}

QString applicationDataProductFolder()
{
    return defaultProductDataFolder();
}
