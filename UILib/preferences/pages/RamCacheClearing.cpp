/*
 * Clears the image RAM cache through a replaceable function held in a function-local static, or
 * through the existing media cache when none is set.
 */
#include "RamCacheClearing.h"

#include "MediaCache.h"

namespace {

std::function<void()>& clearer()
{
    static std::function<void()> instead;
    return instead;
}

} // namespace

void clearImageRamCache()
{
    if (clearer()) {
        clearer()();
        return;
    }
    if (MediaCache* cache = MediaCache::existingInstance())
        cache->clearRamCache();
}

void setImageRamCacheClearer(std::function<void()> instead)
{
    clearer() = std::move(instead);
}
