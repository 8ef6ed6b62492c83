#include "LocalWallClock.h"

#include <QThread>

#include <gtest/gtest.h>

#include <time.h>

namespace {

// Runs with the process's zone set to one of the zone files; restores it.
class LocalWallClockTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_old.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }

    void useZone(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
        // A zone set by hand starts with no kept offsets.
        QThread::msleep(1100);
    }

    QByteArray m_old = qgetenv("TZ");
};

QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// A span of wall times a transition makes ambiguous (a gap, or an hour
// that comes twice), from `from` up to `to`, and the offset each is read at.
struct Ambiguous
{
    QDate day;
    QTime from;
    QTime to;
    int offset;
};

// Every 10 minutes over days with a transition and an ordinary day, in
// zones that move by an hour, by half an hour and not at all: the same
// instant as Qt's own conversion, and the same wall time back from a UTC
// instant, the first time and again from what was kept. Pinned by hand: Berlin is UTC+1 in winter and +2 from 02:00 on
// 2027-03-28 (last Sunday of March) to 03:00 on 2027-10-31; Lord Howe is
// UTC+11 until 02:00 on 2027-04-04, when it goes back to 01:30 at
// UTC+10:30, and forward from 02:00 to 02:30 on 2027-10-03; Kolkata is
// UTC+5:30 all year. A wall time in a gap, which Qt takes as invalid, is
// read at the offset before the gap (a clock not yet put forward), and one
// in an hour that comes twice, for which Qt's answer depends on what it
// converted before, is its first pass.
TEST_F(LocalWallClockTest, GivesQtsInstantAroundTransitions)
{
    struct Case {
        const char* zone;
        QList<QDate> days;
        QList<QPair<QDateTime, QDateTime>> pinned;
        QList<Ambiguous> ambiguous;
    };
    const QList<Case> cases {
        { "Europe/Berlin",
          { QDate(2027, 3, 28), QDate(2027, 10, 31), QDate(2027, 7, 1) },
          { { QDateTime(QDate(2027, 3, 28), QTime(1, 30)), utc(2027, 3, 28, 0, 30) },
            { QDateTime(QDate(2027, 3, 28), QTime(3, 30)), utc(2027, 3, 28, 1, 30) },
            { QDateTime(QDate(2027, 7, 1), QTime(12, 0)), utc(2027, 7, 1, 10, 0) } },
          { { QDate(2027, 3, 28), QTime(2, 0), QTime(3, 0), 3600 },
            { QDate(2027, 10, 31), QTime(2, 0), QTime(3, 0), 7200 } } },
        { "Australia/Lord_Howe",
          { QDate(2027, 4, 4), QDate(2027, 10, 3) },
          { { QDateTime(QDate(2027, 4, 4), QTime(0, 30)), utc(2027, 4, 3, 13, 30) },
            { QDateTime(QDate(2027, 4, 4), QTime(3, 0)), utc(2027, 4, 3, 16, 30) } },
          { { QDate(2027, 4, 4), QTime(1, 30), QTime(2, 0), 11 * 3600 },
            { QDate(2027, 10, 3), QTime(2, 0), QTime(2, 30), 10 * 3600 + 1800 } } },
        { "Asia/Kolkata", { QDate(2027, 1, 15) }, { { QDateTime(QDate(2027, 1, 15), QTime(12, 0)), utc(2027, 1, 15, 6, 30) } }, {} },
        { "UTC", { QDate(2027, 3, 28) }, { { QDateTime(QDate(2027, 3, 28), QTime(2, 30)), utc(2027, 3, 28, 2, 30) } }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        useZone(c.zone);
        const auto readAt = [&c](const QDate& day, const QTime& time, int& offset) {
            for (const Ambiguous& span : c.ambiguous) {
                if (day == span.day && time >= span.from && time < span.to) {
                    offset = span.offset;
                    return true;
                }
            }
            return false;
        };
        for (int pass = 0; pass < 2; ++pass) {
            for (const QDate& day : c.days) {
                for (int minutes = 0; minutes < 24 * 60; minutes += 10) {
                    const QTime time(minutes / 60, minutes % 60, 7, 250);
                    const QDateTime local(day, time, Qt::LocalTime);
                    int offset = 0;
                    const QDateTime expected = readAt(day, time, offset)
                                                   ? QDateTime(day, time, Qt::UTC).addSecs(-offset)
                                                   : local.toUTC();
                    const QDateTime got = LocalWallClock::toUtc(day, time);
                    ASSERT_EQ(got, expected) << qPrintable(day.toString(Qt::ISODate)) << " "
                                             << qPrintable(time.toString()) << " pass " << pass;
                    if (got.isValid()) {
                        ASSERT_EQ(got.timeSpec(), Qt::UTC);
                    }
                    // And back from the UTC instant at the same step.
                    const QDateTime instant = QDateTime(day, time, Qt::UTC);
                    const QDateTime wall = instant.toLocalTime();
                    QDate date;
                    QTime clock;
                    LocalWallClock::fromUtc(instant, date, clock);
                    ASSERT_EQ(date, wall.date()) << qPrintable(instant.toString(Qt::ISODate)) << " pass " << pass;
                    ASSERT_EQ(clock, wall.time()) << qPrintable(instant.toString(Qt::ISODate)) << " pass " << pass;
                }
            }
        }
        for (const auto& pin : c.pinned) {
            EXPECT_EQ(LocalWallClock::toUtc(pin.first.date(), pin.first.time()), pin.second)
                << qPrintable(pin.first.toString(Qt::ISODate));
            QDate date;
            QTime time;
            LocalWallClock::fromUtc(pin.second, date, time);
            EXPECT_EQ(date, pin.first.date()) << qPrintable(pin.second.toString(Qt::ISODate));
            EXPECT_EQ(time, pin.first.time()) << qPrintable(pin.second.toString(Qt::ISODate));
        }
        // Asked just after a time on the far side of the transition, Qt
        // answers a repeated hour with its second pass; the reading stays.
        for (const Ambiguous& span : c.ambiguous) {
            (void)QDateTime(span.day.addDays(1), QTime(12, 0), Qt::LocalTime).toUTC();
            const QTime time = span.from.addSecs(15 * 60);
            EXPECT_EQ(LocalWallClock::toUtc(span.day, time), QDateTime(span.day, time, Qt::UTC).addSecs(-span.offset))
                << qPrintable(span.day.toString(Qt::ISODate)) << " " << qPrintable(time.toString());
        }
    }
    EXPECT_FALSE(LocalWallClock::toUtc(QDate(2027, 2, 30), QTime(1, 0)).isValid());
    QDate date(2027, 1, 1);
    QTime time(1, 0);
    LocalWallClock::fromUtc(QDateTime(), date, time);
    EXPECT_FALSE(date.isValid());
    EXPECT_FALSE(time.isValid());
}

// The computer's zone changing is seen within a second: nothing kept
// under the old zone outlives it.
TEST_F(LocalWallClockTest, SeesAChangeOfZoneWithinASecond)
{
    useZone("UTC");
    const QDate day(2027, 1, 15);
    QDate date;
    QTime time;
    EXPECT_EQ(LocalWallClock::toUtc(day, QTime(12, 0)), utc(2027, 1, 15, 12, 0));
    LocalWallClock::fromUtc(utc(2027, 1, 15, 12, 0), date, time);
    EXPECT_EQ(time, QTime(12, 0));
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    QThread::msleep(1100);
    EXPECT_EQ(LocalWallClock::toUtc(day, QTime(12, 0)), utc(2027, 1, 15, 6, 30));
    LocalWallClock::fromUtc(utc(2027, 1, 15, 12, 0), date, time);
    EXPECT_EQ(time, QTime(17, 30));
}

} // namespace
