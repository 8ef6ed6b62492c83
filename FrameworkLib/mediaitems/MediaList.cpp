/*
 * Reduces item lists to one entry per id and collects their ids.
 */
#include "MediaList.h"

MediaList uniqueMediaItems(const MediaList& items, QSet<QUuid>* ids)
{
    QSet<QUuid> seen;
    if (items.isEmpty()) {
        if (ids)
            *ids = seen;
        return items;
    }
    // From the end, so the last occurrence of each id is the one kept.
    MediaList kept;
    for (int i = items.size() - 1; i >= 0; --i) {
        const MediaItemPtr& item = items.at(i);
        // Missing items share the null id, so the last of them is kept and the null id is
        // reported. For A, B, A the result is B, A.
        const QUuid id = item ? item->id() : QUuid();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        kept.prepend(item);
    }
    if (ids)
        *ids = seen;
    return kept;
}

QSet<QUuid> mediaItemIds(const MediaList& items)
{
    QSet<QUuid> ids;
    ids.reserve(items.size());
    for (const MediaItemPtr& item : items) {
        if (item)
            ids.insert(item->id());
    }
    return ids;
}
