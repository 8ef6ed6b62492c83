// Who waits for whom on the plug-in's link, process to process: the
// scripted host (programs/PluginPeer.cpp, mode "heldstrip") reads its images
// 700, 650 and 600 rows high (ids 1, 2, 3) in blocks of 500 x 500, six a
// whole image, and holds or slows a read when told. The GUI thread's own
// read and its messages do not wait for a fetch ahead's whole image.

#include <gtest/gtest.h>

#include "BFImageBuffer.h"
#include "HeldStripLink.h"
#include "RemoteHostAdapter.h"

using namespace amplon;
using namespace amplon::test;

namespace {

class PluginLinkTurnsTest : public HeldStripLink
{
protected:
    // How often the host said line before it first said until.
    int countBefore(QString const& line, QString const& until)
    {
        QStringList const& all = said();
        int const end = all.indexOf(until);
        return all.mid(0, end < 0 ? all.size() : end).count(line);
    }
};

} // namespace

// The host answers every block slowly while the strip fetches image 2; a
// read of the current image on the GUI thread gets the link once the block
// on its way is answered, and the fetch reads image 2 again after it.
TEST_F(PluginLinkTurnsTest, AGuiReadDuringAFetchWaitsForOneBlockOfIt)
{
    ASSERT_TRUE(adapter->setCurrentImage(1, false));
    tell("slow");
    adapter->fetchAhead(2);
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("reading 2")));

    BFImageBuffer pixels(adapter->inputPixelOrganization(), adapter->layerArea(), 2);
    ASSERT_EQ(adapter->readInputPixels(pixels), 0);
    EXPECT_EQ(*reinterpret_cast<uint16_t const*>(pixels(Vector2<int>(600, 350), 0)), 20000);
    // Counted by the host: the blocks of image 2 it answered before image
    // 1's read began (the block on its way, and one sent meanwhile at most).
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    EXPECT_LE(countBefore(QStringLiteral("answered 2"), QStringLiteral("reading 1")), 2) << said().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(said().mid(0, said().indexOf(QStringLiteral("reading 1"))).contains(QStringLiteral("handed 2")));

    ASSERT_TRUE(waitUntilFetched(2));
    EXPECT_EQ(fetched, (QList<int>{2}));
    // The host says it handed the image after its last block went out.
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 2")));
    EXPECT_EQ(said().count(QStringLiteral("reading 2")), 2) << said().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(said().count(QStringLiteral("handed 2")), 1);
}

// A render's 8-bit read of image 1 on a worker, which the host holds at
// its first block while the GUI switches to image 3: the worker gets image
// 1 whole (row 650 is below image 3's 600), and image 3 holds none of it:
// no 8-bit pixels, and a read of it asks the host for image 3.
TEST_F(PluginLinkTurnsTest, AWorkerReadEndingAfterASwitchLeavesTheNewImageWithoutItsPixels)
{
    ASSERT_TRUE(adapter->setCurrentImage(1, false));
    BFImageBuffer first(adapter->inputPixelOrganization(), adapter->layerArea(), 1);
    int const thirdReads = said().count(QStringLiteral("reading 3"));
    ASSERT_EQ(readOnAWorkerAcrossASwitch(first, 3), 0);
    // (20000 x 255 + 16384) / 32768, rounded down.
    EXPECT_EQ(*static_cast<unsigned char const*>(first(Vector2<int>(600, 650), 0)), 156);

    EXPECT_FALSE(adapter->thumbnailSource(3, QSize()));
    ASSERT_EQ(adapter->layerArea().Height(), 600);
    BFImageBuffer third(adapter->inputPixelOrganization(), adapter->layerArea(), 2);
    ASSERT_EQ(adapter->readInputPixels(third), 0);
    EXPECT_TRUE(talk.waitUntilSaid(QStringLiteral("reading 3"), thirdReads + 1, waitMs));
    EXPECT_EQ(*reinterpret_cast<uint16_t const*>(third(Vector2<int>(600, 350), 0)), 20000);
}

// OK goes out while the host holds a fetch's first block: the host takes it
// before the fetch's second block.
TEST_F(PluginLinkTurnsTest, OkGoesOutWhileTheHostHoldsAFetchsBlock)
{
    tell("hold");
    adapter->fetchAhead(2);
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("holding 2")));
    adapter->onOK();
    tell("go");
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 2")));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("ok")));
    EXPECT_LT(said().indexOf(QStringLiteral("ok")), said().indexOf(QStringLiteral("handed 2")));
    ASSERT_TRUE(waitUntilFetched(2));
}
