#include "ScopedSignalHandler.h"

#include <csetjmp>
#include <mutex>

#include <signal.h>

namespace {

constexpr int kSignals = 65;

// One run() in progress on a thread; runs nest.
struct Frame
{
    sigjmp_buf point;
    int signalNumber;
    Frame* outer;
};

// Constant-initialised, so the handler reads it without any lazy set-up.
thread_local Frame* t_frame = nullptr;

std::mutex g_lock;
int g_guards[kSignals] = {};
struct sigaction g_previous[kSignals];

bool guardable(int signalNumber)
{
    return signalNumber > 0 && signalNumber < kSignals;
}

void onFault(int signalNumber, siginfo_t* info, void* context)
{
    // A fault the kernel raised on a thread inside run() for this signal
    // ends that run; its frame's mask is put back by the jump.
    for (Frame* frame = t_frame; frame; frame = frame->outer) {
        if (frame->signalNumber == signalNumber && info && info->si_code > 0)
            siglongjmp(frame->point, 1);
    }
    const struct sigaction& previous = g_previous[signalNumber];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signalNumber, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signalNumber);
        return;
    } else if (previous.sa_handler == SIG_IGN) {
        return;
    }
    ::signal(signalNumber, SIG_DFL);
    // A fault comes back by itself once the handler returns; a sent signal
    // would be lost.
    if (!info || info->si_code <= 0)
        ::raise(signalNumber);
}

} // namespace

ScopedSignalHandler::ScopedSignalHandler(int signalNumber)
    : signalNumber_(signalNumber)
{
    if (!guardable(signalNumber))
        return;
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_guards[signalNumber]++ > 0)
        return;
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, &g_previous[signalNumber]);
}

ScopedSignalHandler::~ScopedSignalHandler()
{
    if (!guardable(signalNumber_))
        return;
    std::lock_guard<std::mutex> lock(g_lock);
    if (--g_guards[signalNumber_] == 0)
        ::sigaction(signalNumber_, &g_previous[signalNumber_], nullptr);
}

bool ScopedSignalHandler::run(const std::function<void()>& work)
{
    if (!guardable(signalNumber_)) {
        work();
        return true;
    }
    Frame frame;
    frame.signalNumber = signalNumber_;
    frame.outer = t_frame;
    if (sigsetjmp(frame.point, 1) != 0) {
        t_frame = frame.outer;
        return false;
    }
    t_frame = &frame;
    try {
        work();
    } catch (...) {
        t_frame = frame.outer;
        throw;
    }
    t_frame = frame.outer;
    return true;
}
