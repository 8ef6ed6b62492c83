// Making the OpenCL engine, as a render job does on a worker thread while
// other threads start and read the environment, adds no variable to it: an
// added one moves the environment under those readers. Its own program, so
// that the engine is made here for the first time.
#include "OpenCLEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

extern char** environ;

namespace {

int environmentSize()
{
    int size = 0;
    for (char** entry = environ; *entry; ++entry)
        ++size;
    return size;
}

} // namespace

TEST(OpenCLEngineStart, TheEngineAddsNothingToTheEnvironment)
{
    const int before = environmentSize();
    std::shared_ptr<OpenCLEngine> engine;
    std::thread worker([&] { engine = std::make_shared<OpenCLEngine>(); });
    worker.join();
    EXPECT_EQ(environmentSize(), before);
}
