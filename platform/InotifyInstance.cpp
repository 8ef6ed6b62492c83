/*
 * Wraps the inotify system calls and turns their failures into negative errno values. The
 * constructor opens the descriptor that every watch and read then uses; when that fails the object
 * stays usable, but those calls return -EBADF. Reading drains the kernel's queue and unpacks its
 * variable-length records into InotifyEvent values.
 */
#include "InotifyInstance.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

InotifyInstance::InotifyInstance()
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        openError_ = errno;
}

InotifyInstance::~InotifyInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int InotifyInstance::addWatch(const std::string& path, std::uint32_t mask)
{
    if (fd_ < 0)
        return -EBADF;
    const int wd = inotify_add_watch(fd_, path.c_str(), mask);
    return wd >= 0 ? wd : -errno;
}

int InotifyInstance::removeWatch(int wd)
{
    if (fd_ < 0)
        return -EBADF;
    return inotify_rm_watch(fd_, wd) == 0 ? 0 : -errno;
}

int InotifyInstance::readEvents(std::vector<InotifyEvent>& events)
{
    if (fd_ < 0)
        return -EBADF;
    // Large enough for many events per call; aligned for the event header.
    alignas(struct inotify_event) char buffer[64 * 1024];
    // Reads until the queue is empty. Events appended before a later read fails stay in the
    // vector.
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            return -errno;
        }
        if (length == 0)
            return 0;
        std::size_t offset = 0;
        while (offset + sizeof(struct inotify_event) <= static_cast<std::size_t>(length)) {
            struct inotify_event header;
            // Copied out rather than read in place, so the header needs no alignment at this
            // offset.
            std::memcpy(&header, buffer + offset, sizeof header);
            // A 16-byte header with len 16 takes 32 bytes, and the next record starts there.
            const std::size_t total = sizeof header + header.len;
            if (offset + total > static_cast<std::size_t>(length))
                break; // the kernel never splits events; guard anyway
            InotifyEvent event;
            event.wd = header.wd;
            event.mask = header.mask;
            event.cookie = header.cookie;
            if (header.len > 0) {
                const char* name = buffer + offset + sizeof header;
                // len includes the padding zeros after the name: "a.txt" padded to 16 bytes must
                // become 5 characters.
                event.name.assign(name, strnlen(name, header.len));
            }
            events.push_back(std::move(event));
            offset += total;
        }
    }
}

long InotifyInstance::maxUserWatches()
{
    FILE* file = std::fopen("/proc/sys/fs/inotify/max_user_watches", "r");
    if (!file)
        return -1;
    long value = -1;
    if (std::fscanf(file, "%ld", &value) != 1)
        value = -1;
    std::fclose(file);
    return value;
}
