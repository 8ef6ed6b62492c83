#pragma once

#include <cstddef>
#include <mutex>
#include <string>

// Lines of a log file, each written whole with one write where it can be:
// a line that a full disk cut short is finished (its rest kept and written
// first) before the next one begins, so that no entry runs into another.
// While the disk stays full, entries wait, up to a bound; past it whole
// entries are dropped and counted, and a line says how many once there is
// room again. Any thread.
class LogFileLines
{
public:
    // The most bytes that wait for room.
    static constexpr std::size_t kMostWaiting = 64 * 1024;

    // Writes the entry and a line break to fd (opened for appending).
    void write(int fd, const std::string& entry);

    // A log file of the user's own opened for appending (made 0600 with
    // `create` when missing): never through a link, and only a regular file
    // of the user's. -1 otherwise, with errno.
    static int openOwn(const std::string& path, bool create);

private:
    // Writes as much of text as the file takes; what is left.
    static std::string writeSome(int fd, const std::string& text);

    std::mutex mutex_;
    int fd_ = -1;
    std::string waiting_;
    unsigned long dropped_ = 0;
};
