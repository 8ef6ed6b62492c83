// Under an address-space limit the OpenCL CPU runtime cannot make its
// devices' worker threads and ends the process (SIGABRT in its scheduler's
// start). The engine is made in children of this program, each under a real
// RLIMIT_AS a little above what it already maps: none may die, a device that
// cannot start is simply not offered, and without the limit the device is
// there. Its own program, so that OpenCL is first touched in the children.
#include "OpenCLEngine.h"

#include <CL/cl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long mappedBytes()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * ::sysconf(_SC_PAGESIZE);
}

// The status of a child that makes the engine with `headroom` bytes of
// address space left (none: no limit) and ends with the number of devices.
int engineInChild(long headroom)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (headroom > 0) {
            const rlim_t limit = rlim_t(mappedBytes() + headroom);
            struct rlimit space = {limit, limit};
            if (::setrlimit(RLIMIT_AS, &space) != 0)
                ::_exit(100);
        }
        const auto engine = std::make_shared<OpenCLEngine>();
        ::_exit(int(engine->devices().size()));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

} // namespace

TEST(OpenCLEngineStart, ADeviceThatCannotStartUnderAnAddressSpaceLimitIsLeftForTheCpu)
{
    const int free = engineInChild(0);
    ASSERT_TRUE(WIFEXITED(free)) << "signal " << WTERMSIG(free);
    if (WEXITSTATUS(free) == 0)
        GTEST_SKIP() << "no OpenCL device on this machine";

    // 256 to 512 MB above what is mapped makes PoCL's thread set-up fail on a
    // machine of a few cores to a few dozen; less leaves it no room to load,
    // more lets it start.
    int withoutDevice = 0;
    for (const long megabytes : {64L, 256L, 384L, 512L, 768L, 1024L}) {
        const int status = engineInChild(megabytes << 20);
        EXPECT_TRUE(WIFEXITED(status)) << megabytes << " MB: signal " << WTERMSIG(status);
        if (WIFEXITED(status)) {
            EXPECT_LE(WEXITSTATUS(status), WEXITSTATUS(free)) << megabytes << " MB";
            withoutDevice += WEXITSTATUS(status) == 0;
        }
    }
    EXPECT_GT(withoutDevice, 0);
}
