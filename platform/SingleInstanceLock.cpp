/*
 * Holds a non-blocking flock() on a file through a descriptor that stays open from a successful
 * tryAcquire() until release() or destruction.
 */
#include "SingleInstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(std::string path, int mode) : path_(std::move(path)), mode_(mode) {}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

SingleInstanceLock::State SingleInstanceLock::tryAcquire()
{
    if (fd_ >= 0)
        return State::Held;
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, static_cast<mode_t>(mode_));
    if (fd < 0)
        return errno == ELOOP ? State::NotOwnFile : State::Unavailable;
    // Checking the open descriptor rather than the path makes the answer apply to the very file
    // that gets locked.
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        return State::NotOwnFile;
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is read before close(), which may change it.
        const bool elsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return elsewhere ? State::HeldElsewhere : State::Unavailable;
    }
    fd_ = fd;
    return State::Held;
}

void SingleInstanceLock::release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    // Marks the lock as free, so a second release() does nothing and tryAcquire() can start again.
    fd_ = -1;
}
