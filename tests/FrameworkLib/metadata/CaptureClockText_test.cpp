// Capture times as the program writes them: on the camera's clock, with the
// offset it recorded, or without a zone where it recorded none; never "Z".
// Here in a zone two hours east of UTC in summer, one in winter.
#include <gtest/gtest.h>

#include "CaptureClockText.h"
#include "MetadataLookup.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdlib>
#include <ctime>

namespace {

// Runs the whole suite in one known zone, because a text without an offset depends on the
// computer's zone. TZ belongs to the process, so the suite's teardown puts back what its setup
// found.
class CaptureClockTextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const char* zone = std::getenv("TZ");
        // A TZ that is unset and one that is empty both give an empty savedZone_; this flag tells
        // teardown whether to set or to unset it.
        hadZone_ = zone != nullptr;
        savedZone_ = zone ? QByteArray(zone) : QByteArray();
        qputenv("TZ", "Europe/Berlin");
        // Changing the environment alone is not enough: tzset() makes the C library take up the
        // new TZ.
        tzset();
    }
    static void TearDownTestSuite()
    {
        if (hadZone_)
            qputenv("TZ", savedZone_);
        else
            qunsetenv("TZ");
        tzset();
    }

    static inline QByteArray savedZone_;
    static inline bool hadZone_ = false;
};

QDateTime utc(int month, int day, int hour, int minute, int ms = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, 0, ms), Qt::UTC);
}

TEST_F(CaptureClockTextTest, TheCamerasClockWithItsOffsetOrWithoutAZone)
{
    // An invalid QVariant means that no offset was recorded, which differs from an offset of 0:
    // that one is written as "+00:00". With -5 * 3600, 02:30 UTC on 1 January becomes 21:30 the
    // evening before, so day, month and year all change.
    const struct {
        const char* name;
        QDateTime instant;
        QVariant offset;
        const char* text;
        const char* exif;
    } cases[] = {
        {"an offset east", utc(6, 13, 8, 2), 2 * 3600, "2024-06-13T10:02:00+02:00", "2024:06:13 10:02:00"},
        {"an offset of zero", utc(6, 13, 8, 2), 0, "2024-06-13T08:02:00+00:00", "2024:06:13 08:02:00"},
        {"an offset west, another day", utc(1, 1, 2, 30), -5 * 3600, "2023-12-31T21:30:00-05:00", "2023:12:31 21:30:00"},
        {"no offset, summer here", utc(6, 13, 8, 2), QVariant(), "2024-06-13T10:02:00", "2024:06:13 10:02:00"},
        {"no offset, winter here", utc(12, 24, 18, 30), QVariant(), "2024-12-24T19:30:00", "2024:12:24 19:30:00"},
        {"no offset, the first pass of the repeated hour", utc(10, 27, 0, 30), QVariant(), "2024-10-27T02:30:00",
         "2024:10:27 02:30:00"},
        {"milliseconds", utc(6, 13, 8, 2, 250), QVariant(), "2024-06-13T10:02:00.250", "2024:06:13 10:02:00"},
        {"no time", QDateTime(), QVariant(), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = CaptureClockText::of(c.instant, c.offset);
        EXPECT_EQ(text.toStdString(), c.text);
        EXPECT_FALSE(text.endsWith(QLatin1Char('Z')));
        EXPECT_EQ(CaptureClockText::exifForm(c.instant, c.offset).toStdString(), c.exif);
        // Read here, the text is the same instant.
        if (c.instant.isValid()) {
            // QDateTime compares instants, whatever zone each side is in. In the repeated hour
            // 02:30 stands for both 00:30 and 01:30 UTC, and the reader takes the first.
            EXPECT_EQ(parseMetadataDate(text), c.instant) << parseMetadataDate(text).toString(Qt::ISODateWithMs).toStdString();
        }
    }
}

} // namespace
