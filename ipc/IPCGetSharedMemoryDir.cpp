#include "IPCGetSharedMemoryDir.h"

#include "ChannelLeftovers.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const IPCSharedFolderName = "com.lumivane.x7";
const char* const IPCSharedFolderVariable = "LV_CHANNEL_FOLDER";

namespace
{

constexpr std::size_t LongestFolderPath = 1024;

// A real directory (not a link) of ours that nobody else can enter.
bool isPrivateDirectory(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool isDirectory(const char* path)
{
    struct stat st;
    return path && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string userFolderName()
{
    return std::string(IPCSharedFolderName) + "-" + std::to_string(::geteuid());
}

std::string preferredFolderPath()
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && runtimeDir[0] == '/' && isPrivateDirectory(runtimeDir))
        return std::string(runtimeDir) + "/" + IPCSharedFolderName;

    // The temporary folder is shared by every user, so the folder carries our
    // uid and must turn out to be ours.
    return IPCTemporaryFolder() + "/" + userFolderName();
}

[[noreturn]] void noFolder()
{
    throw std::runtime_error("Cannot create directory for shared memory file.");
}

// The folder this process works in when it is a fresh one (made here or
// handed over): held with a shared lock for the life of the process, so
// that a sweep of unused fresh folders passes it by. The last process to
// leave it removes it.
struct HeldFolder
{
    std::mutex lock;
    std::string path;
    int fd = -1;

    bool hold(const std::string& folder)
    {
        if (path == folder)
            return true;
        const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (opened < 0)
            return false;
        if (!ChannelLeftovers::hold(opened, folder))
        {
            ::close(opened);
            return false;
        }
        release();
        fd = opened;
        path = folder;
        return true;
    }

    void release()
    {
        if (fd < 0)
            return;
        if (IPCIsFreshFolderName(path.substr(path.rfind('/') + 1)) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ChannelLeftovers::removeFolderIfUnused(path);
        ::close(fd);
        fd = -1;
        path.clear();
    }

    ~HeldFolder() { release(); }
};

HeldFolder held;

std::string handedFolder(const std::string& path)
{
    std::lock_guard<std::mutex> lock(held.lock);
    if (path[0] != '/' || path.size() > LongestFolderPath || !isPrivateDirectory(path) || !held.hold(path))
        noFolder();
    return path;
}

std::string freshFolder()
{
    std::lock_guard<std::mutex> lock(held.lock);
    if (!held.path.empty() && IPCIsFreshFolderName(held.path.substr(held.path.rfind('/') + 1)) &&
        isPrivateDirectory(held.path))
        return held.path;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::string pattern = IPCTemporaryFolder() + "/" + userFolderName() + ".XXXXXX";
        if (pattern.size() > LongestFolderPath || ::mkdtemp(&pattern[0]) == nullptr)
            noFolder();
        // mkdtemp makes it 0700 whatever the umask; a sweep may have taken
        // it for unused before we held it.
        if (held.hold(pattern))
            return pattern;
        ::rmdir(pattern.c_str());
    }
    noFolder();
}

} // namespace

std::string IPCTemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return isDirectory(tmp) ? std::string(tmp) : std::string("/tmp");
}

bool IPCIsFreshFolderName(const std::string& name)
{
    const std::string prefix = userFolderName() + ".";
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

std::string IPCGetSharedMemoryDir()
{
    const char* handed = std::getenv(IPCSharedFolderVariable);
    if (handed && handed[0] != '\0')
        return handedFolder(handed);

    const std::string path = preferredFolderPath();
    if (path.size() > LongestFolderPath)
        noFolder();
    if (::mkdir(path.c_str(), 0700) == 0)
        ::chmod(path.c_str(), 0700); // the umask may have taken more
    else if (errno != EEXIST)
        noFolder();
    if (isPrivateDirectory(path))
        return path;
    // Someone else's folder (or a link) in our folder's place: theirs stays
    // where it is and is never entered.
    return freshFolder();
}
