#pragma once

#include <string>

// An exclusive lock on a file, held by one process at a time: one running
// copy of the program per user (a file in the user's product data folder),
// one program writing a catalog (a file in the catalog's folder). The system
// drops the lock when its holder ends, however it ends, so a crashed run
// never locks the next one out; the lock is not inherited by programs the
// holder starts.
class SingleInstanceLock
{
public:
    enum class State
    {
        Held,           // this process holds the lock
        HeldElsewhere,  // another process holds it
        Unavailable,    // the lock file cannot be opened (no lock taken)
        NotOwnFile      // a link, another user's file or no regular file is in its place (no lock taken)
    };

    // mode: the permissions the lock file is created with when missing.
    explicit SingleInstanceLock(std::string path, int mode = 0600);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock without waiting; creates the file when missing. The
    // file is opened only as the user's own regular file, never through a
    // link.
    State tryAcquire();
    void release();
    bool isHeld() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int mode_;
    int fd_ = -1;
};
