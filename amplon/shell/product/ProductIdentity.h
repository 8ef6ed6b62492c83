#pragma once

#include <QString>

namespace amplon {

// Amplon 3's fixed names, folders and service identifiers; none needs an
// application object.
class ProductIdentity
{
public:
    static QString companyName() { return QStringLiteral("Lumivane Software"); }
    static QString companyDomain() { return QStringLiteral("lumivane.example"); }
    static QString companyFolderName() { return QStringLiteral("Brackenfold"); }
    static QString productFamilyName() { return QStringLiteral("Amplon"); }
    static QString productDisplayName() { return QStringLiteral("Amplon 3"); }
    static QString productFolderName() { return QStringLiteral("Amplon 3"); }
    // What the about box shows.
    static QString productVersion() { return QStringLiteral("3.0.0"); }
    static QString translationBaseName() { return QStringLiteral("Amplon 3"); }
    static QString applicationIdentifier() { return identifierFromName(productDisplayName()); }
    static QString filterDisplayName(int index);
    static QString factoryPresetGroupName() { return QString(); }
    static QString factoryDefaultPresetName();
    static QString helpAddress();
    // The system-wide data folder: the first of the XDG data folders.
    static QString applicationSupportFolder();
    // The user's data folder (XDG data home); empty when there is none.
    static QString userSupportFolder();
    // "AppData" and "UserData": the two folders above with the company and
    // product folders below them.
    static QString applicationDataFolder();
    static QString userDataFolder();
    // Letters and digits of name, lower-cased.
    static QString identifierFromName(QString const& name);
    // The photo-sharing service's key, secret and group, from the
    // environment (AMPLON_SHARING_KEY, _SECRET, _GROUP); empty when unset.
    static QString photoSharingApiKey();
    static QString photoSharingSharedSecret();
    static QString photoSharingGroupId();
    // "Lumivane Software Amplon 3", written into every output's XMP.
    static QString creatorTool() { return companyName() + QLatin1Char(' ') + productDisplayName(); }
};

} // namespace amplon
