/*
 * Feeds keyword changes into a queue bound to a flow and checks how they are grouped and when they
 * reach it. Additions are gathered into batches of at most a hundred, which the event loop applies
 * one per turn, or processBatch() applies directly. batchApplied reports the units of each turn.
 */
#include "KeywordChangeQueue.h"
#include "KeywordFlowWidget.h"
#include "KeywordTestPaths.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(KeywordChangeQueue, ABurstArrivesInTurnsOfAHundredFiftyMillisecondsApart)
{
    KeywordFlowWidget flow;
    KeywordChangeQueue queue(&flow);
    for (int i = 0; i < 250; ++i)
        queue.keywordAdded(kw({ QStringLiteral("k%1").arg(i) }));
    ASSERT_EQ(queue.pending().size(), 3);
    EXPECT_EQ(queue.pending().at(0).keywords.size(), 100);
    EXPECT_EQ(queue.pending().at(2).keywords.size(), 50);
    QList<int> turns;
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&queue, &KeywordChangeQueue::batchApplied, [&](int units) {
        turns << units;
        times << clock.elapsed();
    });
    QTRY_COMPARE(turns.size(), 3);
    EXPECT_EQ(turns, (QList<int>{ 100, 100, 50 }));
    // The first batch does not wait out a full interval. The gaps below allow 45 ms for a nominal
    // 50, since timers may fire slightly early.
    EXPECT_LT(times.at(0), 40);
    EXPECT_GE(times.at(1) - times.at(0), 45);
    EXPECT_GE(times.at(2) - times.at(1), 45);
    EXPECT_EQ(flow.keywords().size(), 250);
}

TEST(KeywordChangeQueue, ChangesKeepTheirOrderAndMovesCountOneEach)
{
    KeywordFlowWidget flow;
    KeywordChangeQueue queue(&flow);
    queue.keywordAdded(kw({ "Rome" }));
    queue.keywordRemoved(kw({ "Rome" }));
    queue.keywordAdded(kw({ "Rome" }));
    // Adding, removing and adding again must not cancel out or merge.
    EXPECT_EQ(queue.pending().size(), 3);
    queue.processBatch();
    EXPECT_EQ(flow.keywords(), QSet<VirtualPath>{ kw({ "Rome" }) });
    for (int i = 0; i < 150; ++i)
        queue.keywordMoved(kw({ QStringLiteral("a%1").arg(i) }), kw({ QStringLiteral("b%1").arg(i) }));
    QSignalSpy turns(&queue, &KeywordChangeQueue::batchApplied);
    queue.processBatch();
    // The flow holds none of these keywords; units are counted from the queued moves, 100 now and
    // 50 left.
    EXPECT_EQ(turns.first().first().toInt(), 100);
    EXPECT_EQ(queue.pending().size(), 50);
    queue.clear();
    EXPECT_TRUE(queue.pending().isEmpty());
}
