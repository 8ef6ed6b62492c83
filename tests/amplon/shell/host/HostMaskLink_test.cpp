// The host's selection mask scaled for the preview, process to process: a
// scripted host (programs/PluginPeer.cpp, modes "mask" and "nomask") answers
// the server-side adapter that this test makes over the real channel. Its
// image is 100 x 80 with the selection 20, 10 .. 70, 70.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <memory>

#include "AmplonPluginMessages.h"
#include "Image.h"
#include "RemoteHostAdapter.h"
#include "ScriptedHost.h"

using namespace amplon;
using namespace amplon::test;

namespace {

bool Holds(IntRect const& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

struct ScaledMaskCase
{
    char const* mode;
    Vector2<int> scaledSize;
    IntRect drawn; // empty: the whole read stays 0
};

} // namespace

TEST(HostMaskLink, TheSelectionIsScaledIntoItsPlaceAndNothingElseIsSelected)
{
    ScaledMaskCase const cases[] = {
        {"mask", {50, 40}, IntRect(10, 5, 35, 35)},
        {"mask", {20, 16}, IntRect(4, 2, 14, 14)},
        // 3.6 .. 12.6 rounds to 4 .. 13: nine pixels wide is too narrow.
        {"mask", {18, 14}, IntRect()},
        // A host without a mask selects the whole selection.
        {"nomask", {50, 40}, IntRect(10, 5, 35, 35)},
    };
    for (ScaledMaskCase const& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.scaledSize.x));
        QProcess peer;
        QString const channel = StartScriptedHost(peer, QString::fromLatin1(c.mode));
        ASSERT_FALSE(channel.isEmpty());
        auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return adapter->hasMask(); }, 30000));

        Image<unsigned char> out(PixelOrganization::SingleChannel(), IntRect(0, 0, c.scaledSize.x, c.scaledSize.y));
        out.Fill(7, out.area);
        EXPECT_EQ(adapter->readScaledMaskPixels(out, c.scaledSize), 0);
        IntRect const inner(c.drawn.left + 1, c.drawn.top + 1, c.drawn.right - 1, c.drawn.bottom - 1);
        for (int y = 0; y < c.scaledSize.y; ++y)
            for (int x = 0; x < c.scaledSize.x; ++x)
            {
                int const value = *out.PixelAt(x, y);
                if (!Holds(c.drawn, x, y))
                    ASSERT_EQ(value, 0) << x << ", " << y;
                else if (Holds(inner, x, y))
                    ASSERT_EQ(value, 255) << x << ", " << y;
                else
                    ASSERT_GT(value, 0) << x << ", " << y;
            }

        adapter->sendMessage(plugin::SelectorOnly<plugin::Quit>{});
        ASSERT_TRUE(peer.waitForFinished(30000));
        EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    }
}
