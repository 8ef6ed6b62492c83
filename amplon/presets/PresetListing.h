#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "FilterParameters.h"
#include "PresetHeaderCache.h"

namespace amplon {

// What a preset box's two folders hold: each readable preset file with
// its header and values, in name order. Made on the pool, through a copy
// of the box's header cache, so the box itself reads no file; the box
// takes the updated cache back with it.
struct PresetListing
{
    struct File
    {
        QString fileName;
        PresetHeaderCache::Header header;
    };

    QVector<File> factory, user;
    PresetHeaderCache cache;
    // Files refused by the reader this time round (read anew, so said once
    // per version of the file).
    QStringList unreadable;

    // Lists folder under factoryBase and userBase (an empty base lists
    // nothing), making the folders where missing. Any thread.
    static PresetListing read(QString const& factoryBase, QString const& userBase, QString const& folder,
                              PresetHeaderCache cache);
    // The listed file of that name among the factory or the user presets;
    // null when there is none.
    File const* find(bool factoryFile, QString const& fileName) const;
};

} // namespace amplon
