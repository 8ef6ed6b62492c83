#pragma once

#include <QString>
#include <QStringList>

// Where a settings file of a set and filter goes below the user folder.
namespace SettingsTargets {

// The user folder of a product: the "User Folder" setting in the product's
// own settings store (organisation "Lumivane Software", or the former
// "Brackenfold"; the application name as the product's own start-up makes
// it: "Lumivane X7" gives "lumivanex7"), else the XDG data folder.
QString userAppDataPath(const QString& set);

// The store's application name of a set: lower case, letters and digits only.
QString settingsApplicationName(const QString& set);

// "Lumivane Software" for "Lumivane X<n>" with n >= 6, else "Brackenfold".
QString companyFor(const QString& set);

// userFolder/company/set/filter.
QString firstTarget(const QString& userFolder, const QString& set, const QString& filter);

// For a set beginning with "Lumivane X": the newest existing
// userFolder/Lumivane Software/Lumivane X<n>/filter, n from 99 down to 6;
// empty when there is none or it is the first target.
QString secondTarget(const QString& userFolder, const QString& set, const QString& filter);

// Whether `folder` lies, canonically, below the user folder (it must exist).
bool liesBelow(const QString& folder, const QString& userFolder);

// Why a file put into `folder` (below userFolder, lexically) would not lie
// below the user folder: the first folder on the way there that exists and
// is a link leading out of it (or nowhere), or something that is no folder.
// Empty when every folder on the way that exists lies below it; the missing
// ones can then be made.
QString blockedOnTheWay(const QString& folder, const QString& userFolder);

// Makes the folders missing on the way from the user folder to `folder`, one
// at a time; false, with the reason, when one cannot be made.
bool makeOnTheWay(const QString& folder, const QString& userFolder, QString* why);

} // namespace SettingsTargets
