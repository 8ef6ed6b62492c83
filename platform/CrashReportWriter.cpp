#include "CrashReportWriter.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Fixed buffers: the handler must not allocate. Paths longer than this are
// refused at install time.
constexpr std::size_t kPathCapacity = 4096;
constexpr std::size_t kTextCapacity = 16384;

struct Target {
    char report[kPathCapacity];
    char record[kPathCapacity];
    char name[256];
    char annotations[kTextCapacity];
};

// Two targets, so that install can fill one while a handler may read the
// other; the index says which is current.
Target g_targets[2];
std::atomic<int> g_current{-1};
std::atomic<bool> g_handling{false};
std::mutex g_installMutex;
bool g_handlersInstalled = false;

void writeAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= std::size_t(n);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

// Decimal or hexadecimal digits into the caller's buffer, without the
// C library's formatting (not safe in a handler).
void writeNumber(int fd, uint64_t value, unsigned base)
{
    char digits[32];
    int count = 0;
    do {
        const unsigned digit = unsigned(value % base);
        digits[count++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value > 0 && count < 32);
    char text[34];
    int length = 0;
    if (base == 16) {
        text[length++] = '0';
        text[length++] = 'x';
    }
    while (count > 0)
        text[length++] = digits[--count];
    writeAll(fd, text, std::size_t(length));
}

void writeReport(const Target& target, int signal, const siginfo_t* info, uint64_t seconds)
{
    const int fd = ::open(target.report, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeText(fd, "signal: ");
    writeNumber(fd, uint64_t(signal), 10);
    writeText(fd, "\naddress: ");
    writeNumber(fd, uint64_t(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr)), 16);
    writeText(fd, "\ntime: ");
    writeNumber(fd, seconds, 10);
    writeText(fd, "\nstack:\n");
    void* frames[128];
    const int depth = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, depth, fd);
    writeText(fd, "annotations:\n");
    writeText(fd, target.annotations);
    writeText(fd, "\n");
    ::fsync(fd);
    ::close(fd);

    // The record last: a history entry always has its report.
    const int recordFd = ::open(target.record, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (recordFd < 0)
        return;
    writeText(recordFd, "{\"uuid\":\"");
    writeText(recordFd, target.name);
    writeText(recordFd, "\",\"created\":");
    writeNumber(recordFd, seconds, 10);
    writeText(recordFd, ",\"uploaded\":false,\"lastAttempt\":0,\"response\":\"\"}\n");
    ::fsync(recordFd);
    ::close(recordFd);
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    if (!g_handling.exchange(true)) {
        const int current = g_current.load();
        if (current >= 0) {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            writeReport(g_targets[current], signal, info, uint64_t(now.tv_sec));
        }
    }
    // End the process as the signal would have: with the default action
    // back, a re-raised signal (or the faulting instruction, run again on
    // return) kills it with the same status.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
}

bool copyInto(char* buffer, std::size_t capacity, const std::string& text)
{
    if (text.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

void installHandlers()
{
    // The handler's own stack, so that a stack overflow can still be
    // reported (on this thread; other threads have none of their own).
    static char* alternate = static_cast<char*>(std::malloc(1 << 16));
    stack_t stack{};
    stack.ss_sp = alternate;
    stack.ss_size = 1 << 16;
    ::sigaltstack(&stack, nullptr);

    // backtrace loads its unwinder on first use, which is not safe inside a
    // handler: use it once here.
    void* frame[1];
    ::backtrace(frame, 1);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

bool CrashReportWriter::install(const std::string& folder, const std::string& name, const std::string& annotations)
{
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    std::lock_guard<std::mutex> lock(g_installMutex);
    const int next = g_current.load() == 0 ? 1 : 0;
    Target& target = g_targets[next];
    const std::string base = folder + (folder.back() == '/' ? "" : "/") + name;
    if (!copyInto(target.report, kPathCapacity, base + ".crash") ||
        !copyInto(target.record, kPathCapacity, base + ".json") || !copyInto(target.name, sizeof target.name, name))
        return false;
    const std::string text = annotations.substr(0, kTextCapacity - 1);
    copyInto(target.annotations, kTextCapacity, text);
    g_current.store(next);
    if (!g_handlersInstalled) {
        installHandlers();
        g_handlersInstalled = true;
    }
    return true;
}

bool CrashReportWriter::installed()
{
    std::lock_guard<std::mutex> lock(g_installMutex);
    return g_handlersInstalled;
}

std::string CrashReportWriter::reportPath()
{
    const int current = g_current.load();
    return current < 0 ? std::string() : std::string(g_targets[current].report);
}

std::string CrashReportWriter::recordPath()
{
    const int current = g_current.load();
    return current < 0 ? std::string() : std::string(g_targets[current].record);
}
