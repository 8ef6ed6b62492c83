#pragma once

#include <string>

// One running copy of the program per user, as the desktop the program was
// made for keeps it: an exclusive lock on a file in the user's product data
// folder. The system drops the lock when its holder ends, however it ends,
// so a crashed run never locks the next one out; the lock is not inherited
// by programs the holder starts.
class SingleInstanceLock
{
public:
    enum class State
    {
        Held,           // this process holds the lock
        HeldElsewhere,  // another process holds it
        Unavailable     // the lock file cannot be opened (no lock taken)
    };

    explicit SingleInstanceLock(std::string path);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock without waiting; creates the file when missing.
    State tryAcquire();
    void release();
    bool isHeld() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};
