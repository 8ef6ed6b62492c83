#include "LocalDates.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <ctime>
#include <random>

namespace {

// Sets TZ for one test and puts it back after.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_before;
};

} // namespace

// Zones with daylight time, changes at midnight, half-hour shifts, a day
// left out and none at all; times from 1900 to 2100 in every kind of spec.
TEST(LocalDates, DatesAreThoseOfQDateTimeInEveryZone)
{
    const qint64 from = QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (const char* zone : { "Europe/Berlin", "America/Havana", "Australia/Lord_Howe", "Pacific/Apia",
                              "Asia/Kolkata", "America/Santiago", "UTC" }) {
        const ZoneScope scope(zone);
        const LocalDates dates;
        std::mt19937_64 random(42);
        std::uniform_int_distribution<qint64> pick(from, to);
        for (int i = 0; i < 20000; ++i) {
            const qint64 msecs = pick(random);
            const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
            ASSERT_EQ(dates.dateOf(utc), utc.toLocalTime().date()) << zone << " " << utc.toString(Qt::ISODate).toStdString();
            const QDateTime offset = utc.toOffsetFromUtc(-9000);
            ASSERT_EQ(dates.dateOf(offset), offset.toLocalTime().date()) << zone << " " << msecs;
        }
        // Every hour around the new years and summer changes of 2021.
        for (qint64 hour = 0; hour < 24 * 366; ++hour) {
            const QDateTime utc = QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC).addSecs(hour * 3600 - 1);
            ASSERT_EQ(dates.dateOf(utc), utc.toLocalTime().date()) << zone << " " << hour;
        }
        const QDateTime local(QDate(2021, 3, 28), QTime(23, 59, 59), Qt::LocalTime);
        EXPECT_EQ(dates.dateOf(local), QDate(2021, 3, 28)) << zone;
    }
    EXPECT_TRUE(LocalDates().dateOf(QDateTime()).isNull());
}

// The zone is the one in force when the dates were made.
TEST(LocalDates, AZoneChangeCountsFromTheNextBatch)
{
    const QDateTime evening(QDate(2022, 6, 1), QTime(22, 30), Qt::UTC);
    const ZoneScope scope("UTC");
    const LocalDates before;
    EXPECT_EQ(before.dateOf(evening), QDate(2022, 6, 1));
    qputenv("TZ", "Asia/Tokyo");
    EXPECT_EQ(before.dateOf(evening), QDate(2022, 6, 1));
    EXPECT_EQ(LocalDates().dateOf(evening), QDate(2022, 6, 2));
}
