/*
 * Works out the product's translated names, data folders and service values anew on each call,
 * keeping no state. The two data folders are the support folders with the company and product
 * folder names appended, so a change to either base moves everything below it.
 */
#include "ProductIdentity.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStandardPaths>

namespace amplon {

// Index 0 is the only filter known here; any other index, negative ones included, gives "Unknown".
QString ProductIdentity::filterDisplayName(int index)
{
    return index == 0 ? QCoreApplication::translate("BaseGraphicsApplication", "Amplon")
                      : QCoreApplication::translate("QObject", "Unknown");
}

QString ProductIdentity::factoryDefaultPresetName()
{
    return QCoreApplication::translate("BaseGraphicsApplication", "Factory Default");
}

QString ProductIdentity::helpAddress()
{
    return QCoreApplication::translate("BaseGraphicsApplication", "https://lumivane.example/docs/amplon3");
}

QString ProductIdentity::applicationSupportFolder()
{
    // The list starts with the user's own folder, so a single entry means no system folder was
    // found and the fixed path is used.
    QStringList const folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The last entry is the system's (/usr/share); the first is the user's own.
    return folders.size() > 1 ? folders.last() : QStringLiteral("/usr/share");
}

QString ProductIdentity::userSupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ProductIdentity::applicationDataFolder()
{
    return applicationSupportFolder() + QLatin1Char('/') + companyFolderName() + QLatin1Char('/') + productFolderName();
}

QString ProductIdentity::userDataFolder()
{
    return userSupportFolder() + QLatin1Char('/') + companyFolderName() + QLatin1Char('/') + productFolderName();
}

QString ProductIdentity::identifierFromName(QString const& name)
{
    QString text = name;
    // Drops spaces, punctuation and letters outside a to z, such as accented ones: "Amplon 3"
    // becomes "Amplon3" and then "amplon3".
    text.remove(QRegularExpression(QStringLiteral("[^a-zA-Z\\d]")));
    return text.toLower();
}

QString ProductIdentity::photoSharingApiKey()
{
    return qEnvironmentVariable("AMPLON_SHARING_KEY");
}

QString ProductIdentity::photoSharingSharedSecret()
{
    return qEnvironmentVariable("AMPLON_SHARING_SECRET");
}

QString ProductIdentity::photoSharingGroupId()
{
    return qEnvironmentVariable("AMPLON_SHARING_GROUP");
}

} // namespace amplon
