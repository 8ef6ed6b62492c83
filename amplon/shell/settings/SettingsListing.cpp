/*
 * Lists a folder's *.r1o files and keeps those whose header can be read.
 */
#include "SettingsListing.h"

#include <QDir>

#include "SettingsFile.h"

namespace amplon {

SettingsListing SettingsListing::read(QString const& folder, QString const& modeName)
{
    SettingsListing listing;
    listing.folder = folder;
    listing.modeName = modeName;
    QDir const dir(folder);
    // An empty name must be caught here, because QDir takes it as the current directory. The
    // result then has exists false and no entries, but still carries folder and mode for the
    // caller to compare.
    if (folder.isEmpty() || !dir.exists())
        return listing;
    listing.exists = true;
    for (QString const& file : dir.entryList(QStringList{QStringLiteral("*.r1o")}, QDir::Files, QDir::Name))
    {
        Entry entry;
        entry.path = dir.absolutePath() + QLatin1Char('/') + file;
        if (SettingsFile::readSettingsFileHeader(entry.path, modeName, entry.name, entry.category, entry.description))
            listing.entries.append(entry);
    }
    return listing;
}

} // namespace amplon
