#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

#include "BFImageBuffer.h"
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

    // Reads the current image into pixels on a worker, as a render does;
    // the host holds the read at its first block while the GUI switches to
    // image to. The read's result, or 1 when it did not end in time.
    int readOnAWorkerAcrossASwitch(BFImageBuffer& pixels, int to)
    {
        int const current = adapter->currentImageID();
        tell("hold");
        std::atomic<int> read{1};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            read = adapter->readInputPixels(pixels);
            done = true;
        });
        bool const held = waitUntilSaid(QStringLiteral("holding %1").arg(current));
        bool const switched = adapter->setCurrentImage(to, false);
        tell("go");
        bool const ended = QTest::qWaitFor([&] { return done.load(); }, waitMs);
        worker.join();
        return held && switched && ended ? read.load() : 1;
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
