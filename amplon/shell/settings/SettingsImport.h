#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "Filter.h"

namespace amplon {

// Brings the custom settings the previous version saved into the user's
// settings folder: each old file read, converted by the filter and written
// anew, never over a setting already there; the old files are only read.
// Holds only what it was given, so it may run on any thread; it reads the
// preferences, and writes "User Settings Imported" only through
// markImported.
class SettingsImport
{
public:
    // The report (rich text) of one or more folders and whether a setting
    // was added. Old files that do not read, settings that cannot be written
    // and a settings folder that cannot be made are named in the report.
    struct Outcome
    {
        QString report;
        bool added = false;
    };

    // alreadyImported: the wording of a run the user asked for after the
    // first import. The folders are the built-in settings' base (may be
    // empty) and the user's base (empty when it could not be made).
    SettingsImport(std::shared_ptr<Filter> filter, bool alreadyImported, QString factoryFolder, QString userFolder);

    // Every folder name in turn, into one outcome.
    Outcome importFolders(QStringList const& folderNames) const;
    // One folder name's settings; the report is appended.
    void importFolder(QString const& folderName, Outcome& outcome) const;

    // Whether the preferences say the import was done.
    static bool imported();
    static void markImported();

private:
    FilterParameters baseValues() const;

    std::shared_ptr<Filter> filter;
    bool alreadyImported;
    QString factoryFolder;
    QString userFolder;
};

} // namespace amplon
