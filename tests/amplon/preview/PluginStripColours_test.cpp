// Amplon 3 in a host plug-in's launch over a CMYK and a grey host image: the
// strip's thumbnail shows the colours the preview shows, both through the
// host's own display correction (programs/PluginPeer.cpp, modes cmykstrip
// and greystrip) or, by a host that refuses it (cmykrefused), uncorrected;
// never the host's samples taken as RGB or as ink amounts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "../shell/support/ScriptedHost.h"
#include "AmplonDialog.h"
#include "AmplonPluginMessages.h"
#include "AmplonPreviewPane.h"
#include "ExpectColour.h"
#include "GeneralFilter.h"
#include "MultipleThumbnailsWidget.h"
#include "Preview.h"
#include "PreviewView.h"
#include "RemoteHostAdapter.h"
#include "ThumbnailWidget.h"
#include "TileRenderer.h"

using namespace amplon;
using namespace amplon::test;

namespace {

struct HostColours
{
    char const* mode;
    QColor shown;
};

void PrintTo(HostColours const& c, std::ostream* out)
{
    *out << c.mode;
}

class PluginStripColours : public ::testing::TestWithParam<HostColours>
{
};

// 16-bit samples to 8 as (v 255 + 16384) >> 15, then the host's screen:
// CMYK inks 8192, 16384, 24576, 28672 are 64, 128, 191, 223, shown as
// 64 223 / 255, 128 223 / 255, 191 223 / 255 rounded down; grey 10000 is
// 78, spread to three colours and shown as 78 / 2 + 64. A host that does
// not correct shows the CMYK samples (full scale less the ink) as they
// are: the same products, rounded, 56, 112, 167.
INSTANTIATE_TEST_SUITE_P(Models, PluginStripColours,
                         ::testing::Values(HostColours{"cmykstrip", QColor(55, 111, 167)},
                                           HostColours{"cmykrefused", QColor(56, 112, 167)},
                                           HostColours{"greystrip", QColor(103, 103, 103)}),
                         [](auto const& info) { return std::string(info.param.mode); });

} // namespace

TEST_P(PluginStripColours, TheThumbnailShowsThePreviewsColours)
{
    QSettings().setValue(QStringLiteral("FilterDialog/Amplon/Use Progressive Preview"), false);
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QString::fromLatin1(GetParam().mode));
    ASSERT_FALSE(channel.isEmpty());
    auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(adapter.get()));
    bool shownUi = false;
    QObject::connect(adapter.get(), &IHostAdapter::showUI, [&shownUi] { shownUi = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownUi; }, 60000)) << peer.readAllStandardError().toStdString();

    AmplonPreviewPane::install();
    auto dialog = std::make_unique<AmplonDialog>();
    auto* pane = static_cast<AmplonPreviewPane*>(dialog->previewPane.get());
    ASSERT_TRUE(pane);
    QSignalSpy full(&pane->scene->renderer, &TileRenderer::FullResCompleted);
    QList<int> drawn;
    QObject::connect(dialog.get(), &AmplonDialog::thumbnailDrawn, [&drawn](int id) { drawn.append(id); });
    dialog->prepareToShow();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.contains(1); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return full.size() > 0 && !pane->scene->renderer.isBusy(); }, 60000));

    QImage const thumbnail = dialog->ThumbnailRender(1).drawn;
    QColor const inStrip = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
    QImage const preview = pane->view->viewport()->grab().toImage();
    QColor const inPreview = preview.pixelColor(preview.rect().center());
    ExpectColour(inPreview, GetParam().shown, 3, "preview");
    ExpectColour(inStrip, GetParam().shown, 3, "strip");
    ExpectColour(inStrip, inPreview, 3, "strip against preview");
    QString const shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        dialog->grab().save(shots + QStringLiteral("/amplon-plugin-%1.png").arg(QString::fromLatin1(GetParam().mode)));

    dialog.reset();
    PreviewPane::factory() = nullptr;
    adapter->sendMessage(plugin::SelectorOnly<plugin::Quit>{});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
}

