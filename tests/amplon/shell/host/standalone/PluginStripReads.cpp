// A read of the host's pixels the host refuses partway, in plug-in mode: the
// scripted host (programs/PluginPeer.cpp, mode "refusedread") refuses one
// read. The show's fetch on the pool and this test's read on the GUI thread
// meet the refusal, so it runs as a thread test too (ThreadSanitizer,
// scripts/test --tsan).

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

#include "AmplonPluginMessages.h"
#include "BFImageBuffer.h"
#include "RemoteHostAdapter.h"
#include "ScriptedHost.h"

using namespace amplon;
using namespace amplon::test;

// A read the host refuses partway leaves no half image behind: the next
// read asks again and gets the whole of it.
TEST(PluginStripReads, AReadTheHostRefusedPartwayIsAskedAgainWhole)
{
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QStringLiteral("refusedread"));
    ASSERT_FALSE(channel.isEmpty());
    auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    // Once its settings came, the host serves reads.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter->imageParameters(2).isEmpty(); }, 60000))
        << peer.readAllStandardError().toStdString();

    BFImageBuffer whole(adapter->inputPixelOrganization(), adapter->layerArea(), 2);
    // The refusal meets the show's read or this one's.
    int failed = 0;
    while (failed < 2 && adapter->readInputPixels(whole) != 0)
        ++failed;
    ASSERT_LT(failed, 2);
    // The flat input everywhere, the top blocks (read last) too.
    for (Vector2<int> const at : {Vector2<int>(100, 650), Vector2<int>(1100, 650), Vector2<int>(600, 100)})
    {
        auto const* pixel = static_cast<uint16_t const*>(whole(at, 0));
        EXPECT_EQ(std::vector<int>(pixel, pixel + 3), (std::vector<int>{20000, 10000, 5000}))
            << "at " << at.x << ", " << at.y;
    }

    adapter->sendMessage(plugin::SelectorOnly<plugin::Quit>{});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
}
