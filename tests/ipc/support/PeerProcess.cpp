/*
 * Runs the peer as a child whose standard output is a pipe back to the test. The constructor
 * returns only after "ready\n" came through that pipe; later the pipe is merely kept open until
 * the destructor closes it. waitForExit and the destructor share m_reaped: a collected pid may be
 * given to another process, so it must not be signalled again.
 */
#include "PeerProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

std::string PeerProcess::programPath()
{
    const char* folder = std::getenv("LV_TEST_PROGRAM_DIR");
    if (folder && *folder)
        return std::string(folder) + "/ipc_PluginPeer";
    // The helper programs are built beside the tests.
    char self[4096];
    // readlink adds no terminating zero, so the path is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        throw std::runtime_error("LV_TEST_PROGRAM_DIR is not set");
    std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/')) + "/ipc_PluginPeer";
}

PeerProcess::PeerProcess(const std::vector<std::string>& arguments, int timeoutMs)
{
    const std::string program = programPath();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes to the pipe as descriptor 1. The parent has to close its own write end
    // after the spawn, or read() would not report the end of the stream when the peer dies early.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    m_stdout = pipeFds[0];
    if (spawned != 0)
    {
        ::close(m_stdout);
        throw std::runtime_error("cannot start " + program);
    }
    m_pid = pid;

    // No destructor runs for an object whose constructor throws, so the child and the pipe are
    // cleaned up here.
    try
    {
        waitUntilReady(timeoutMs);
    }
    catch (...)
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        ::close(m_stdout);
        throw;
    }
}

void PeerProcess::waitUntilReady(int timeoutMs)
{
    // A read may bring only part of the line, such as "rea" and then "dy\n", so the pieces are
    // collected. The deadline is fixed once, and each poll gets only the time left.
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (seen.find("ready\n") == std::string::npos)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        struct pollfd p = {m_stdout, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            throw std::runtime_error("the peer did not get ready");
        char buffer[64];
        const ssize_t n = ::read(m_stdout, buffer, sizeof(buffer));
        if (n <= 0)
            throw std::runtime_error("the peer ended before it was ready");
        seen.append(buffer, size_t(n));
    }
}

PeerProcess::~PeerProcess()
{
    if (m_pid > 0 && !m_reaped)
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_stdout >= 0)
        ::close(m_stdout);
}

int PeerProcess::waitForExit(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        int status = 0;
        // With WNOHANG the result is 0 while the child still runs.
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid)
        {
            m_reaped = true;
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            // A peer ended by SIGKILL (9) gives 137.
            return 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
