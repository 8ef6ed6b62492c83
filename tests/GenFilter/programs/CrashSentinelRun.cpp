// One simulated run's crash-sentinel step: "CrashSentinelRun <data folder>
// start|end" prints the highest earlier sentinel number and the debug level.

#include "BFDebugUtil.h"
#include "ProcessLifecycle.h"

#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const bool starting = std::strcmp(argv[2], "start") == 0;
    const int highest = updateCrashSentinels(starting, QString::fromLocal8Bit(argv[1]));
    std::printf("%d %d\n", highest, int(DebugUtil::instance().DebugLevel()));
    return 0;
}
