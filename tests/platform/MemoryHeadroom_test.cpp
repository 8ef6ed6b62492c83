// The memory a process may still take: the machine's available memory held
// to what its memory cgroup (either version, any level up) and its address
// space limit leave, each read from files laid out as the kernel's.
#include <gtest/gtest.h>

#include "MemoryHeadroom.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Bytes, the unit the cgroup files below use as they stand; the kB figures of meminfo and status
// have to be multiplied by 1024 before they compare.
constexpr uint64_t MB = 1048576;

// A temporary folder that plays the part of the kernel's files. It lives as long as the object,
// whose destructor removes it with everything written into it.
class Folder
{
public:
    Folder()
    {
        // mkdtemp fills in the X's in place, so the pattern has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/headroom-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~Folder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const
    {
        const std::string file = path_ + "/" + name;
        // A cgroup path has several levels and ofstream creates no folders, so the parents come
        // first. The temporary stream closes at the end of its statement, which puts the text on
        // disk before anything reads it.
        std::system(("mkdir -p \"$(dirname '" + file + "')\"").c_str());
        std::ofstream(file) << text;
    }

private:
    std::string path_;
};

MemoryHeadroom::Sources sourcesIn(const Folder& folder)
{
    // Only paths are set here: a file the test has not written is simply absent, which is itself a
    // case under test. UINT64_MAX means that no address space limit applies.
    MemoryHeadroom::Sources sources;
    sources.meminfo = folder.path() + "/meminfo";
    sources.selfCgroup = folder.path() + "/self-cgroup";
    sources.cgroupMount = folder.path() + "/cgroup";
    sources.selfStatus = folder.path() + "/status";
    sources.addressSpaceLimit = UINT64_MAX;
    return sources;
}

TEST(MemoryHeadroom, TheMachinesAvailableMemoryWithoutLimits)
{
    Folder folder;
    folder.write("meminfo", "MemTotal:       24000000 kB\nMemFree:         1000000 kB\nMemAvailable:   20480000 kB\n");
    folder.write("self-cgroup", "0::/user.slice/session\n");
    folder.write("cgroup/user.slice/session/memory.max", "max\n");
    const MemoryHeadroom::Sources sources = sourcesIn(folder);
    // MemAvailable counts, neither MemTotal nor MemFree, and "max" in memory.max is no limit.
    EXPECT_EQ(MemoryHeadroom::bytes(sources), 20480000ull * 1024);
}

// Version 2: the tightest level counts, with the group's reclaimable file
// pages given back; version 1: the group's own limit.
TEST(MemoryHeadroom, TheCgroupLimitLeftHoldsIt)
{
    struct Case
    {
        const char* name;
        const char* selfCgroup;
        // Pairs of path and text; a case with fewer files leaves the rest as empty strings, which
        // the loop below skips.
        std::string files[3][2];
        uint64_t expected;
    };
    // In MB, against 8192 available: the first case leaves 4096 - 1024 + 256 = 3328. In the second
    // the group itself says "max", so its parent holds it to 2048 - 1536 = 512. The third takes
    // its path from the line naming the memory controller and leaves 3072 - (2048 - 1024) = 2048.
    // The fourth has a limit so large that the available memory decides.
    const Case cases[] = {
        {"v2 own limit", "0::/a/b\n",
         {{"cgroup/a/b/memory.max", "4294967296\n"},
          {"cgroup/a/b/memory.current", "1073741824\n"},
          {"cgroup/a/b/memory.stat", "anon 700000000\ninactive_file 268435456\n"}},
         4096 * MB - 1024 * MB + 256 * MB},
        {"v2 parent's tighter limit", "0::/a/b\n",
         {{"cgroup/a/memory.max", "2147483648\n"},
          {"cgroup/a/memory.current", "1610612736\n"},
          {"cgroup/a/b/memory.max", "max\n"}},
         512 * MB},
        {"v1 memory controller", "5:cpu:/\n4:memory:/jobs/one\n0::/\n",
         {{"cgroup/memory/jobs/one/memory.limit_in_bytes", "3221225472\n"},
          {"cgroup/memory/jobs/one/memory.usage_in_bytes", "2147483648\n"},
          {"cgroup/memory/jobs/one/memory.stat", "cache 1\ntotal_inactive_file 1073741824\n"}},
         3072 * MB - (2048 * MB - 1024 * MB)},
        {"v1 without a limit", "4:memory:/\n",
         {{"cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
          {"cgroup/memory/memory.usage_in_bytes", "2147483648\n"},
          {"cgroup/memory/memory.stat", "total_inactive_file 0\n"}},
         8192 * MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        folder.write("meminfo", "MemAvailable:    8388608 kB\n");
        folder.write("self-cgroup", c.selfCgroup);
        for (const auto& file : c.files)
            if (!file[0].empty())
                folder.write(file[0], file[1]);
        EXPECT_EQ(MemoryHeadroom::bytes(sourcesIn(folder)), c.expected);
    }
}

TEST(MemoryHeadroom, TheAddressSpaceLimitLessWhatIsMappedHoldsIt)
{
    Folder folder;
    folder.write("meminfo", "MemAvailable:   20480000 kB\n");
    // VmSize, 1024 MB, is what counts as mapped; VmPeak is larger than the limit and would leave
    // nothing.
    folder.write("status", "Name:\tx\nVmPeak:\t 9999999 kB\nVmSize:\t 1048576 kB\nVmRSS:\t 1000 kB\n");
    MemoryHeadroom::Sources sources = sourcesIn(folder);
    sources.addressSpaceLimit = 3072 * MB;
    EXPECT_EQ(MemoryHeadroom::bytes(sources), 2048 * MB);
    // With 512 MB allowed and 1024 MB mapped, the unsigned difference would wrap to a huge number;
    // the answer must be 0.
    sources.addressSpaceLimit = 512 * MB;
    EXPECT_EQ(MemoryHeadroom::bytes(sources), 0u);
}

TEST(MemoryHeadroom, NothingToReadSetsNoBound)
{
    Folder folder;
    EXPECT_EQ(MemoryHeadroom::bytes(sourcesIn(folder)), UINT64_MAX);
    // The real system says something, and no more than the machine has.
    const uint64_t real = MemoryHeadroom::bytes();
    EXPECT_GT(real, 0u);
    EXPECT_LE(real, uint64_t(::sysconf(_SC_PHYS_PAGES)) * uint64_t(::sysconf(_SC_PAGESIZE)));
}

}  // namespace
