// The plug-in launch's image switch, its reads on the pool beside the GUI
// thread: the scripted host (programs/PluginPeer.cpp, mode "heldstrip")
// hands three images over (ids 1, 2, 3). Run under ThreadSanitizer
// (scripts/test --tsan), it shows that the fetch ahead's worker and the GUI
// thread pass the pixels, the wanted image, the read's turn and the link
// between them without a race: a show's fetch, a switch that takes what was
// fetched, a click that supersedes another, a GUI read a fetch gives way to,
// OK sent while a fetch waits for the host, a render's read on a
// worker that ends after the GUI switched images, an adapter that goes
// while a level of its image's pyramid is still to be scaled, and reduced
// reads on a worker while the GUI thread moves the pyramid on.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <thread>
#include <vector>

#include "BFImageBuffer.h"
#include "BlockedPool.h"
#include "HeldStripLink.h"
#include "ImageBytes.h"
#include "Image.h"
#include "RemoteHostAdapter.h"
#include "ScaleBuffer.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// Slower under the sanitizer: longer waits.
class HostSwitchWorker : public HeldStripLink
{
protected:
    HostSwitchWorker() : HeldStripLink(120000) {}
};

// The same host, every eighth column of its images another colour, so that
// scales from different levels differ.
class StripedHostSwitchWorker : public HeldStripLink
{
protected:
    StripedHostSwitchWorker() : HeldStripLink(120000, "stripedheld") {}
};

} // namespace

TEST_F(HostSwitchWorker, FetchesSwitchesAndGuiReadsPassBetweenTheThreads)
{
    // The show's pixels came from the pool.
    ASSERT_TRUE(adapter->thumbnailSource(3, QSize()));
    // A click on 2 superseded by one on 1 at once; 1's pixels are taken.
    adapter->fetchAhead(2);
    adapter->fetchAhead(1);
    ASSERT_TRUE(waitUntilFetched(1));
    EXPECT_FALSE(fetched.contains(2));
    ASSERT_TRUE(adapter->setCurrentImage(1, true));
    EXPECT_TRUE(adapter->thumbnailSource(1, QSize()));

    // OK while the host holds a fetch's block.
    tell("hold");
    adapter->fetchAhead(2);
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("holding 2")));
    adapter->onOK();
    tell("go");
    ASSERT_TRUE(waitUntilFetched(2));

    // A read of the current image on the GUI thread, which the slowed fetch
    // of another gives way to; that fetch reads again after it.
    ASSERT_TRUE(adapter->setCurrentImage(3, false));
    tell("slow");
    fetched.clear();
    adapter->fetchAhead(1);
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("reading 1")));
    BFImageBuffer pixels(adapter->inputPixelOrganization(), adapter->layerArea(), 2);
    EXPECT_EQ(adapter->readInputPixels(pixels), 0);
    ASSERT_TRUE(waitUntilFetched(1));
    ASSERT_TRUE(adapter->setCurrentImage(1, true));
    EXPECT_TRUE(adapter->thumbnailSource(1, QSize()));
}

TEST_F(HostSwitchWorker, AWorkersReadAndTheGuisSwitchPassTheCurrentImageBetweenTheThreads)
{
    ASSERT_TRUE(adapter->setCurrentImage(1, false));
    BFImageBuffer pixels(adapter->inputPixelOrganization(), adapter->layerArea(), 1);
    ASSERT_EQ(readOnAWorkerAcrossASwitch(pixels, 3), 0);
    EXPECT_FALSE(adapter->thumbnailSource(3, QSize()));
}

// The pixels of 1 are held with every pool thread busy, so the first level
// of their pyramid waits in the pool's queue: the preview still scales from
// the whole image, and the adapter goes without waiting for that level,
// whose run scales it afterwards from the pixels it shares.
TEST_F(HostSwitchWorker, AnAdapterGoesWhileALevelOfItsImageWaitsToBeScaled)
{
    adapter->fetchAhead(1);
    ASSERT_TRUE(waitUntilFetched(1));
    BlockedPool pool;
    ASSERT_TRUE(adapter->setCurrentImage(1, true));
    std::shared_ptr<BFImageBuffer const> const held = adapter->thumbnailSource(1, QSize());
    ASSERT_TRUE(held);
    std::shared_ptr<Image<unsigned char> const> const source = adapter->scalingSource(Vector2<int>(100, 58));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->area, held->area);
    talk.quit(*adapter, waitMs);
    adapter.reset();
    EXPECT_FALSE(pool.releasedLate());
}

// A reduced read on a worker scales the best level finished so far: while
// the pyramid of image 1 (1200 x 700) has not seen its first level end, the
// whole image; once the GUI thread took that end, 600 x 350, the next
// level held back in the pool; at the end 150 x 88, the smallest that
// covers 100 x 58. Each time the GUI thread's own pick is the same.
TEST_F(StripedHostSwitchWorker, AReducedReadOnAWorkerScalesTheLevelsFinishedSoFar)
{
    Vector2<int> const size(100, 58);
    IntRect const area(0, 0, size.x, size.y);
    PixelOrganization const layout = adapter->inputPixelOrganization();
    auto readOnAWorker = [&] {
        Image<unsigned char> out(layout, area);
        int result = -1;
        std::thread([&] { result = adapter->readScaledInputPixelsFromPyramid(out, size, true); }).join();
        EXPECT_EQ(result, 0);
        return PixelsOf(out);
    };
    // What the GUI thread would scale from, and the read scaled from it.
    auto pickedOnTheGui = [&](IntRect const& expectedArea) {
        std::shared_ptr<Image<unsigned char> const> const from = adapter->scalingSource(size);
        EXPECT_TRUE(from && from->area == expectedArea) << expectedArea.Width();
        Image<unsigned char> out(layout, area);
        if (from)
            ImageResize::ScaleBuffer(out, *from, 1, layout, from->area, area, QThread::idealThreadCount());
        return PixelsOf(out);
    };

    adapter->fetchAhead(1);
    ASSERT_TRUE(waitUntilFetched(1));
    {
        BlockedPool pool;
        ASSERT_TRUE(adapter->setCurrentImage(1, true));
    }
    std::vector<unsigned char> const whole = pickedOnTheGui(IntRect(0, 0, 1200, 700));
    EXPECT_EQ(readOnAWorker(), whole);
    std::vector<unsigned char> half;
    {
        BlockedPool pool;
        QCoreApplication::processEvents();
        half = pickedOnTheGui(IntRect(0, 0, 600, 350));
        EXPECT_EQ(readOnAWorker(), half);
        EXPECT_FALSE(pool.releasedLate());
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::shared_ptr<Image<unsigned char> const> const smallest = adapter->scalingSource({60, 30});
            return smallest && smallest->area == IntRect(0, 0, 75, 44);
        },
        waitMs));
    std::vector<unsigned char> const nearest = pickedOnTheGui(IntRect(0, 0, 150, 88));
    EXPECT_EQ(readOnAWorker(), nearest);
    EXPECT_NE(whole, half);
    EXPECT_NE(half, nearest);
}
