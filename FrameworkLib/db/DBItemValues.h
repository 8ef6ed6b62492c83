#pragma once

#include "MediaList.h"

#include <QHash>
#include <QVariant>

class DBIdProvider;

// The named values the item operations bind, computed from one item.
namespace DBItemValues {

using Values = QHash<QString, QVariant>;

// A time as the catalog stores it: converted to UTC.
QVariant utc(const QDateTime& time);
// ":id" and the file's folder, name and search texts.
void addIdentity(Values& values, const MediaItem& item);
// The media-file columns.
void addMediaFile(Values& values, const MediaItem& item);
// The edit state: parameters and history, sizes, times, attribute ids (new
// values allocated in ids) and the attribute search words. withMedia adds
// the media row's capture values and attributes as well.
void addEdit(Values& values, const MediaItem& item, DBIdProvider& ids, bool withMedia);
// The item's virtual paths: the cached id text, the ids in step and the
// search row's path words. Paths without an id in ids are left out.
void addVirtualPaths(Values& values, const MediaItem& item, const DBIdProvider& ids);
// The media row's capture values and attribute ids, and the attribute words.
void addMediaValues(Values& values, const MediaItem& item, DBIdProvider& ids);

} // namespace DBItemValues
