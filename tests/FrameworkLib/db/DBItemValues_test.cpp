#include "DBItemValues.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A timestamp column holds the time in UTC, in the ISO 8601 text with
// milliseconds that SQLite's Qt driver makes of a QDateTime.
TEST(DBItemValues, TimestampsAreTheDriversUtcText)
{
    const QTimeZone plusTwo(2 * 3600);
    const QTimeZone minusNineAndAHalf(-(9 * 3600 + 1800));
    const struct
    {
        const char* what;
        QDateTime time;
        QString text;
    } cases[] = {
        { "UTC", QDateTime({ 2026, 5, 1 }, { 10, 0 }, Qt::UTC), QStringLiteral("2026-05-01T10:00:00.000Z") },
        { "milliseconds", QDateTime({ 2027, 12, 31 }, { 23, 59, 59, 7 }, Qt::UTC),
          QStringLiteral("2027-12-31T23:59:59.007Z") },
        { "two hours east", QDateTime({ 2026, 1, 1 }, { 1, 30, 5, 250 }, plusTwo),
          QStringLiteral("2025-12-31T23:30:05.250Z") },
        { "nine and a half hours west", QDateTime({ 2024, 2, 28 }, { 20, 0, 0, 999 }, minusNineAndAHalf),
          QStringLiteral("2024-02-29T05:30:00.999Z") },
        { "a three-digit year", QDateTime({ 999, 3, 4 }, { 5, 6, 7, 80 }, Qt::UTC),
          QStringLiteral("0999-03-04T05:06:07.080Z") },
        { "a five-digit year", QDateTime({ 10000, 1, 1 }, { 0, 0 }, Qt::UTC), QString() },
    };
    for (const auto& c : cases) {
        const QVariant value = DBItemValues::utc(c.time);
        EXPECT_EQ(value.userType(), QMetaType::QString) << c.what;
        EXPECT_EQ(value.toString(), c.text) << c.what;
        EXPECT_EQ(value.toString(), c.time.toUTC().toString(Qt::ISODateWithMs)) << c.what;
    }
    // No time: a null date-time, which the driver binds as NULL.
    const QVariant none = DBItemValues::utc(QDateTime());
    EXPECT_EQ(none.userType(), QMetaType::QDateTime);
    EXPECT_TRUE(none.isNull());
}

} // namespace
