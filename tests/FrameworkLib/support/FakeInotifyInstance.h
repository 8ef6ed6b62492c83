#pragma once

#include "InotifyInstance.h"

#include <set>

// A real inotify instance with test controls: a watch limit that makes
// further watches fail as a full kernel table does (ENOSPC), and a lost
// queue: the next read drops what the kernel delivered and reports
// IN_Q_OVERFLOW instead.
class FakeInotifyInstance : public InotifyInstance
{
public:
    int addWatch(const std::string& path, std::uint32_t mask) override;
    int removeWatch(int wd) override;
    int readEvents(std::vector<InotifyEvent>& events) override;

    void setWatchLimit(int limit) { watchLimit_ = limit; }
    void overflowOnNextRead() { overflow_ = true; }
    int refusedWatches() const { return refused_; }

private:
    int watchLimit_ = -1;
    bool overflow_ = false;
    int refused_ = 0;
    std::set<int> watches_;
};
