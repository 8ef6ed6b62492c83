/*
 * Builds the installer's paths by joining text onto one cleaned prefix, without looking at the
 * disk. Code that writes an install record and code that reads it find the same files as long as
 * both start from the same prefix.
 */
#include "PlugInFilesModel.h"

#include <QDir>

// A trailing or doubled slash goes here, "/usr/" becoming "/usr", so that the joins below give
// "/usr/share/..." with single slashes.
PlugInFilesModel::PlugInFilesModel(const QString& prefix) : prefix_(QDir::cleanPath(prefix)) {}

QString PlugInFilesModel::companyAppSupportPath() const
{
    return prefix_ + QStringLiteral("/share/") + companyName();
}

QString PlugInFilesModel::appSupportPathForProduct(const QString& product) const
{
    // Exact match: "Lumivane X5" below "/usr" gives "/usr/share/Brackenfold/Lumivane X5", another
    // name "/usr/share/Lumivane Software/<name>".
    const QString company = product == QLatin1String("Lumivane X5") ? legacyCompanyName() : companyName();
    return prefix_ + QStringLiteral("/share/") + company + QLatin1Char('/') + product;
}

QString PlugInFilesModel::installerLogPath() const
{
    return companyAppSupportPath() + QLatin1Char('/') + productName() + QStringLiteral(" Installer.log");
}

QString PlugInFilesModel::checksumListPath() const
{
    return companyAppSupportPath() + QLatin1Char('/') + productName() + QStringLiteral(" Installer.sha256");
}

QString PlugInFilesModel::identifierPath() const
{
    return companyAppSupportPath() + QStringLiteral("/dododiruzirazi.guid");
}

QString PlugInFilesModel::externalEditorTablePath() const
{
    return appSupportPathForProduct(productName()) + QStringLiteral("/ExternalEditors.csv");
}

QString PlugInFilesModel::settingsRouterPath() const
{
    return prefix_ + QStringLiteral("/bin/lumivane-settings-router");
}

QString PlugInFilesModel::formerSettingsRouterPath() const
{
    return prefix_ + QStringLiteral("/share/") + legacyCompanyName() + QLatin1Char('/') + legacyCompanyName()
           + QStringLiteral(" Vezevidi Davudure Rivuzi");
}
