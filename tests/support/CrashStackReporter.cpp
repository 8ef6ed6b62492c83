// A test process that crashes says where. On a fatal signal the crashing
// thread's stack goes to standard error and, when LV_CRASH_STACKS names a
// folder (scripts/test sets it), into a file of its own there, so that the
// end of a long run can show the stacks of the few tests that crashed among
// thousands. The signal is then raised again as it came, so ctest still sees
// the crash for what it is. Sanitizer builds keep their own reports.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const int kSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };

// Everything the handler needs is made before any crash: it may only write.
char g_stackFile[4096];
char g_header[8192];

void writeText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

void writeStack(int fd, int signal, void* const* frames, int count)
{
    char line[1024];
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::snprintf(line, sizeof line, "*** signal %d (%s) in %s.%s, pid %d\n", signal, strsignal(signal),
                  test ? test->test_suite_name() : "?", test ? test->name() : "?", int(::getpid()));
    writeText(fd, line);
    writeText(fd, g_header);
    backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "*** end of stack\n");
}

void onFatalSignal(int signal)
{
    // A death test's child dies on purpose.
    if (testing::internal::InDeathTestChild()) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    void* frames[128];
    const int count = backtrace(frames, 128);
    writeStack(STDERR_FILENO, signal, frames, count);
    if (g_stackFile[0]) {
        const int fd = ::open(g_stackFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            writeStack(fd, signal, frames, count);
            ::close(fd);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

struct CrashStackReporter
{
    CrashStackReporter()
    {
        if (kSanitized)
            return;
        // The first call loads the unwinder, which must not happen in the handler.
        void* warm[4];
        backtrace(warm, 4);
        char exe[4096] = {};
        const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::snprintf(g_header, sizeof g_header, "*** program %s\n", length > 0 ? exe : "?");
        if (const char* folder = std::getenv("LV_CRASH_STACKS"); folder && *folder)
            std::snprintf(g_stackFile, sizeof g_stackFile, "%s/%d.txt", folder, int(::getpid()));
        // A stack overflow still gets its report, from a stack of its own.
        static char alternate[64 * 1024];
        stack_t stack {};
        stack.ss_sp = alternate;
        stack.ss_size = sizeof alternate;
        sigaltstack(&stack, nullptr);
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int signal : kSignals)
            sigaction(signal, &action, nullptr);
    }
};

const CrashStackReporter g_reporter;

} // namespace
