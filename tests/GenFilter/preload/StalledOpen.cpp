// Preloaded into a program under test: opening a file whose path ends with
// LV_STALLED_OPEN takes LV_STALLED_OPEN_SECONDS (default 30), as on a
// network volume that stopped answering. Signals do not shorten the stall.
#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void stallIfNamed(const char* path)
{
    const char* suffix = std::getenv("LV_STALLED_OPEN");
    // An empty suffix would match every path, so it turns the stall off just as an unset one does.
    if (!path || !suffix || !*suffix)
        return;
    const size_t length = std::strlen(path), tail = std::strlen(suffix);
    // Compares only the end of the path: with suffix "a.jpg", "/mnt/a.jpg" matches and so does
    // "/mnt/ba.jpg". The length test keeps the pointer from moving before the start of the path.
    if (length < tail || std::strcmp(path + length - tail, suffix) != 0)
        return;
    const char* seconds = std::getenv("LV_STALLED_OPEN_SECONDS");
    timespec left = {seconds ? std::atoi(seconds) : 30, 0};
    // When a signal interrupts it, nanosleep writes the unslept time back into left, and the loop
    // sleeps on for just that rest.
    while (nanosleep(&left, &left) != 0) {
    }
}

// RTLD_NEXT searches the libraries after this one, so it finds the real function; an ordinary
// lookup could return the wrapper itself and recurse without end.
template <class F>
F next(const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "StalledOpen: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

mode_t modeOf(int flags, va_list arguments)
{
    // The caller passes a mode only with these flags, and reading an absent argument is undefined.
    // O_TMPFILE spans several bits, some shared with O_DIRECTORY, so the whole mask is compared.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    stallIfNamed(path);
    // Looked up on the first call and kept for later ones.
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

// Programs built for large files call this symbol instead of open, so it needs its own wrapper.
int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    stallIfNamed(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    // The path is compared as given, without the folder it is relative to.
    stallIfNamed(path);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(folder, path, flags, mode);
}

// The C library may open the file internally without going through the open wrapper above, so the
// stall is repeated here.
FILE* fopen(const char* path, const char* how)
{
    stallIfNamed(path);
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, how);
}

FILE* fopen64(const char* path, const char* how)
{
    stallIfNamed(path);
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, how);
}
}
