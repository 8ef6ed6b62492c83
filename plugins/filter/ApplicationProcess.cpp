/*
 * Starts applications and follows them by process id until they end. launch() yields the id,
 * running() polls and reaps it, and awaitEnd() repeats that poll up to a deadline. A process-wide
 * set, guarded by one mutex, holds the ids of detached applications; mayAttach() accepts only ids
 * from that set, and reapDetached() polls them. The mutex is not recursive and running() may take
 * it, so no method calls running() while holding it.
 */
#include "ApplicationProcess.h"

#include "IPCGetSharedMemoryDir.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace hostplugin {

namespace {

std::mutex& detachedLock()
{
    static std::mutex lock;
    return lock;
}

std::set<pid_t>& detached()
{
    static std::set<pid_t> pids;
    return pids;
}

// The host's environment, with the channel's folder named: the
// application must use the folder this process uses, also a fresh one.
std::vector<std::string> childEnvironment()
{
    // The "=" is part of the compared prefix, so a variable whose longer name merely starts the
    // same is kept. An inherited entry is dropped because a duplicate could hide the one added
    // below.
    const std::string variable = std::string(IPCSharedFolderVariable) + "=";
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::string(*entry).compare(0, variable.size(), variable) != 0)
            entries.emplace_back(*entry);
    entries.push_back(variable + IPCGetSharedMemoryDir());
    return entries;
}

} // namespace

pid_t ApplicationProcess::launch(const std::string& path, const std::string& channel)
{
    const std::string server = "-server:" + channel;
    const std::string client = "-clientpid:" + std::to_string(::getpid());
    char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(server.c_str()),
                          const_cast<char*>(client.c_str()), nullptr};
    // The envp pointers refer to the strings in this vector, so it must stay alive and unchanged
    // until posix_spawn returns.
    const std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        throw std::runtime_error("Unable to launch server.");
    // Its own session: the host's terminal signals are not the application's.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, envp.data());
    ::posix_spawnattr_destroy(&attributes);
    // posix_spawn returns its error number directly, so errno is not consulted.
    if (failed != 0 || pid <= 0)
        throw std::runtime_error("Unable to launch server.");
    return pid;
}

bool ApplicationProcess::running(pid_t pid)
{
    if (pid <= 0)
        return false;
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped == pid)
    {
        // Once reaped, the number may be given to an unrelated process, so it must leave the set.
        forgetDetached(pid);
        return false;
    }
    if (reaped == 0)
        return true;
    // Not our child (started by an earlier host process): it runs while it
    // can be signalled.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool ApplicationProcess::awaitEnd(pid_t pid, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (running(pid))
    {
        // The deadline is tested after a poll, so ms of 0 still checks once; a wait may overrun by
        // about one 10 ms sleep.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ApplicationProcess::rememberDetached(pid_t pid)
{
    std::lock_guard<std::mutex> lock(detachedLock());
    detached().insert(pid);
}

void ApplicationProcess::forgetDetached(pid_t pid)
{
    std::lock_guard<std::mutex> lock(detachedLock());
    detached().erase(pid);
}

void ApplicationProcess::reapDetached()
{
    std::set<pid_t> pids;
    {
        std::lock_guard<std::mutex> lock(detachedLock());
        // Polls a copy, since running() may erase from the set and takes the same lock: looping
        // over the set itself would deadlock.
        pids = detached();
    }
    for (pid_t pid : pids)
        running(pid);
}

bool ApplicationProcess::mayAttach(pid_t pid, const std::string& application)
{
    {
        std::lock_guard<std::mutex> lock(detachedLock());
        if (detached().count(pid) == 0)
            return false;
    }
    if (!running(pid))
        return false;
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat st;
    if (::stat(proc.c_str(), &st) != 0 || st.st_uid != ::geteuid())
        return false;
    char exe[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length. If the
    // program file was deleted or replaced, Linux appends " (deleted)" to the link text and the
    // comparison fails.
    const ssize_t n = ::readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    return std::string(exe, std::size_t(n)) == application;
}

} // namespace hostplugin
