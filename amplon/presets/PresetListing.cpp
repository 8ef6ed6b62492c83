/*
 * Builds a listing from the header cache it is handed, the factory folder first and then the user
 * folder, and returns the cache inside the result with what was newly read.
 */
#include "PresetListing.h"

#include <QDir>

namespace amplon {

namespace {

void ListFolder(QString const& base, QString const& folder, PresetListing& listing, QVector<PresetListing::File>& into)
{
    if (base.isEmpty())
        return;
    QString const path = base + QLatin1Char('/') + folder;
    QDir dir(path);
    if (!dir.exists())
        QDir().mkpath(path);
    for (QString const& file : dir.entryList({QStringLiteral("*.r1o")}, QDir::Files, QDir::Name))
    {
        // Comparing the count before and after tells a fresh read from a cached answer; only a
        // fresh failure goes into unreadable.
        int const readsBefore = listing.cache.reads();
        PresetHeaderCache::Header const header = listing.cache.header(dir.filePath(file), folder);
        if (!header.parametersRead && listing.cache.reads() != readsBefore)
            listing.unreadable << dir.filePath(file);
        // A file with a valid header but unreadable values passes here, so it is both listed and
        // named in unreadable.
        if (!header.valid)
            continue;
        into.append(PresetListing::File{file, header});
    }
}

} // namespace

PresetListing PresetListing::read(QString const& factoryBase, QString const& userBase, QString const& folder,
                                  PresetHeaderCache cache)
{
    PresetListing listing;
    listing.cache = std::move(cache);
    ListFolder(factoryBase, folder, listing, listing.factory);
    ListFolder(userBase, folder, listing, listing.user);
    return listing;
}

PresetListing::File const* PresetListing::find(bool factoryFile, QString const& fileName) const
{
    // The result points into the listing's own vector and holds only while that vector is
    // unchanged.
    for (File const& file : factoryFile ? factory : user)
        if (file.fileName == fileName)
            return &file;
    return nullptr;
}

} // namespace amplon
