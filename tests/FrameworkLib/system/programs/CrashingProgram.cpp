// Starts crash reporting as main does, then dies the way its argument says:
// "segv" (a write to a page it may not write), "abort", or "clean" (exit 0).
#include "CrashHandler.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    CrashHandler::create();
    QCoreApplication app(argc, argv);
    std::printf("%s\n", qPrintable(CrashHandler::instance()->databaseFolder()));
    std::fflush(stdout);
    if (std::strcmp(argv[1], "segv") == 0) {
        // A real fault, not a null pointer, which the undefined-behaviour
        // sanitizer would stop at before the signal.
        void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return 3;
        *static_cast<volatile int*>(page) = 1;
    } else if (std::strcmp(argv[1], "abort") == 0) {
        std::abort();
    }
    CrashHandler::destroy();
    return 0;
}
