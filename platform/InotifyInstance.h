#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One event as read from an inotify instance. `name` is the entry inside the
// watched directory; empty for events about the directory itself.
struct InotifyEvent {
    int wd = -1;
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    std::string name;
};

// A thin owner of one inotify file descriptor (non-blocking, close-on-exec).
// The calls are virtual so tests can stand in for the kernel, for example to
// refuse watches as a full watch table would. Not thread-safe; use it from
// one thread.
class InotifyInstance
{
public:
    InotifyInstance();
    virtual ~InotifyInstance();

    InotifyInstance(const InotifyInstance&) = delete;
    InotifyInstance& operator=(const InotifyInstance&) = delete;

    // The descriptor to poll for reading; -1 when opening failed.
    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // errno of a failed open (EMFILE when the per-user instance limit is
    // reached), else 0.
    int openError() const { return openError_; }

    // Adds or updates the watch of a path. Returns the watch descriptor, or
    // -errno: -ENOSPC when the per-user watch limit is reached, -ENOENT for a
    // missing path, -ENOTDIR for a non-directory under IN_ONLYDIR.
    virtual int addWatch(const std::string& path, std::uint32_t mask);

    // Removes a watch. Returns 0 or -errno.
    virtual int removeWatch(int wd);

    // Appends every event that can be read without blocking. Returns 0, or
    // -errno of a failed read (a drained queue is not a failure).
    virtual int readEvents(std::vector<InotifyEvent>& events);

    // The system's per-user watch limit, or -1 when it cannot be read.
    static long maxUserWatches();

private:
    int fd_ = -1;
    int openError_ = 0;
};
