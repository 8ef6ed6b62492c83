/*
 * Answers kind lookups for render requests, with the name taken from the media cache interface and
 * the priority from a local table.
 */
#include "MediaCacheRequest.h"

#include "MediaCacheInterface.h"

QString MediaCacheRequest::kindName(int kind)
{
    return MediaCacheInterface::kindName(kind);
}

int MediaCacheRequest::kindPriority(int kind)
{
    // FinalRendering ... AutoAnalyze; previews first, background work last.
    static const int priorities[] = {6, 1, 7, 3, 5, 3, 7, 7, 7, 2, 7, 3, 4};
    // The table has 13 entries, so 12 is its last index.
    if (kind < 0 || kind > 12)
        return 7;
    return priorities[kind];
}
