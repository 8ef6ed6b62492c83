#pragma once

#include <QString>

// The paths the installer writes and the uninstaller reads, below one install
// prefix (~/.local for a user, /usr for the package). The prefix's "share"
// folder stands for the system's application-support folder: the installed
// programs find their data there from their own folder.
class PlugInFilesModel
{
public:
    explicit PlugInFilesModel(const QString& prefix);

    QString prefix() const { return prefix_; }
    // <prefix>/share/Lumivane Software
    QString companyAppSupportPath() const;
    // <prefix>/share/<company>/<product>; "Lumivane X5" lies under the
    // former company's folder.
    QString appSupportPathForProduct(const QString& product) const;
    // One absolute path a line: what the last install run wrote.
    QString installerLogPath() const;
    // Beside the log: each logged path's kind and checksum, and the prefix.
    QString checksumListPath() const;
    // The installation identifier, written once.
    QString identifierPath() const;
    // The main program's external-editor table.
    QString externalEditorTablePath() const;
    // The settings router, and the former company's one, which goes when
    // the router is replaced: <prefix>/share/Brackenfold/Brackenfold
    // Vezevidi Davudure Rivuzi (that version's own install folder).
    QString settingsRouterPath() const;
    QString formerSettingsRouterPath() const;

    static QString companyName() { return QStringLiteral("Lumivane Software"); }
    static QString legacyCompanyName() { return QStringLiteral("Brackenfold"); }
    static QString productName() { return QStringLiteral("Lumivane X7"); }

private:
    QString prefix_;
};
