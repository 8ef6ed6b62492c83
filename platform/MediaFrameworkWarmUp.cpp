#include "MediaFrameworkWarmUp.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace {

// gst_init_check(int* argc, char*** argv, GError** error): safe to call
// again later, from any thread; the player's own call then finds it done.
using InitCheck = int (*)(int*, char***, void**);

struct WarmUp
{
    std::once_flag once;
    std::thread thread;
    pid_t owner = 0;
    bool started = false;

    // Joined at exit: the process never ends beneath a running start. A
    // forked child has no such thread and leaves it be.
    ~WarmUp()
    {
        if (!thread.joinable())
            return;
        if (::getpid() == owner)
            thread.join();
        else
            thread.detach();
    }
};

WarmUp& warmUp()
{
    static WarmUp instance;
    return instance;
}

bool run()
{
    // The library the player's plug-in links, by its soname: that plug-in
    // later finds it loaded.
    void* library = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    auto initCheck = reinterpret_cast<InitCheck>(::dlsym(library, "gst_init_check"));
    // Kept loaded: the framework keeps its state in it.
    return initCheck && initCheck(nullptr, nullptr, nullptr) != 0;
}

}  // namespace

void MediaFrameworkWarmUp::start()
{
    WarmUp& state = warmUp();
    std::call_once(state.once, [&state] {
        state.owner = ::getpid();
        state.thread = std::thread([&state] { state.started = run(); });
    });
}

bool MediaFrameworkWarmUp::wait()
{
    WarmUp& state = warmUp();
    // Only the caller of start() and the tests' one thread call this.
    if (state.thread.joinable())
        state.thread.join();
    return state.started;
}
