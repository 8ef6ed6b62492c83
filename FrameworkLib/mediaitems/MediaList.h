#pragma once

#include "MediaItem.h"

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QUuid>

// The item list of every catalog change.
using MediaList = QList<MediaItemPtr>;

// One item per item id, the occurrence nearest the end of the list kept;
// the kept items keep their relative order. *ids, when given, receives the
// ids seen (what it held before is replaced).
MediaList uniqueMediaItems(const MediaList& items, QSet<QUuid>* ids = nullptr);

// The ids of the items (a missing item has none).
QSet<QUuid> mediaItemIds(const MediaList& items);

Q_DECLARE_METATYPE(MediaList)
