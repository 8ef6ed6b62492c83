#include "IPCGetSharedMemoryDir.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

const char* const IPCSharedFolderName = "com.lumivane.x7";

namespace
{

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

std::string sharedFolderPath()
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && runtimeDir[0] == '/' && isPrivateDirectory(runtimeDir))
        return std::string(runtimeDir) + "/" + IPCSharedFolderName;

    // The temporary folder is shared by every user, so the folder carries our
    // uid and must turn out to be ours.
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = isDirectory(tmp) ? std::string(tmp) : std::string("/tmp");
    return base + "/" + IPCSharedFolderName + "-" + std::to_string(::geteuid());
}

} // namespace

std::string IPCGetSharedMemoryDir()
{
    const std::string path = sharedFolderPath();
    if (path.size() > 1024)
        throw std::runtime_error("Cannot create directory for shared memory file.");
    if (::mkdir(path.c_str(), 0700) == 0)
        ::chmod(path.c_str(), 0700); // the umask may have taken more
    else if (errno != EEXIST)
        throw std::runtime_error("Cannot create directory for shared memory file.");
    if (!isPrivateDirectory(path))
        throw std::runtime_error("Cannot create directory for shared memory file.");
    return path;
}
