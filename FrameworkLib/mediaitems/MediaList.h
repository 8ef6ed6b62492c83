#pragma once

#include "MediaItem.h"

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QUuid>

// The item list of every catalog change.
using MediaList = QList<MediaItemPtr>;

// One item per item id, the occurrence nearest the end of the list kept;
// the kept items keep their relative order. Ids in *ids are left out as
// well, and *ids is filled with the kept ids.
MediaList uniqueMediaItems(const MediaList& items, QSet<QUuid>* ids = nullptr);

Q_DECLARE_METATYPE(MediaList)
