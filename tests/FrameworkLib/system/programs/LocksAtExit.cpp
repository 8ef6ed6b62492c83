// Locks keys from a static destructor that runs at exit after the lock
// registries were first used: a cache held in a function's static empties
// itself that way. Exits 0 when that works.
#include "ResourceLocker.h"

namespace {

struct WritesAtExit
{
    ~WritesAtExit()
    {
        ResourceLockGuard file(QStringLiteral("/cache/entry"));
        ResourceLockGuard entry(this);
    }
};

} // namespace

int main()
{
    // Made before the registries, so destroyed after them were they statics.
    static WritesAtExit holder;
    {
        ResourceLockGuard first(QStringLiteral("/cache/first"));
        ResourceLockGuard object(&holder);
    }
    return 0;
}
