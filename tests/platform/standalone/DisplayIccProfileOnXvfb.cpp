// The display profile layer against a real X server (Xvfb), in a process of
// its own because it sets DISPLAY.
#include "DisplayIccProfile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class XvfbServer
{
public:
    XvfbServer()
    {
        for (int display = 117; display < 140 && m_pid <= 0; ++display) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            struct stat info;
            if (stat(socket.c_str(), &info) == 0)
                continue;
            const std::string name = ":" + std::to_string(display);
            const pid_t pid = fork();
            if (pid == 0) {
                // Without -noreset the server would forget the properties as each
                // client disconnects.
                execlp("Xvfb", "Xvfb", name.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0", "64x64x24",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 100 && pid > 0; ++i) {
                if (stat(socket.c_str(), &info) == 0) {
                    m_pid = pid;
                    m_display = name;
                    break;
                }
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (m_pid <= 0 && pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    ~XvfbServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool running() const { return m_pid > 0; }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

TEST(DisplayIccProfile, NoDisplayGivesNothing)
{
    unsetenv("DISPLAY");
    EXPECT_TRUE(DisplayIccProfile::read(0).empty());
    EXPECT_FALSE(DisplayIccProfile::publish(0, {1, 2, 3}));
}

TEST(DisplayIccProfile, ReadsTheRootWindowProperties)
{
    XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "no Xvfb";
    setenv("DISPLAY", server.display().c_str(), 1);
    EXPECT_TRUE(DisplayIccProfile::read(0).empty());
    const std::vector<unsigned char> first(3000, 0x5a);
    const std::vector<unsigned char> second = {1, 2, 3, 4, 5};
    ASSERT_TRUE(DisplayIccProfile::publish(0, first));
    ASSERT_TRUE(DisplayIccProfile::publish(1, second));
    EXPECT_EQ(DisplayIccProfile::read(0), first);
    EXPECT_EQ(DisplayIccProfile::read(1), second);
    EXPECT_TRUE(DisplayIccProfile::read(2).empty());
    unsetenv("DISPLAY");
}

} // namespace
