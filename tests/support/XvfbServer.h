#pragma once

// A private X server (Xvfb) for tests that need a real display: started on
// the first free display number from :117, with one 64x64 screen, and ended
// with the object. running() is false when Xvfb cannot be started.
#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
