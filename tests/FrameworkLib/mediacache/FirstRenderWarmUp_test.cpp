#include "FirstRenderWarmUp.h"
#include "MediaCacheFixture.h"

namespace {

class FirstRenderWarmUpTest : public MediaCacheFixture
{
};

// A started cache has the process's first render done on a pooled thread:
// the picture is decoded, rendered with a new photograph's edit and
// converted for the screen by the real stages.
TEST_F(FirstRenderWarmUpTest, AStartedCacheRendersOnePictureInTheBackground)
{
    makeCache(2, 2);
    EXPECT_TRUE(FirstRenderWarmUp::waitForEnd(30000));
    // Later caches of the process find it done and the jobs still run.
    cache.reset();
    makeCache(2, 2);
    EXPECT_TRUE(FirstRenderWarmUp::waitForEnd(0));
    ASSERT_TRUE(submit(makeItem(QStringLiteral("after.jpg")), request(MediaCacheRequest::BatchThumbnail), 1));
    EXPECT_TRUE(waitFor([&] { return client.results.size() == 1; }));
}

}  // namespace
