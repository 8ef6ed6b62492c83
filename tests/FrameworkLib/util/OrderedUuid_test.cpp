#include "OrderedUuid.h"

#include <QDateTime>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The Unix time in milliseconds in the first 48 bits (RFC 9562, version 7).
qint64 msecsOf(const QUuid& id)
{
    return (qint64(id.data1) << 16) | id.data2;
}

// The version (bits 48-51) and the two variant bits of RFC 9562's layout.
TEST(OrderedUuid, CarriesTheTimeItWasMadeAtWithVersionSevenAndTheRfcVariant)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QUuid id = OrderedUuid::create();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(id.data3 >> 12, 7);
    EXPECT_EQ(id.data4[0] & 0xc0, 0x80);
    EXPECT_EQ(id.variant(), QUuid::DCE);
    EXPECT_GE(msecsOf(id), before);
    EXPECT_LE(msecsOf(id), after);
    // The text form: "{tttttttt-tttt-7ccc-...}", the time in hexadecimal first.
    EXPECT_EQ(id.toString().mid(1, 8) + id.toString().mid(10, 4),
              QStringLiteral("%1").arg(msecsOf(id), 12, 16, QLatin1Char('0')));
}

// Each next one sorts after the last, as an id and as the text the catalog
// keys its rows by: within one millisecond (more than its 4,096 counts),
// and when the clock steps back.
TEST(OrderedUuid, EachSortsAfterTheLastWhateverTheClockSays)
{
    struct Case
    {
        const char* what;
        std::vector<qint64> times;
    };
    const qint64 t = 1767225600000; // 2026-01-01T00:00:00Z
    std::vector<qint64> sameMillisecond(5000, t);
    const std::vector<Case> cases {
        { "the clock goes on", { t, t + 1, t + 2, t + 1000 } },
        { "one millisecond, past its counts", sameMillisecond },
        { "the clock steps back", { t, t + 5, t - 60000, t - 1, t } },
    };
    for (const Case& c : cases) {
        OrderedUuid sequence;
        QUuid last;
        for (size_t i = 0; i < c.times.size(); ++i) {
            const QUuid id = sequence.next(c.times[i]);
            if (i > 0) {
                EXPECT_LT(last, id) << c.what << " at " << i;
                EXPECT_LT(last.toString(), id.toString()) << c.what << " at " << i;
            }
            EXPECT_GE(msecsOf(id), c.times[i]) << c.what << " at " << i;
            last = id;
        }
    }
    // A full millisecond runs on into the next: 5,000 at one time span two.
    OrderedUuid sequence;
    QUuid id;
    for (int i = 0; i < 5000; ++i)
        id = sequence.next(t);
    EXPECT_EQ(msecsOf(id), t + 1);
}

TEST(OrderedUuid, ThreadsMakingThemAtOnceNeverMakeTheSameOne)
{
    const int perThread = 5000;
    std::vector<std::vector<QUuid>> made(4);
    std::vector<QThread*> threads;
    for (auto& ids : made) {
        threads.push_back(QThread::create([&ids, perThread] {
            for (int i = 0; i < perThread; ++i)
                ids.push_back(OrderedUuid::create());
        }));
        threads.back()->start();
    }
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    QSet<QUuid> all;
    for (const auto& ids : made) {
        for (size_t i = 1; i < ids.size(); ++i)
            EXPECT_LT(ids[i - 1], ids[i]);
        for (const QUuid& id : ids)
            all.insert(id);
    }
    EXPECT_EQ(all.size(), 4 * perThread);
}

} // namespace
