// The GPU detection's test render: the built-in item and edit, the request,
// and its submission through the media cache and through the detection's
// registered submitter.
#include "MediaCacheFixture.h"

#include "FourCharCode.h"
#include "ProfilerTestRender.h"
#include "CameraProfileManager.h"
#include "RawTestFiles.h"

#include <cmath>

namespace {

using Kind = MediaCacheRequest::Kind;

// Each test begins with a cache from the fixture's makeCache and its default arguments; the last
// one replaces it with a cache of its own.
class ProfilerTestRenderTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(); }
};

TEST_F(ProfilerTestRenderTest, TheItemCarriesTheBuiltInEdit)
{
    const auto item = ProfilerTestRender::makeItem();
    const auto other = ProfilerTestRender::makeItem();
    EXPECT_NE(item->id(), other->id()) << "every test render has a new item";
    EXPECT_EQ(item->filePath(), QStringLiteral("GPUProfiler.raf"));
    EXPECT_EQ(item->imageSize(), QSize(3648, 2736));
    EXPECT_EQ(item->metadata().cameraMake, QStringLiteral("Fujifilm"));
    EXPECT_EQ(item->metadata().cameraModel, QStringLiteral("HS10 HS11"));
    EXPECT_EQ(item->metadata().iso, 500);

    const MediaParams& edit = item->params();
    struct
    {
        int key;
        double value;
    } const values[] = {
        {fourCharCode("CFex"), -0.7215566635131836}, {fourCharCode("BAsa"), 25},   {fourCharCode("CFcl"), 20},
        {fourCharCode("CFvb"), 22},  {fourCharCode("20wh"), 7.456550121307373}, {fourCharCode("NPch"), 0.46},
        {fourCharCode("NPns"), 0.22},
    };
    for (const auto& v : values)
        EXPECT_NEAR(edit.value(v.key).toDouble(), v.value, 1e-12) << MediaParams::keyToString(v.key).toStdString();
    EXPECT_TRUE(edit.value(fourCharCode("SEmo")).toBool());
}

TEST_F(ProfilerTestRenderTest, TheRequestIsAFullEightBitPreviewInSRGB)
{
    const auto item = ProfilerTestRender::makeItem();
    // QSize() is -1 by -1 and counts as empty, so the second pass covers a request without a
    // target: it has to fall back to the item's full 3648 by 2736.
    for (const QSize& target : {QSize(200, 200), QSize()})
    {
        const MediaCacheRequest r = ProfilerTestRender::makeRequest(*item, target);
        const QSize expected = target.isEmpty() ? QSize(3648, 2736) : target;
        EXPECT_EQ(r.kind, int(Kind::FullResPreview));
        EXPECT_EQ(r.targetSize, expected);
        EXPECT_EQ(r.targetArea, IntRect(0, 0, expected.width(), expected.height()));
        EXPECT_TRUE(r.wholeImage);
        EXPECT_EQ(r.maxChannelValue, 255);
        EXPECT_TRUE(r.applyCurrentEdit);
        EXPECT_FALSE(r.allowThumbnailData);
        ASSERT_NE(r.displayProfile, nullptr);
    }
}

TEST_F(ProfilerTestRenderTest, SubmitsADetachedCopyForTheClient)
{
    ASSERT_TRUE(ProfilerTestRender::submit(*cache, &client, QSize(200, 200)));
    // The job is looked for in both lists, so the test does not depend on whether a worker has
    // already picked it up.
    QList<MediaCacheJobEntry> const entries = cache->queuedEntries() + cache->runningEntries();
    ASSERT_EQ(entries.size(), 1);
    const MediaCacheJobEntry& entry = entries.first();
    EXPECT_EQ(entry.client, &client);
    EXPECT_FALSE(entry.userData.isValid());
    ASSERT_NE(entry.item, nullptr);
    EXPECT_TRUE(entry.item->isDetachedCopy());
    EXPECT_EQ(entry.item->fileName(), QStringLiteral("GPUProfiler.raf"));
    EXPECT_EQ(entry.request.targetSize, QSize(200, 200));
}

// The real readers: the synthetic test raw developed with the built-in edit.
TEST_F(ProfilerTestRenderTest, RendersTheTestRawAtTheWarmUpSize)
{
    cache->shutdown();
    cache.reset();
    // Declared before the cache, so it is destroyed after it and the profiles outlast the workers.
    // The profile's make and model are those of the built-in item's metadata.
    RawTestFiles::InstalledManager installed;
    installed.manager().addProfile(RawTestFiles::makeProfile("Fujifilm", "HS10 HS11"));
    MediaCache::Options options;
    options.workerCount = 1;
    options.renderThreads = 4;
    options.ramCacheBytes = 256LL * 1048576;
    options.devicePixelRatio = 1.0;
    MediaCache real(options);
    // Not attached beforehand, as the detection dialog is not: the submission
    // attaches it, or the cache would never run the request.
    RecordingClient viewer;
    ASSERT_TRUE(ProfilerTestRender::submit(real, &viewer, QSize(200, 200)));
    bool const done = waitFor([&] { return !viewer.results.isEmpty(); }, 120000);
    // The shutdown comes before the assertion on purpose: a failed ASSERT returns at once, and
    // viewer, declared after real, is destroyed first, so a render still running could report to a
    // client that is gone.
    real.shutdown();
    ASSERT_TRUE(done);
    // A result of another type converts to a null pointer, which the next check catches.
    BFImageBufferPtr const image = viewer.results.first().result.value<BFImageBufferPtr>();
    ASSERT_NE(image, nullptr);
    // Only bounds are checked: the item's 3648 by 2736 fitted into 200 by 200 would be 200 by 150,
    // since 2736 * 200 / 3648 = 150. The lower bound on the width rejects a render far below the
    // asked size.
    EXPECT_LE(image->Width(), 200);
    EXPECT_LE(image->Height(), 200);
    EXPECT_GT(image->Width(), 100);
}

}  // namespace
