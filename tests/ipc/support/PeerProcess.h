#pragma once

#include <string>
#include <vector>

// The test peer program (ipc_PluginPeer from LV_TEST_PROGRAM_DIR, else from
// the test executable's folder) running as
// a child process. Every wait is bounded; the destructor kills and reaps a
// peer that is still there.
class PeerProcess
{
public:
    // Starts the peer and waits (up to timeoutMs) until it printed "ready".
    // Throws std::runtime_error when it cannot be started or does not get ready.
    PeerProcess(const std::vector<std::string>& arguments, int timeoutMs = 5000);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    int pid() const { return m_pid; }

    // Waits for the end; the exit code, 128 + signal, or -1 on time-out.
    int waitForExit(int timeoutMs = 5000);

    static std::string programPath();

private:
    void waitUntilReady(int timeoutMs);

    int m_pid = -1;
    int m_stdout = -1;
    bool m_reaped = false;
};
