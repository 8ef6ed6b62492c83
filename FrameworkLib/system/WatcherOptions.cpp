/*
 * Resolves the two optional hooks at each call: the supplied function when set, else the real
 * thing.
 */
#include "WatcherOptions.h"

#include "InotifyInstance.h"

namespace Brackenfold {

QDateTime WatcherOptions::now() const
{
    return clock ? clock() : QDateTime::currentDateTime();
}

std::unique_ptr<InotifyInstance> WatcherOptions::createInotify() const
{
    return makeInotify ? makeInotify() : std::make_unique<InotifyInstance>();
}

} // namespace Brackenfold
