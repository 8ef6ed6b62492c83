// The server side of the plug-in's link, process to process with the
// scripted host (programs/PluginPeer.cpp, mode "heldstrip"): what it makes
// at start, how it brings the program forward, and what the user sees when
// the host goes away.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <memory>

#include "AmplonPluginMessages.h"
#include "GeneralFilter.h"
#include "IPCGetSharedMemoryDir.h"
#include "IPCMemoryBuffer.h"
#include "RemoteHostAdapter.h"
#include "ScriptedHost.h"
#include "ScriptedHostTalk.h"
#include "ScriptedLaunch.h"

using namespace amplon;
using namespace amplon::test;

namespace {

class PluginServerLinkTest : public ::testing::Test
{
protected:
    explicit PluginServerLinkTest(char const* mode = "heldstrip") : mode(mode) {}

    void SetUp() override
    {
        channel = StartScriptedHost(peer, QString::fromLatin1(mode));
        ASSERT_FALSE(channel.isEmpty());
        ASSERT_TRUE(ServeScriptedHost(peer, channel, adapter, general));
    }
    void TearDown() override
    {
        if (adapter && peer.state() == QProcess::Running)
            talk.quit(*adapter);
        general.reset();
        adapter.reset();
    }

    char const* const mode;
    QProcess peer;
    QString channel;
    std::unique_ptr<RemoteHostAdapter> adapter;
    std::unique_ptr<GeneralFilter> general;
    ScriptedHostTalk talk{peer};
};

class MaskedPluginServerLinkTest : public PluginServerLinkTest
{
protected:
    MaskedPluginServerLinkTest() : PluginServerLinkTest("maskedheld") {}
};

} // namespace

// A host image with a mask: once its pixels came for the show (no window
// reads the mask here), its mask is read for the image pyramid.
TEST_F(MaskedPluginServerLinkTest, ThePyramidOfAMaskedImageReadsItsMask)
{
    ASSERT_TRUE(adapter->hasMask());
    EXPECT_TRUE(talk.waitUntilSaid(QStringLiteral("mask read")));
}

// The display correction's two shared buffers are there from the start,
// 3 MiB each, before any correction was asked for.
TEST_F(PluginServerLinkTest, TheCorrectionBuffersAreMadeAtStart)
{
    QDir const shared(QString::fromStdString(IPCGetSharedMemoryDir()));
    for (QString const& name : {QStringLiteral("CCOutBuffer"), QStringLiteral("CCInBuffer")})
    {
        QFileInfoList const found = shared.entryInfoList({name + channel + QLatin1Char('*')}, QDir::Files);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // Opened as the host opens it.
        IPCMemoryBuffer opened{false};
        opened.setCurrentName(found.first().fileName().toStdString());
        opened.newBuffer();
        EXPECT_EQ(opened.GetSize(), 0x300000) << name.toStdString();
    }
}

// "Bring to front" while another window has focus (as the host's has when
// it asks) makes the program's own window the active one.
TEST_F(PluginServerLinkTest, BringToFrontActivatesTheProgramsWindowWhileAnotherHasFocus)
{
    QWidget own, other;
    own.setWindowTitle(QStringLiteral("own"));
    other.setWindowTitle(QStringLiteral("other"));
    own.show();
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    adapter->frontWindow = [&own]() -> QWidget* { return &own; };
    plugin::SelectorOnly<plugin::BringToFront> front;
    adapter->routeIncomingRequest(reinterpret_cast<msgBase*>(&front));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&own));
    EXPECT_EQ(QApplication::activeWindow(), &own);
}

// The host is gone: with a window in sight the box says so in the
// product's words under "Amplon", with one OK that closes it, and the
// render in progress is told to stop before it shows.
TEST_F(PluginServerLinkTest, AHostThatIsGoneIsToldInTheCriticalBox)
{
    QWidget own;
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    peer.kill();
    ASSERT_TRUE(peer.waitForFinished(30000));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr;
        },
        30000));
    EXPECT_EQ(box->objectName(), QStringLiteral("peerLost"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Amplon"));
    EXPECT_EQ(box->text(), QStringLiteral("An unexpected error has occurred.  The filter will now exit."));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_TRUE(adapter->AbortRequested());
    QPointer<QMessageBox> const open(box);
    QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 10000));
}
