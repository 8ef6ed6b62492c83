// The imaging core's colour conversions in plug-in mode, process to process:
// a scripted host (programs/PluginPeer.cpp, mode "colours") answers the
// server-side adapter that this test makes over the real channel.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QStringList>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "AmplonPluginMessages.h"
#include "BFColorConverter.h"
#include "ConvertColorThroughHost.h"
#include "GeneralFilter.h"
#include "RemoteHostAdapter.h"
#include "ScriptedHost.h"
#include "WaitFor.h"

using namespace amplon;
using namespace amplon::test;

namespace {

QStringList warnings;

void KeepWarning(QtMsgType type, QMessageLogContext const&, QString const& text)
{
    if (type == QtWarningMsg)
        warnings.append(text);
}

// Qt's warnings while it lives.
struct WarningsKept
{
    WarningsKept()
    {
        warnings.clear();
        previous = qInstallMessageHandler(&KeepWarning);
    }
    ~WarningsKept() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

std::vector<int> Components(uint16_t const c[4])
{
    return std::vector<int>(c, c + 4);
}

// Two RGB pixels, (10, 20, 30) and (200, 100, 50).
Image<unsigned char> TwoPixels()
{
    Image<unsigned char> pixels(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 2, 1));
    unsigned char const rgb[] = {10, 20, 30, 200, 100, 50};
    std::memcpy(pixels.PixelAt(0, 0), rgb, 3);
    std::memcpy(pixels.PixelAt(1, 0), rgb + 3, 3);
    return pixels;
}

// The adapter shows pixels as they came, as B, G, R, A.
void ExpectShownUncorrected(RemoteHostAdapter& adapter, Image<unsigned char>& pixels)
{
    unsigned char shown[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    adapter.colorCorrect(pixels, Vector2<int>(0, 0), shown);
    EXPECT_EQ(std::vector<int>(shown, shown + 8), (std::vector<int>{30, 20, 10, 255, 50, 100, 200, 255}));
}

// A server-side adapter on the channel of the scripted host started in
// mode; null when the host did not start.
std::unique_ptr<RemoteHostAdapter> AdapterOn(QProcess& peer, QString const& mode)
{
    QString const channel = StartScriptedHost(peer, mode);
    if (channel.isEmpty())
        return nullptr;
    return std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
}

// The two pixels after an in-place correction, R, G, B each.
std::vector<int> CorrectedInPlace(RemoteHostAdapter& adapter, Image<unsigned char>& pixels)
{
    adapter.colorCorrect(pixels, Vector2<int>(0, 0), nullptr);
    return std::vector<int>(pixels.PixelAt(0, 0), pixels.PixelAt(0, 0) + 6);
}

} // namespace

TEST(HostColourLink, ConversionsGoToTheHostAndItsRefusalsAreNoColours)
{
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QStringLiteral("colours"));
    ASSERT_FALSE(channel.isEmpty());

    auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(adapter.get()));
    ASSERT_TRUE(general);
    EXPECT_EQ(BFColorConverter::installed(), &convertColorThroughHost);

    // The scripted host's grey is the brightest component, not the mean a
    // file-based launch would give (107).
    uint16_t const rgb[4] = {30, 200, 90, 0};
    uint16_t grey[4] = {7, 7, 7, 7};
    EXPECT_TRUE(BFColorConverter::convert(0, rgb, 4, grey));
    EXPECT_EQ(Components(grey), (std::vector<int>{200, 0, 0, 0}));

    // Equal models are the adapter's to answer as well.
    uint16_t same[4] = {};
    EXPECT_TRUE(BFColorConverter::convert(0, rgb, 0, same));
    EXPECT_EQ(Components(same), Components(rgb));

    {
        // A pair the host refuses: nothing written, a line that says so.
        WarningsKept kept;
        uint16_t const lab[4] = {50, 10, 20, 0};
        uint16_t untouched[4] = {1, 2, 3, 4};
        EXPECT_FALSE(BFColorConverter::convert(3, lab, 0, untouched));
        EXPECT_EQ(Components(untouched), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_TRUE(warnings.join('\n').contains(QStringLiteral("could not convert a colour from space 3 to space 0")))
            << warnings.join('\n').toStdString();
    }

    adapter->sendMessage(plugin::SelectorOnly<plugin::Quit>{});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();

    {
        // The host is gone: the wait gives up, and no colour comes.
        WarningsKept kept;
        uint16_t untouched[4] = {1, 2, 3, 4};
        EXPECT_FALSE(BFColorConverter::convert(0, rgb, 4, untouched));
        EXPECT_EQ(Components(untouched), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_TRUE(warnings.join('\n').contains(QStringLiteral("colour conversion through the host failed")))
            << warnings.join('\n').toStdString();
    }

    {
        // Nor a display correction: the picture comes back uncorrected, as
        // B, G, R, A, and a line says why.
        WarningsKept kept;
        Image<unsigned char> pixels = TwoPixels();
        ExpectShownUncorrected(*adapter, pixels);
        EXPECT_TRUE(warnings.join('\n').contains(QStringLiteral("display correction through the host failed")))
            << warnings.join('\n').toStdString();
    }

    // Without the general filter there is no converter, and the function
    // itself finds no host.
    general.reset();
    EXPECT_EQ(BFColorConverter::installed(), nullptr);
    uint16_t untouched[4] = {1, 2, 3, 4};
    WarningsKept kept;
    EXPECT_FALSE(convertColorThroughHost(0, rgb, 4, untouched));
    EXPECT_EQ(Components(untouched), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(warnings.join('\n').contains(QStringLiteral("has no host"))) << warnings.join('\n').toStdString();
}

TEST(HostColourLink, CancelEndsAWaitForAHostThatNeverAnswersAndStillReachesIt)
{
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QStringLiteral("mute"));
    ASSERT_FALSE(channel.isEmpty());
    auto adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));

    // A render thread asks the host and waits (five minutes at most).
    std::atomic<int> converted{-1};
    std::thread render([&] {
        HostColour in, out;
        converted = adapter->convertColor(0, in, 4, out) ? 1 : 0;
    });
    QThread::msleep(300);
    ASSERT_EQ(converted.load(), -1) << "the mute host answered";

    // The dialog's Cancel: the wait ends at once, no colour, and the host
    // still hears of the Cancel (its send waited for the render's lock).
    QElapsedTimer clock;
    clock.start();
    adapter->onCancel();
    render.join();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(converted.load(), 0);
    EXPECT_FALSE(adapter->isBroken());
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    EXPECT_TRUE(peer.readAllStandardOutput().contains("cancelled"));
    EXPECT_TRUE(adapter->AbortRequested()) << "a render going on stops too";
}

