/*
 * Appends log entries to a descriptor and carries over whatever a short write leaves. One mutex
 * guards that tail, the drop count and the descriptor both belong to; write() sends the tail
 * before newer text.
 */
#include "LogFileLines.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string LogFileLines::writeSome(int fd, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= std::size_t(written);
    }
    return std::string(data, left);
}

void LogFileLines::write(int fd, const std::string& entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd != fd_)
    {
        // Another file: what waited belonged to the one before.
        fd_ = fd;
        waiting_.clear();
        dropped_ = 0;
    }
    std::string text = entry + '\n';
    if (!waiting_.empty())
    {
        waiting_ = writeSome(fd, waiting_);
        if (!waiting_.empty())
        {
            // With 65,000 bytes waiting, a 500-byte line still fits under 65,536; a 600-byte one
            // is dropped whole and counted.
            if (waiting_.size() + text.size() <= kMostWaiting)
                waiting_ += text;
            else
                ++dropped_;
            return;
        }
    }
    if (dropped_ > 0)
    {
        text = std::to_string(dropped_) + " log entries were lost: the disk had no room for them\n" + text;
        dropped_ = 0;
    }
    waiting_ = writeSome(fd, text);
    if (waiting_.size() > kMostWaiting)
        waiting_.clear();
}

int LogFileLines::openOwn(const std::string& path, bool create)
{
    if (path.empty())
    {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK keeps the open from hanging on a FIFO without a reader; it is cleared once the
    // file proves regular.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0),
                          0600);
    if (fd < 0)
        return -1;
    struct stat info{};
    // Asked of the descriptor, not the path, so the answer concerns the file actually opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
    {
        ::close(fd);
        // Set after close(), which may change errno; LogDestination::install() words its failure
        // by EPERM.
        errno = EPERM;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if ((info.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    return fd;
}
