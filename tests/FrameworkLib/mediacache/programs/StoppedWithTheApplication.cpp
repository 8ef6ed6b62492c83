// Makes the process-wide cache under an application object, then lets the
// application go while the process goes on, as a program's main does before
// its static objects are destroyed: prints "stopped" when the cache's job
// threads ended with the application, "running" when they are left for the
// exit handlers; then "warm-up ended" when the start-up warm-up render was
// joined with them, "warm-up running" when it was not.
#include "FirstRenderWarmUp.h"
#include "MediaCache.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    auto* app = new QCoreApplication(argc, argv);
    MediaCache* cache = MediaCache::instance();
    if (cache->workerCount() == 0) {
        std::fprintf(stderr, "the cache started without job threads\n");
        return 2;
    }
    delete app;
    std::printf(cache->workerCount() == 0 ? "stopped\n" : "running\n");
    std::printf(FirstRenderWarmUp::hasEnded() ? "warm-up ended\n" : "warm-up running\n");
    std::fflush(stdout);
    return 0;
}
