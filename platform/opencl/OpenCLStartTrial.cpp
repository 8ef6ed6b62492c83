#include "OpenCLStartTrial.h"

#include <CL/cl.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// A start that hangs counts as failed: the runtime's own start takes well
// under a second.
constexpr int kTrialTimeLimitMs = 30000;
// The first words the runtime said before it gave up, for the log.
constexpr int kMostMessageBytes = 2048;

constexpr int kNoPlatform = 3;
constexpr int kNoContext = 4;
constexpr int kNoRoom = 5;
// Under an address-space limit the trial starts the runtime with less room
// than the process has: the real start also builds the kernels, and every
// thread that allocates at the same time may take a heap arena of its own
// (64 MB of address space each), so how much it takes grows with the cores
// and the load. A trial that only just fits would leave the real start to
// abort.
size_t trialMarginBytes()
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return (size_t(256) << 20) + cores * (size_t(128) << 20);
}

QString firstLineOf(const QByteArray& text)
{
    const QByteArray line = text.trimmed().split('\n').value(0).trimmed();
    return QString::fromLocal8Bit(line.left(300));
}

}  // namespace

int OpenCLStartTrial::startDevices()
{
    cl_uint platformCount = 0;
    if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0)
        return kNoPlatform;
    std::vector<cl_platform_id> platforms(platformCount);
    if (clGetPlatformIDs(platformCount, platforms.data(), nullptr) != CL_SUCCESS)
        return kNoPlatform;
    for (cl_platform_id platform : platforms)
    {
        cl_uint deviceCount = 0;
        if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, &deviceCount) != CL_SUCCESS || deviceCount == 0)
            continue;
        std::vector<cl_device_id> ids(deviceCount);
        if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, deviceCount, ids.data(), nullptr) != CL_SUCCESS)
            continue;
        for (cl_device_id id : ids)
        {
            cl_int error = CL_SUCCESS;
            cl_context_properties const properties[] = {CL_CONTEXT_PLATFORM, cl_context_properties(platform), 0};
            cl_context const context = clCreateContext(properties, 1, &id, nullptr, nullptr, &error);
            if (error != CL_SUCCESS || !context)
                return kNoContext;
            cl_command_queue const queue = clCreateCommandQueue(context, id, 0, &error);
            if (error != CL_SUCCESS || !queue)
                return kNoContext;
            clReleaseCommandQueue(queue);
            clReleaseContext(context);
        }
    }
    return 0;
}

bool OpenCLStartTrial::run(QString* why)
{
    int words[2];
    if (::pipe2(words, O_CLOEXEC) != 0)
    {
        *why = QStringLiteral("no trial could be started (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Worked out before the fork: the child keeps to plain system calls.
    const size_t margin = trialMarginBytes();
    const pid_t child = ::fork();
    if (child < 0)
    {
        const int error = errno;
        ::close(words[0]);
        ::close(words[1]);
        *why = QStringLiteral("no trial could be started (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    if (child == 0)
    {
        // A copy of a process with many threads: only plain system calls and
        // the runtime itself from here, and no handler of the program's (the
        // crash reporter) for a runtime that aborts; no core file either.
        for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTERM, SIGINT})
            ::signal(signal, SIG_DFL);
        struct rlimit none = {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        ::dup2(words[1], STDERR_FILENO);
        ::dup2(words[1], STDOUT_FILENO);
        struct rlimit space = {};
        if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY
            && ::mmap(nullptr, margin, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                   == MAP_FAILED)
            ::_exit(kNoRoom);
        ::_exit(startDevices());
    }
    ::close(words[1]);

    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    for (;;)
    {
        const qint64 left = kTrialTimeLimitMs - clock.elapsed();
        if (left <= 0)
        {
            timedOut = true;
            break;
        }
        struct pollfd wait = {words[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char chunk[512];
        const ssize_t got = ::read(words[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // the child is done with its output: it has ended
        if (said.size() < kMostMessageBytes)
            said.append(chunk, int(got));
    }
    ::close(words[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (timedOut)
    {
        *why = QStringLiteral("the trial start of the OpenCL runtime did not end within %1 s")
                   .arg(kTrialTimeLimitMs / 1000);
        return false;
    }
    const QString message = firstLineOf(said);
    const QString saying = message.isEmpty() ? QString() : QStringLiteral(": \"%1\"").arg(message);
    if (WIFSIGNALED(status))
    {
        *why = QStringLiteral("the OpenCL runtime ended a trial start with signal %1 (%2)%3")
                   .arg(WTERMSIG(status))
                   .arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(status))), saying);
        return false;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == kNoRoom)
    {
        *why = QStringLiteral("the address-space limit leaves the OpenCL runtime too little room to start");
        return false;
    }
    if (code == kNoPlatform)
    {
        *why = QStringLiteral("the OpenCL runtime offers no platform");
        return false;
    }
    if (code != 0)
    {
        *why = QStringLiteral("the OpenCL runtime could not start a device in a trial (code %1)%2").arg(code).arg(saying);
        return false;
    }
    return true;
}
