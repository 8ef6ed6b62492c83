#include "MediaList.h"

MediaList uniqueMediaItems(const MediaList& items, QSet<QUuid>* ids)
{
    if (items.isEmpty())
        return items;
    QSet<QUuid> local;
    QSet<QUuid>& seen = ids ? *ids : local;
    MediaList kept;
    for (int i = items.size() - 1; i >= 0; --i) {
        const MediaItemPtr& item = items.at(i);
        const QUuid id = item ? item->id() : QUuid();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        kept.prepend(item);
    }
    return kept;
}
