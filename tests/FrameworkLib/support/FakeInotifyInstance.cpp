/*
 * Forwards to the real instance while keeping the set of descriptors that the watch limit is
 * checked against.
 */
#include "FakeInotifyInstance.h"

#include <cerrno>

#include <sys/inotify.h>

int FakeInotifyInstance::addWatch(const std::string& path, std::uint32_t mask)
{
    // A negative limit turns the check off; a limit of 0 refuses the first watch.
    if (watchLimit_ >= 0 && static_cast<int>(watches_.size()) >= watchLimit_) {
        ++refused_;
        return -ENOSPC;
    }
    const int wd = InotifyInstance::addWatch(path, mask);
    if (wd >= 0)
        watches_.insert(wd);
    return wd;
}

int FakeInotifyInstance::removeWatch(int wd)
{
    watches_.erase(wd);
    return InotifyInstance::removeWatch(wd);
}

int FakeInotifyInstance::readEvents(std::vector<InotifyEvent>& events)
{
    const std::size_t before = events.size();
    const int result = InotifyInstance::readEvents(events);
    if (overflow_) {
        overflow_ = false;
        // Drops only this read's events; those the caller already had stay.
        events.resize(before);
        InotifyEvent lost;
        lost.wd = -1;
        lost.mask = IN_Q_OVERFLOW;
        events.push_back(lost);
    }
    return result;
}
