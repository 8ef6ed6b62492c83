// The system trace store: appended to from any thread, never losing an event.
#include <gtest/gtest.h>

#include "SystemTrace.h"

#include <QJsonObject>
#include <QThread>

namespace {

// Four threads append to the shared trace at once, then one mark is added under a fixed clock, and
// the total and the last entry are checked.
TEST(SystemTrace, EveryThreadsEventsAreKept)
{
    // Events already in the store are counted first, so the check does not need an empty one.
    const int before = SystemTrace::events().size();
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t)
        threads << QThread::create([t] {
            for (int i = 0; i < 100; ++i)
                SystemTrace::add("test", QStringLiteral("t%1-%2").arg(t).arg(i), i, i + 1);
        });
    for (QThread* thread : threads)
        thread->start();
    for (QThread* thread : threads) {
        ASSERT_TRUE(thread->wait(10000));
        delete thread;
    }
    SystemTrace::setClock([] { return qint64(1234); });
    SystemTrace::addNow("startup", "mark");
    const QJsonArray events = SystemTrace::events();
    // Four threads times 100 events plus the mark make 401.
    EXPECT_EQ(events.size(), before + 401);
    EXPECT_EQ(events.last().toObject(), QJsonObject({{"type", "startup"}, {"name", "mark"}, {"begins", 1234}, {"end", 1234}}));
}

} // namespace
