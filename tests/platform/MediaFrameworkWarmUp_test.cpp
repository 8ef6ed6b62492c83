// The media framework started ahead on a thread of its own: its first start
// examines the installed plug-ins and writes its registry, so that the
// player made later finds that work done.
#include <gtest/gtest.h>

#include "MediaFrameworkWarmUp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

TEST(MediaFrameworkWarmUp, AFirstStartWritesTheRegistryBeforeAnyPlayerAsks)
{
    char folder[] = "/tmp/media-warmup-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    // A registry of its own that does not exist yet: a first start.
    const std::string registry = std::string(folder) + "/registry.bin";
    ::setenv("GST_REGISTRY", registry.c_str(), 1);
    MediaFrameworkWarmUp::start();
    // A second call starts nothing more.
    MediaFrameworkWarmUp::start();
    ASSERT_TRUE(MediaFrameworkWarmUp::wait()) << "libgstreamer-1.0.so.0 is installed by scripts/install-deps";
    struct stat info{};
    EXPECT_EQ(::stat(registry.c_str(), &info), 0);
    EXPECT_GT(info.st_size, 0);
    ::unlink(registry.c_str());
    ::rmdir(folder);
}

}  // namespace
