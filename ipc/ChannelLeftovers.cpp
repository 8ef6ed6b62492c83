#include "ChannelLeftovers.h"

#include "IPCGetSharedMemoryDir.h"
#include "NamedMutex.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

const char* const SemaphoreFolder = "/dev/shm";
const char* const SemaphoreFilePrefix = "sem.";

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int lockRetrying(int fd, int operation)
{
    int result = 0;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(listing))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(listing);
    }
    return names;
}

int removeUnusedFilesIn(const std::string& folder)
{
    int removed = 0;
    for (const std::string& name : entriesOf(folder))
        if (ChannelLeftovers::removeIfUnused(folder + "/" + name))
            ++removed;
    return removed;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The files behind the semaphores that some process has open, by inode:
// sem_open maps the file until sem_close. The process that made one maps it
// under the temporary name it was made at, so the name in the map does not
// tell; the inode does. Processes of other users are not readable, and
// cannot have opened a semaphore of ours either.
std::set<unsigned long long> mappedSemaphoreInodes()
{
    std::set<unsigned long long> mapped;
    const std::string marker = std::string(SemaphoreFolder) + "/" + SemaphoreFilePrefix;
    for (const std::string& process : entriesOf("/proc"))
    {
        if (process.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream maps("/proc/" + process + "/maps");
        std::string line;
        while (std::getline(maps, line))
        {
            if (line.find(marker) == std::string::npos)
                continue;
            // address perms offset device inode path
            std::istringstream fields(line);
            std::string address, perms, offset, device;
            unsigned long long inode = 0;
            if (fields >> address >> perms >> offset >> device >> inode)
                mapped.insert(inode);
        }
    }
    return mapped;
}

// Older builds named a queue's semaphore after the queue ("bfipcreq" or
// "bfipcrsp", channel, process id, "_mutex") and held no lock on it: one
// that no process has open any more is a leftover all the same.
int removeOlderFormSemaphores(const std::vector<std::string>& names)
{
    std::vector<std::string> candidates;
    for (const std::string& name : names)
        if ((name.compare(0, 12, "sem.bfipcreq") == 0 || name.compare(0, 12, "sem.bfipcrsp") == 0) &&
            endsWith(name, "_mutex"))
            candidates.push_back(std::string(SemaphoreFolder) + "/" + name);
    if (candidates.empty())
        return 0;
    const std::set<unsigned long long> mapped = mappedSemaphoreInodes();
    int removed = 0;
    for (const std::string& path : candidates)
    {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            mapped.count(static_cast<unsigned long long>(st.st_ino)) == 0 && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

// The semaphores of the form NamedMutex gives them that nobody holds, and
// those of the older form that nobody has open.
int removeUnusedSemaphores()
{
    int removed = 0;
    const std::string prefix = SemaphoreFilePrefix;
    const std::vector<std::string> names = entriesOf(SemaphoreFolder);
    for (const std::string& name : names)
        if (name.compare(0, prefix.size(), prefix) == 0 && NamedMutex::isSemaphoreName(name.substr(prefix.size())) &&
            ChannelLeftovers::removeIfUnused(ChannelLeftovers::semaphoreFile(name.substr(prefix.size()))))
            ++removed;
    return removed + removeOlderFormSemaphores(names);
}

// A fresh folder that no process holds goes with its files; nobody can be
// about to use it, since every user holds it first.
int removeUnusedFreshFolders()
{
    int removed = 0;
    const std::string base = IPCTemporaryFolder();
    for (const std::string& name : entriesOf(base))
    {
        if (!IPCIsFreshFolderName(name))
            continue;
        const std::string path = base + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
            (st.st_mode & 077) != 0)
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        if (::fstat(fd, &opened) == 0 && sameFile(st, opened) && lockRetrying(fd, LOCK_EX | LOCK_NB) == 0)
            removed += ChannelLeftovers::removeFolderIfUnused(path);
        ::close(fd);
    }
    return removed;
}

} // namespace

bool ChannelLeftovers::hold(int fd, const std::string& path)
{
    if (lockRetrying(fd, LOCK_SH | LOCK_NB) != 0)
        return false;
    struct stat held;
    struct stat named;
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           sameFile(held, named);
}

bool ChannelLeftovers::removeIfUnused(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && sameFile(st, opened) && lockRetrying(fd, LOCK_EX | LOCK_NB) == 0)
    {
        // Still the file we hold: a user that made a new one under the same
        // name meanwhile keeps it.
        struct stat again;
        removed = ::lstat(path.c_str(), &again) == 0 && sameFile(opened, again) && ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

int ChannelLeftovers::removeFolderIfUnused(const std::string& folder)
{
    int removed = removeUnusedFilesIn(folder);
    if (::rmdir(folder.c_str()) == 0)
        ++removed;
    return removed;
}

int ChannelLeftovers::removeUnused()
{
    int removed = 0;
    try
    {
        removed += removeUnusedFilesIn(IPCGetSharedMemoryDir());
    }
    catch (const std::runtime_error&)
    {
        // No folder of ours: no files of ours to look at either.
    }
    removed += removeUnusedSemaphores();
    removed += removeUnusedFreshFolders();
    return removed;
}

std::string ChannelLeftovers::semaphoreFile(const std::string& semaphoreName)
{
    return std::string(SemaphoreFolder) + "/" + SemaphoreFilePrefix + semaphoreName;
}
