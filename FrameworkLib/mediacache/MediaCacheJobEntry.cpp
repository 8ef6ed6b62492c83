/*
 * Gives every new entry its own item, so lock checks can dereference it.
 */
#include "MediaCacheJobEntry.h"

MediaCacheJobEntry::MediaCacheJobEntry()
    : abortDelegate(std::make_shared<ProgressAbortDelegate>())
    , requeueOnAbort(std::make_shared<std::atomic<bool>>(false))
    , item(std::make_shared<ImageMediaItem>(QUuid(), 0, 0, QSize(-1, -1)))
{
}
