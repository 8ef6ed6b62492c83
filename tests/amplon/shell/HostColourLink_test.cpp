// The imaging core's colour conversions in plug-in mode, process to process:
// a scripted host (programs/PluginPeer.cpp, mode "colours") answers the
// server-side adapter that this test makes over the real channel.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <memory>
#include <vector>

#include "AmplonPluginMessages.h"
#include "BFColorConverter.h"
#include "ConvertColorThroughHost.h"
#include "GeneralFilter.h"
#include "RemoteHostAdapter.h"

using namespace amplon;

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

} // namespace

TEST(HostColourLink, ConversionsGoToTheHostAndItsRefusalsAreNoColours)
{
    QProcess peer;
    peer.start(AMPLON_PEER_PROGRAM, {QStringLiteral("colours"), QStringLiteral("-"), QStringLiteral("-")});
    ASSERT_TRUE(peer.waitForStarted());
    QString line;
    while (!line.endsWith(QLatin1Char('\n')) && peer.waitForReadyRead(30000))
        line += QString::fromLatin1(peer.readLine());
    ASSERT_TRUE(line.startsWith(QStringLiteral("channel "))) << line.toStdString();
    QString const channel = line.mid(8).trimmed();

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
