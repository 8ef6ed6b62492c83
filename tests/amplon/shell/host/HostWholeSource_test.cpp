// A batch run's whole-source read from the plug-in's host, process to
// process: the scripted host (programs/PluginPeer.cpp, mode "strip") holds a
// flat 1200 x 700 image of 16-bit samples 20000, 10000, 5000.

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

// The host's own image has its whole source there, read whole or scaled to
// the size the run works at; an image the host does not hold has none.
TEST(HostWholeSource, TheHostsImageIsReadWholeAtTheSizeAskedFor)
{
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QStringLiteral("strip"));
    ASSERT_FALSE(channel.isEmpty());
    auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    // Once its settings came, the host serves reads.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return adapter->currentImageID() >= 0 && !adapter->imageParameters(adapter->currentImageID()).isEmpty(); },
        60000))
        << peer.readAllStandardError().toStdString();
    ImageID const id = adapter->currentImageID();
    EXPECT_TRUE(adapter->hasWholeSource(id));
    EXPECT_FALSE(adapter->hasWholeSource(id + 100));
    BFImageBuffer other(adapter->inputPixelOrganization(), IntRect(0, 0, 12, 7), 2);
    EXPECT_EQ(adapter->readWholeSource(id + 100, other), -1);

    for (IntRect const area : {IntRect(0, 0, 1200, 700), IntRect(0, 0, 300, 175)})
    {
        SCOPED_TRACE(area.Width());
        BFImageBuffer source(adapter->inputPixelOrganization(), area, 2);
        ASSERT_EQ(adapter->readWholeSource(id, source), 0);
        for (Vector2<int> const at : {Vector2<int>(0, 0), Vector2<int>(area.Width() / 2, area.Height() / 2),
                                      Vector2<int>(area.Width() - 1, area.Height() - 1)})
        {
            auto const* pixel = static_cast<uint16_t const*>(source(at, 0));
            std::vector<int> const got(pixel, pixel + 3);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[size_t(c)], (std::vector<int>{20000, 10000, 5000})[size_t(c)], 2)
                    << "at " << at.x << ", " << at.y;
        }
    }

    adapter->sendMessage(plugin::SelectorOnly<plugin::Quit>{});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
}
