#pragma once

#include <QString>

// Product identity and data folders by major version, as the application
// object sets them up at start-up. The settings migration and every
// subsystem that keeps files in the product folder build their paths here.

// The running product's major version.
int productMajorVersion();

// The product's one version, "7.2.0.25": the project version the build was
// configured with. The log banner, the About box, --version, the package and
// the menu entries all carry it.
QString productBuildNumber();

// Display name of a major version ("Lumivane X2" for 2); "Lumivane X7" for
// any number outside 1..9.
QString productNameForVersion(int version);

// QSettings application name of a version: the product name with every
// character other than a-z, A-Z and 0-9 removed, in lower case; -1 gives the
// running product's.
QString settingsApplicationNameForVersion(int version);

// Company folder name of a version's data folders: "Lumivane Software" for
// -1 and 6 or later, "Brackenfold" for 5 and earlier.
QString companyFolderNameForVersion(int version);

// Company folder name of a version's sidecar folders beside the images:
// "Lumivane Software" for -1 and 5 or later, "Brackenfold" for 4 and earlier.
QString companyFolderName(int version);

// The user's application data folder (XDG data home); the default user folder.
QString userApplicationSupportFolder();

// The native setting "User Folder", by default the application data folder.
QString userFolder();

// userFolder() + "/Lumivane Software/Lumivane X7", without a trailing "/";
// creates nothing.
QString userProductFolder();

// The user's application data folder + "/Lumivane Software/Lumivane X7/",
// ending with the separator: the folder of the machine's own data (the
// catalog's "db", the disk cache "cache", "reports", the crash sentinels, the
// hand-over socket). The "User Folder" setting does not move it; the user
// folder holds the user's content only.
QString defaultProductDataFolder();

// The same folder as defaultProductDataFolder().
QString applicationDataProductFolder();