// A host that leaves the display correction unanswered holds the picture a
// few seconds, not minutes: it comes back uncorrected with one line, later
// pictures are not asked for until the dialog is shown again or the late
// answer came, and the channel stays good, that answer taken for no other
// call's.
TEST(HostColourLink, AHostThatDoesNotAnswerTheDisplayCorrectionShowsThePictureUncorrected)
{
    QProcess peer;
    std::unique_ptr<RemoteHostAdapter> const adapter = AdapterOn(peer, QStringLiteral("latecorrection"));
    ASSERT_TRUE(adapter);
    WarningsKept kept;

    Image<unsigned char> pixels = TwoPixels();
    ExpectShownUncorrected(*adapter, pixels);
    EXPECT_FALSE(adapter->isBroken());

    // In place the pixels stay as they are.
    EXPECT_EQ(CorrectedInPlace(*adapter, pixels), (std::vector<int>{10, 20, 30, 200, 100, 50}));
    QStringList const said = warnings.filter(QStringLiteral("display correction"));
    EXPECT_EQ(said.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(said.value(0).contains(QStringLiteral("did not answer the display correction")))
        << warnings.join('\n').toStdString();

    // Shown again, the host is asked again (and is silent again).
    ASSERT_TRUE(adapter->checkAndServeOneRequest(10000));
    ExpectShownUncorrected(*adapter, pixels);

    // The late answer comes before the conversion's and is dropped.
    HostColour rgb, grey;
    rgb.components[0] = 30;
    rgb.components[1] = 200;
    rgb.components[2] = 90;
    EXPECT_TRUE(adapter->convertColor(0, rgb, 4, grey)) << warnings.join('\n').toStdString();
    EXPECT_EQ(grey.components[0], 200);
    EXPECT_FALSE(adapter->isBroken());
    // Once it came, one more correction is asked for.
    ExpectShownUncorrected(*adapter, pixels);
    EXPECT_EQ(warnings.filter(QStringLiteral("display correction")).size(), 1) << warnings.join('\n').toStdString();

    adapter->sendMessage(plugin::SelectorOnly<plugin::Quit>{});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    QByteArray const output = peer.readAllStandardOutput();
    EXPECT_TRUE(output.contains("corrections 3")) << output.toStdString();
}

// A client that let the display correction time out detaches; the new
// client that comes is asked for corrections again (without a show of its
// own) and its correction reaches the preview's pixels.
TEST(HostColourLink, ANewClientAfterADetachIsAskedForTheCorrectionAgain)
{
    QProcess peer;
    std::unique_ptr<RemoteHostAdapter> const adapter = AdapterOn(peer, QStringLiteral("newclient"));
    ASSERT_TRUE(adapter);
    WarningsKept kept;

    // The first is left unanswered: the pixels stay as they came.
    Image<unsigned char> pixels = TwoPixels();
    EXPECT_EQ(CorrectedInPlace(*adapter, pixels), (std::vector<int>{10, 20, 30, 200, 100, 50}));
    EXPECT_FALSE(adapter->isBroken());

    // The detach, then the new client's first message.
    QSignalSpy hidden(adapter.get(), &IHostAdapter::hideUI);
    ASSERT_TRUE(waitFor(
        [&] {
            adapter->processClientMessage();
            return hidden.size() == 1;
        },
        30000));

    // Corrected: 255 minus each component.
    EXPECT_EQ(CorrectedInPlace(*adapter, pixels), (std::vector<int>{245, 235, 225, 55, 155, 205}))
        << warnings.join('\n').toStdString();

    adapter->sendMessage(plugin::SelectorOnly<plugin::Quit>{});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    EXPECT_TRUE(peer.readAllStandardOutput().contains("corrections 2"));
}
