// Dates as metadata store them.
#include <gtest/gtest.h>

#include "MetadataLookup.h"

namespace {

TEST(ParseMetadataDate, IsoAndExifFormsWithAndWithoutOffset)
{
    const QDateTime utc(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024-05-06T07:08:09Z")), utc);
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024-05-06T09:08:09+02:00")), utc);
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024:05:06 02:38:09-0430")), utc);
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024-05-06T07:08:09.250Z")), utc.addMSecs(250));
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024-05-06T07:08Z")), utc.addSecs(-9));
    // Without an offset the time is local.
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024:05:06 07:08:09")),
              QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::LocalTime).toUTC());
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024:05:06 07:08:09")).timeSpec(), Qt::UTC);
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024/05/06")), QDateTime(QDate(2024, 5, 6), QTime(0, 0), Qt::LocalTime).toUTC());
}

TEST(ParseMetadataDate, RefusesWhatDoesNotFit)
{
    for (const char* text : {"", "0000:00:00 00:00:00", "2024-02-30T00:00:00Z", "2024-05-06T25:00:00Z",
                             "2024-05-06T07:61:00Z", "2024-05-06T07:08:09+99:00", "yesterday", "2024-05",
                             "2024-05-06T07:08:09Z trailing", "12024-05-06"})
        EXPECT_FALSE(parseMetadataDate(QString::fromLatin1(text)).isValid()) << text;
}

} // namespace
