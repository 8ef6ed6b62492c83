// Amplon 3's batch strip in plug-in mode, process to process: a scripted
// host (programs/PluginPeer.cpp, mode "strip") that allows batches hands
// this test's server-side adapter two images; the dialog draws their strip
// thumbnails from the pixels the host hands over.

#include <gtest/gtest.h>

#include <QColor>
#include <QProcess>
#include <QTest>

#include <memory>

#include "AmplonDialog.h"
#include "AmplonPluginMessages.h"
#include "GeneralFilter.h"
#include "MultipleThumbnailsWidget.h"
#include "RemoteHostAdapter.h"
#include "ScriptedHost.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// The host's flat input, 20000, 10000, 5000 of 32768, in 8 bits:
// (v 255 + 16384) >> 15.
QColor const kFlat(156, 78, 39);

::testing::AssertionResult ShowsTheFlatInput(QImage const& thumbnail)
{
    if (thumbnail.isNull())
        return ::testing::AssertionFailure() << "no thumbnail";
    QColor const c = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
    if (std::abs(c.red() - kFlat.red()) > 3 || std::abs(c.green() - kFlat.green()) > 3 ||
        std::abs(c.blue() - kFlat.blue()) > 3)
        return ::testing::AssertionFailure() << "its middle is " << c.red() << ", " << c.green() << ", " << c.blue();
    return ::testing::AssertionSuccess();
}

} // namespace

// Only the current image's pixels come over: its thumbnail is drawn at
// once, the other's waits in the strip (not dropped from the run) until it
// becomes the host's current image.
TEST(PluginStrip, AHostThatAllowsBatchesGetsThumbnailsOfTheImagesItHandsOver)
{
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QStringLiteral("strip"));
    ASSERT_FALSE(channel.isEmpty());
    auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(adapter.get()));
    bool shown = false;
    QObject::connect(adapter.get(), &IHostAdapter::showUI, [&shown] { shown = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 60000)) << peer.readAllStandardError().toStdString();
    ASSERT_EQ(adapter->imageIDs(), (QList<int>{1, 2}));
    ASSERT_EQ(adapter->currentImageID(), 2);

    auto dialog = std::make_unique<AmplonDialog>();
    QList<int> drawn;
    QObject::connect(dialog.get(), &AmplonDialog::thumbnailDrawn, [&drawn](int id) { drawn.append(id); });
    dialog->prepareToShow();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.contains(2) && dialog->imageList->pendingCount() == 0; }, 60000));
    EXPECT_TRUE(ShowsTheFlatInput(dialog->ThumbnailRender(2).drawn));
    EXPECT_FALSE(drawn.contains(1));
    EXPECT_EQ(dialog->imageList->count(), 2);
    EXPECT_EQ(adapter->imageIDs(), (QList<int>{1, 2}));

    ASSERT_TRUE(adapter->setCurrentImage(1, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.contains(1); }, 60000));
    EXPECT_TRUE(ShowsTheFlatInput(dialog->ThumbnailRender(1).drawn));

    dialog.reset();
    adapter->sendMessage(plugin::SelectorOnly<plugin::Quit>{});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
}
