#pragma once

// A private X server (Xvfb) for tests that need a real display. The server
// picks a free display number itself and reports it through -displayfd, so
// two test processes never race for one. The default is one 64x64 screen.
// A layout of several screens side by side is one desktop joined with
// Xinerama: Xvfb would stack its screens at one origin, so they are the
// screens of a nested Xephyr on a Xvfb of their total size (with RandR off,
// so that Qt takes the Xinerama screens, one QScreen each). running() is
// false when the servers cannot be started: a test then skips, or fails
// when the CI variable is set (LV_REQUIRE_XVFB).
#include <algorithm>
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

    XvfbServer() : XvfbServer(std::vector<Screen>{{64, 64}}) {}

    explicit XvfbServer(const std::vector<Screen>& screens)
    {
        if (screens.size() <= 1) {
            const Screen only = screens.empty() ? Screen{64, 64} : screens.front();
            m_pid = start({"Xvfb", "-screen", "0", size(only) + "x24"}, std::string(), m_display);
            return;
        }
        int width = 0, height = 0;
        for (const Screen& screen : screens) {
            width += screen.width;
            height = std::max(height, screen.height);
        }
        std::string host;
        m_hostPid = start({"Xvfb", "-screen", "0", size({width, height}) + "x24"}, std::string(), host);
        if (m_hostPid <= 0)
            return;
        std::vector<std::string> nested{"Xephyr"};
        int x = 0;
        for (const Screen& screen : screens) {
            nested.push_back("-screen");
            nested.push_back(size(screen) + "+" + std::to_string(x) + "+0");
            x += screen.width;
        }
        for (const char* option : {"+xinerama", "-extension", "RANDR"})
            nested.push_back(option);
        m_pid = start(nested, host, m_display);
    }

    // The layout of the placement tests: two 1280x800 screens side by side.
    static std::vector<Screen> twoScreens() { return {{1280, 800}, {1280, 800}}; }

    ~XvfbServer()
    {
        stop(m_pid);
        stop(m_hostPid);
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return m_pid > 0; }
    const std::string& display() const { return m_display; }

    // Makes this server the display of the program's application (xcb, no
    // global scale), before the application is made; false without a server.
    bool becomeTheDisplay() const
    {
        if (!running())
            return false;
        setenv("DISPLAY", m_display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("QT_SCALE_FACTOR");
        return true;
    }

    // Under CI a missing server is a failure, elsewhere a reason to skip.
    static bool required() { return std::getenv("CI") != nullptr; }

private:
    static std::string size(const Screen& screen)
    {
        return std::to_string(screen.width) + "x" + std::to_string(screen.height);
    }

    static void stop(pid_t pid)
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts a server with the arguments (on the display `on` for a nested
    // one); its display, or -1 when it did not come up within 15 s.
    static pid_t start(std::vector<std::string> arguments, const std::string& on, std::string& display)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return -1;
        for (const std::string& option : {std::string("-displayfd"), std::to_string(fds[1]), std::string("-noreset"),
                                          std::string("-nolisten"), std::string("tcp")})
            arguments.push_back(option);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            if (!on.empty())
                setenv("DISPLAY", on.c_str(), 1);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp(argv.front(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return -1;
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        pollfd poller{fds[0], POLLIN, 0};
        while (std::chrono::steady_clock::now() < deadline) {
            if (poll(&poller, 1, 100) <= 0)
                continue;
            char c = 0;
            if (read(fds[0], &c, 1) <= 0 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            stop(pid);
            return -1;
        }
        display = ":" + number;
        return pid;
    }

    pid_t m_hostPid = -1;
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
