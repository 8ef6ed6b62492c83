// Starts crash reporting as main does, then dies the way its argument says:
// "segv" (a write through a null pointer), "abort", or "clean" (exit 0).
#include "CrashHandler.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    CrashHandler::create();
    QCoreApplication app(argc, argv);
    std::printf("%s\n", qPrintable(CrashHandler::instance()->databaseFolder()));
    std::fflush(stdout);
    if (std::strcmp(argv[1], "segv") == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (std::strcmp(argv[1], "abort") == 0) {
        std::abort();
    }
    CrashHandler::destroy();
    return 0;
}
