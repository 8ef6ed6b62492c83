#pragma once

// A private X server (Xvfb) for tests that need a real display. It picks a
// free display number itself and reports it through -displayfd, so two test
// processes never race for one. The default is one 64x64 screen; layouts of
// several screens side by side are joined with Xinerama (one desktop, one
// QScreen each). running() is false when Xvfb cannot be started: a test then
// skips, or fails when the CI variable is set (LV_REQUIRE_XVFB).
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class XvfbServer
{
public:
    struct Screen
    {
        int width;
        int height;
    };

    XvfbServer() : XvfbServer({{64, 64}}) {}

    explicit XvfbServer(const std::vector<Screen>& screens)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        std::vector<std::string> arguments{"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-noreset", "-nolisten",
                                           "tcp"};
        for (size_t index = 0; index < screens.size(); ++index) {
            arguments.push_back("-screen");
            arguments.push_back(std::to_string(index));
            arguments.push_back(std::to_string(screens[index].width) + "x" + std::to_string(screens[index].height) +
                                "x24");
        }
        if (screens.size() > 1)
            arguments.push_back("+xinerama");
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        if (pid < 0) {
            close(pipeFds[0]);
            return;
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        pollfd poller{pipeFds[0], POLLIN, 0};
        while (std::chrono::steady_clock::now() < deadline) {
            if (poll(&poller, 1, 100) <= 0)
                continue;
            char c = 0;
            const ssize_t got = read(pipeFds[0], &c, 1);
            if (got <= 0 || c == '\n')
                break;
            number += c;
        }
        close(pipeFds[0]);
        if (number.empty()) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            return;
        }
        m_pid = pid;
        m_display = ":" + number;
    }

    // The layout of the placement tests: two 1280x800 screens side by side.
    static std::vector<Screen> twoScreens() { return {{1280, 800}, {1280, 800}}; }

    ~XvfbServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return m_pid > 0; }
    const std::string& display() const { return m_display; }

    // Under CI a missing Xvfb is a failure, elsewhere a reason to skip.
    static bool required() { return std::getenv("CI") != nullptr; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// In a test: skip without a server, fail without one under CI.
#define LV_REQUIRE_XVFB(server)                                                                                 \
    do {                                                                                                         \
        if (!(server).running()) {                                                                               \
            if (XvfbServer::required())                                                                          \
                FAIL() << "Xvfb could not be started (it is needed under CI)";                                   \
            GTEST_SKIP() << "no Xvfb";                                                                           \
        }                                                                                                        \
    } while (false)
