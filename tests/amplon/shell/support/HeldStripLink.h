#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <memory>

#include "GeneralFilter.h"
#include "RemoteHostAdapter.h"
#include "ScriptedHost.h"
#include "ScriptedHostTalk.h"
#include "ScriptedLaunch.h"

namespace amplon::test {

// A plug-in launch without the window: the scripted host in mode
// "heldstrip" (or another of its three images) has shown its image 3, whose
// pixels came on the pool. The fetches ahead that end are listed in fetched
// (id, or -id for pixels not handed over). waitMs bounds each wait.
class HeldStripLink : public ::testing::Test
{
protected:
    explicit HeldStripLink(int waitMs = 60000, char const* mode = "heldstrip") : waitMs(waitMs), mode(mode) {}

    void SetUp() override
    {
        QString const channel = StartScriptedHost(peer, QString::fromLatin1(mode));
        ASSERT_FALSE(channel.isEmpty());
        ASSERT_TRUE(ServeScriptedHost(peer, channel, adapter, general));
        ASSERT_EQ(adapter->currentImageID(), 3);
        QObject::connect(adapter.get(), &RemoteHostAdapter::imageFetched,
                         [this](int id, bool handedOver) { fetched.append(handedOver ? id : -id); });
    }
    void TearDown() override
    {
        if (adapter)
            talk.quit(*adapter, waitMs);
    }

    void tell(char const* line) { talk.tell(line); }
    QStringList const& said() { return talk.said(); }
    ::testing::AssertionResult waitUntilSaid(QString const& line) { return talk.waitUntilSaid(line, 1, waitMs); }
    ::testing::AssertionResult waitUntilFetched(int id)
    {
        if (QTest::qWaitFor([&] { return fetched.contains(id) || fetched.contains(-id); }, waitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no fetch of image " << id << " ended; the host said "
                                             << said().join(QLatin1Char(' ')).toStdString();
    }

    int const waitMs;
    char const* const mode;
    QProcess peer;
    std::unique_ptr<RemoteHostAdapter> adapter;
    std::unique_ptr<GeneralFilter> general;
    QList<int> fetched;
    ScriptedHostTalk talk{peer};
};

} // namespace amplon::test