// A navigator that goes while its reduction is on the pool, to be corrected
// through the host on its way: the host may go right after the navigator,
// the reduction has ended by then.
TEST(PluginNavigatorCorrection, TheHostMayGoRightAfterANavigatorWhoseReductionItCorrects)
{
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QStringLiteral("cmykstrip"));
    ASSERT_FALSE(channel.isEmpty());
    auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(adapter->scalingSource(Vector2<int>(100, 100))); }, 60000))
        << peer.readAllStandardError().toStdString();
    ASSERT_FALSE(adapter->displayCorrection(Vector2<int>(0, 0)));
    for (int i = 0; i < 20; ++i)
    {
        ThumbnailWidget navigator(adapter.get());
        navigator.resize(300, 200);
        navigator.NewImage();
    }
    adapter.reset();
    peer.kill();
    EXPECT_TRUE(peer.waitForFinished(30000));
}

// A host that takes the navigator's correction and never answers it
// (silentstrip): the navigator closed while the correction waits goes at
// once, and the adapter after it ends the wait rather than sit out its
// seconds.
TEST(PluginNavigatorCorrection, TheNavigatorAndThenTheHostGoAtOnceWhileTheHostHoldsItsCorrection)
{
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QStringLiteral("silentstrip"));
    ASSERT_FALSE(channel.isEmpty());
    auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(adapter->scalingSource(Vector2<int>(100, 100))); }, 60000))
        << peer.readAllStandardError().toStdString();
    auto navigator = std::make_unique<ThumbnailWidget>(adapter.get());
    navigator->resize(300, 200);
    navigator->NewImage();
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += peer.readAllStandardOutput();
            return said.contains("correcting");
        },
        30000))
        << said.toStdString();

    QElapsedTimer clock;
    clock.start();
    navigator.reset();
    EXPECT_LT(clock.elapsed(), 500);
    clock.restart();
    adapter.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    peer.kill();
    EXPECT_TRUE(peer.waitForFinished(30000));
}

// The window over a host that takes every display correction and never
// answers (silentstrip): closed while its pictures (strip, navigator,
// preview) wait for theirs, it goes at once, and the adapter after it ends
// the waits rather than sit out their seconds.
TEST(PluginWindowCorrection, TheWindowAndThenTheHostGoAtOnceWhileTheHostHoldsItsCorrections)
{
    QSettings().setValue(QStringLiteral("FilterDialog/Amplon/Use Progressive Preview"), true);
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QStringLiteral("silentstrip"));
    ASSERT_FALSE(channel.isEmpty());
    auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(adapter.get()));
    bool shownUi = false;
    QObject::connect(adapter.get(), &IHostAdapter::showUI, [&shownUi] { shownUi = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownUi; }, 60000)) << peer.readAllStandardError().toStdString();

    AmplonPreviewPane::install();
    auto dialog = std::make_unique<AmplonDialog>();
    dialog->prepareToShow();
    dialog->show();
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += peer.readAllStandardOutput();
            return said.contains("correcting");
        },
        30000))
        << said.toStdString();

    QElapsedTimer clock;
    clock.start();
    dialog.reset();
    EXPECT_LT(clock.elapsed(), 500);
    PreviewPane::factory() = nullptr;
    clock.restart();
    general.reset();
    adapter.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    peer.kill();
    EXPECT_TRUE(peer.waitForFinished(30000));
}

// The preview over the same host: closed while its source pixmap waits
// for the host's correction, it goes at once, and so does the adapter
// after it.
TEST(PluginPreviewCorrection, ThePreviewAndThenTheHostGoAtOnceWhileTheHostHoldsItsCorrection)
{
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QStringLiteral("silentstrip"));
    ASSERT_FALSE(channel.isEmpty());
    auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(adapter.get()));
    bool shownUi = false;
    QObject::connect(adapter.get(), &IHostAdapter::showUI, [&shownUi] { shownUi = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownUi; }, 60000)) << peer.readAllStandardError().toStdString();
    auto renderer = std::make_unique<TileRenderer>();
    QRectF const scene(0, 0, 1200, 700);
    renderer->setView(0.5, scene, scene, QRectF(0, 0, 1600, 1200));
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each paint asks again until the reduced source is there.
            renderer->fullSourcePixmap(QPoint());
            said += peer.readAllStandardOutput();
            return said.contains("correcting");
        },
        30000))
        << said.toStdString();

    QElapsedTimer clock;
    clock.start();
    renderer.reset();
    EXPECT_LT(clock.elapsed(), 500);
    clock.restart();
    general.reset();
    adapter.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    peer.kill();
    EXPECT_TRUE(peer.waitForFinished(30000));
}
