#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTest>

#include "AmplonPluginMessages.h"
#include "RemoteHostAdapter.h"

namespace amplon::test {

// A test's talk with the scripted host (programs/PluginPeer.cpp): lines
// told on its stdin, and what it printed, a line each.
class ScriptedHostTalk
{
public:
    explicit ScriptedHostTalk(QProcess& peer) : peer(peer) {}

    void tell(char const* line)
    {
        peer.write(QByteArray(line) + '\n');
        ASSERT_TRUE(peer.waitForBytesWritten(10000));
    }
    QStringList const& said()
    {
        while (peer.canReadLine())
            lines.append(QString::fromLatin1(peer.readLine()).trimmed());
        return lines;
    }
    ::testing::AssertionResult waitUntilSaid(QString const& line, int times = 1, int ms = 60000)
    {
        if (QTest::qWaitFor([&] { return said().count(line) >= times; }, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the host said " << said().join(QStringLiteral(", ")).toStdString();
    }
    // Lets a held read go, has the host quit and checks that it ended well.
    void quit(RemoteHostAdapter& adapter, int ms = 30000)
    {
        peer.write("go\n");
        adapter.sendMessage(plugin::SelectorOnly<plugin::Quit>{});
        ASSERT_TRUE(peer.waitForFinished(ms));
        EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    }

private:
    QProcess& peer;
    QStringList lines;
};

} // namespace amplon::test
