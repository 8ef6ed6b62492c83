#include "LogDestination.h"

#include "LogFileLines.h"
#include "SystemLog.h"
#include "UserHome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* kSyslogSocket = "/dev/log";
constexpr const char* kFolderName = "lumivane";
constexpr const char* kFileName = "lumivane.log";

// The socket itself or a link to it (journald's /dev/log is one).
bool isSocket(const std::string& path)
{
    struct stat info{};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::string errorText(const std::string& step, const std::string& path)
{
    return step + " " + path + ": " + std::strerror(errno);
}

// Makes every missing folder of path, each 0700 (the XDG rule for folders
// a program makes there); the last one, the program's own, is made 0700
// also when it was there already. Empty on success, else what failed.
std::string makeFolders(const std::string& path)
{
    for (size_t at = path.find('/', 1); ; at = path.find('/', at + 1))
    {
        const std::string folder = path.substr(0, at);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        {
            // A folder that is there may still answer otherwise (a
            // read-only parent); only a missing one is a failure.
            const int made = errno;
            struct stat existing{};
            if (::stat(folder.c_str(), &existing) != 0 || !S_ISDIR(existing.st_mode))
            {
                errno = made;
                return errorText("cannot make", folder);
            }
        }
        if (at == std::string::npos)
            break;
    }
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0)
        return errorText("cannot look at", path);
    if (!S_ISDIR(info.st_mode))
        return path + " is not a folder";
    if ((info.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return errorText("cannot make private", path);
    return std::string();
}

} // namespace

LogDestination LogDestination::forThisSystem()
{
    return choose(kSyslogSocket, defaultStateFolder());
}

LogDestination LogDestination::choose(const std::string& syslogSocket, const std::string& stateFolder)
{
    LogDestination destination;
    if (isSocket(syslogSocket))
    {
        destination.kind_ = Kind::SystemLog;
        return destination;
    }
    if (stateFolder.empty() || stateFolder.front() != '/')
    {
        destination.failure_ = "no home folder for the log";
        return destination;
    }
    destination.kind_ = Kind::File;
    destination.path_ = stateFolder + "/" + kFileName;
    return destination;
}

std::string LogDestination::defaultStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // The XDG rule: a relative path is to be ignored.
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/" + kFolderName;
    const std::string home = UserHomeFolder();
    if (home.empty())
        return std::string();
    return home + "/.local/state/" + kFolderName;
}

std::string LogDestination::describe() const
{
    switch (kind_)
    {
    case Kind::SystemLog:
        return "the system log (syslog, shown by journalctl -t lumivane)";
    case Kind::File:
        return path_;
    case Kind::Nowhere:
        break;
    }
    return "nowhere: " + failure_;
}

bool LogDestination::install()
{
    if (kind_ == Kind::SystemLog)
        return true;
    if (kind_ != Kind::File)
        return false;
    const std::string folder = path_.substr(0, path_.rfind('/'));
    std::string failed = makeFolders(folder);
    int fd = -1;
    if (failed.empty())
    {
        // Never through a link: a link planted there would make the log
        // write into whatever file it names; and only the user's own file.
        fd = LogFileLines::openOwn(path_, true);
        if (fd < 0 && errno == EPERM)
            failed = path_ + " is not a plain file of the user's own";
        else if (fd < 0)
            failed = errorText("cannot open", path_);
    }
    if (!failed.empty())
    {
        if (fd >= 0)
            ::close(fd);
        kind_ = Kind::Nowhere;
        failure_ = failed;
        path_.clear();
        return false;
    }
    // Kept open for the rest of the process: entries come until its end,
    // each a whole line.
    auto lines = std::make_shared<LogFileLines>();
    SystemLog::SetSink([fd, lines](const std::string& entry) { lines->write(fd, entry); });
    return true;
}
