#pragma once

#include <string>
#include <sys/types.h>

namespace hostplugin {

// The application processes the plug-in starts. A started process is our
// child: its end is seen and reaped by running(), so neither a crash goes
// unnoticed nor a zombie stays. A detached application is remembered, so that
// a later call of this host process may re-join it and it is reaped once it
// ends.
class ApplicationProcess
{
public:
    // Starts path with "-server:CHANNEL" and "-clientpid:OWNPID" in a session
    // of its own, without a shell, in the host's environment plus the
    // channel's folder (IPCSharedFolderVariable); the child's id, or throws
    // std::runtime_error "Unable to launch server." (or the channel
    // folder's error).
    static pid_t launch(const std::string& path, const std::string& channel);

    // Whether the process still runs. A child that ended is reaped here.
    // A pid of 0 or less never runs.
    static bool running(pid_t pid);

    // Waits up to ms for a child to end, reaping it; whether it ended.
    static bool awaitEnd(pid_t pid, int ms);

    static void rememberDetached(pid_t pid);
    static void forgetDetached(pid_t pid);
    // Reaps the detached applications that have ended.
    static void reapDetached();

    // A process this host may re-attach to: one it detached itself, still
    // running as the same user, running exactly that application.
    static bool mayAttach(pid_t pid, const std::string& application);
};

} // namespace hostplugin
