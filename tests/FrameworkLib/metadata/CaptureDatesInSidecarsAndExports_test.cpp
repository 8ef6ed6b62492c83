// The dates of a photograph's Exif, as exiftool reads them back from the
// sidecar the program writes (twice: from the file, then from its own
// sidecar) and from a JPEG exported with the item's metadata. Each XMP date
// is the file's own: its Exif date with the sub-seconds and the offset the
// camera recorded beside it, no zone where it recorded none, and no date the
// file does not have, whatever zone the computer is in (here one two hours
// east of UTC). The same table runs through the real program, in two zones,
// in the window's capture-time test.
#include <gtest/gtest.h>

#include "ExternalTools.h"
#include "ImageMediaItem.h"
#include "JpegImageIO2.h"
#include "MetaDataIO.h"
#include "MediaItemPropertyID.h"
#include "MetadataTestFiles.h"
#include "VirtualMediaItem.h"
#include "VirtualPathsPoolPrivate.h"
#include "XMPLibInitContainer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

using namespace MetadataTestFiles;

namespace {

// The six XMP dates, by exiftool's names, for a date from each Exif date.
const char* const kOriginalKeys[] = {"XMP-exif:DateTimeOriginal", "XMP-photoshop:DateCreated"};
const char* const kDigitizedKeys[] = {"XMP-exif:DateTimeDigitized", "XMP-xmp:CreateDate"};
const char* const kModifiedKeys[] = {"XMP-tiff:DateTime", "XMP-xmp:ModifyDate"};

class CaptureDatesInSidecarsAndExports : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static XMPLibInitContainer xmp;
        const char* zone = std::getenv("TZ");
        savedZone_ = zone ? QByteArray(zone) : QByteArray();
        hadZone_ = zone != nullptr;
        // Summer in Berlin: two hours east of UTC.
        qputenv("TZ", "Europe/Berlin");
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

    void SetUp() override
    {
        VirtualPathsPoolPrivate::reset();
        if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
            GTEST_SKIP() << "convert and exiftool are needed";
    }
    void TearDown() override { VirtualPathsPoolPrivate::reset(); }

    // The item of the file as the catalog reads it: from its sidecar when
    // there is one.
    std::shared_ptr<ImageMediaItem> readItem(const QString& photo) const
    {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(photo));
        item->mediaFile().setHash(QUuid::createUuid());
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1);
        return item;
    }

    // The tags exiftool reads from a sidecar, copied to a name it knows.
    QJsonObject sidecarTags(const MediaItem& item) const
    {
        const QString copy = dir_.filePath("read.xmp");
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(MetaDataIO::SideCarWritePath(item).toString(), copy));
        return exiftoolTags(copy);
    }

    QJsonObject exportedTags(const QString& photo, const QString& name) const
    {
        const QString out = dir_.filePath(name);
        auto exported = readItem(photo);
        EXPECT_TRUE(JpegImageIO2(QString())
                        .writeImageWithItemMetadata(solidImage(60, 40, 10, 20, 30), *exported, {}, out, nullptr)
                        .Succeeded());
        return exiftoolTags(out);
    }

    static void expectDates(const QJsonObject& tags, const char* const (&keys)[2], const char* expected)
    {
        for (const char* key : keys) {
            if (*expected) {
                EXPECT_EQ(tags.value(key).toString().toStdString(), expected) << key;
            } else {
                EXPECT_FALSE(tags.contains(key)) << key << " is " << tags.value(key).toString().toStdString();
            }
        }
    }

    static inline QByteArray savedZone_;
    static inline bool hadZone_ = false;
    QTemporaryDir dir_;
};

TEST_F(CaptureDatesInSidecarsAndExports, EachXmpDateIsTheFilesOwnWithItsOwnOffset)
{
    const QString original = QStringLiteral("-DateTimeOriginal=2024:06:13 18:40:00");
    const QString digitized = QStringLiteral("-CreateDate=2024:06:13 18:40:05");
    const QString modified = QStringLiteral("-ModifyDate=2024:06:14 09:00:00");
    const struct Case {
        const char* name;
        QStringList tags;
        // As exiftool prints them; empty: no such XMP date.
        const char* original;
        const char* digitized;
        const char* modified;
    } cases[] = {
        {"a camera's original date alone", {original}, "2024:06:13 18:40:00", "", ""},
        {"all three dates", {original, digitized, modified}, "2024:06:13 18:40:00", "2024:06:13 18:40:05",
         "2024:06:14 09:00:00"},
        {"the camera's offset",
         {QStringLiteral("-DateTimeOriginal=2024:06:13 10:02:00"), QStringLiteral("-OffsetTimeOriginal=+02:00")},
         "2024:06:13 10:02:00+02:00", "", ""},
        {"offsets and sub-seconds of each date",
         {original, QStringLiteral("-SubSecTimeOriginal=25"), QStringLiteral("-OffsetTimeOriginal=+02:00"), digitized,
          QStringLiteral("-OffsetTimeDigitized=+00:00"), modified, QStringLiteral("-OffsetTime=-03:30")},
         "2024:06:13 18:40:00.25+02:00", "2024:06:13 18:40:05+00:00", "2024:06:14 09:00:00-03:30"},
        {"an offset without its date", {modified, QStringLiteral("-OffsetTimeOriginal=+09:00")}, "", "",
         "2024:06:14 09:00:00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString photo = dir_.filePath(QStringLiteral("photo%1.jpg").arg(++n));
        ASSERT_TRUE(runTool("convert", {"-size", "60x40", "xc:orange", photo}));
        ASSERT_TRUE(ExternalTools::exiftoolWrite(photo, c.tags));

        auto first = readItem(photo);
        ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{first}), nullptr), MetaDataIO::SideCarWritten);
        const QJsonObject fromFile = sidecarTags(*first);
        // The second write starts from the sidecar itself.
        auto again = readItem(photo);
        again->setStarRating(2);
        ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{again}), nullptr), MetaDataIO::SideCarWritten);
        const QJsonObject sidecar = sidecarTags(*again);
        EXPECT_EQ(sidecar.value("XMP-xmp:Rating").toInt(), 2);
        const QJsonObject output = exportedTags(photo, QStringLiteral("export%1.jpg").arg(n));

        for (const auto& [where, tags] :
             {std::pair{"first sidecar", fromFile}, std::pair{"sidecar", sidecar}, std::pair{"export", output}}) {
            SCOPED_TRACE(where);
            expectDates(tags, kOriginalKeys, c.original);
            expectDates(tags, kDigitizedKeys, c.digitized);
            expectDates(tags, kModifiedKeys, c.modified);
        }
        // The export's Exif dates are the file's, none added.
        EXPECT_EQ(output.contains("ExifIFD:CreateDate"), c.tags.contains(digitized));
        EXPECT_EQ(output.contains("IFD0:ModifyDate"), c.tags.contains(modified));
    }
}

// Earlier versions wrote the catalog's capture time into all three XMP
// dates as UTC, and made the dates the file lacks from it. The next write
// of such a sidecar, and an export that takes it, give the file's own.
TEST_F(CaptureDatesInSidecarsAndExports, ASidecarOfAnEarlierVersionGetsTheFilesOwnDatesBack)
{
    const QString photo = dir_.filePath(QStringLiteral("earlier.jpg"));
    ASSERT_TRUE(runTool("convert", {"-size", "60x40", "xc:orange", photo}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(
        photo, {QStringLiteral("-DateTimeOriginal=2024:06:13 10:02:00"), QStringLiteral("-OffsetTimeOriginal=+02:00")}));
    auto item = readItem(photo);
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{item}), nullptr), MetaDataIO::SideCarWritten);
    const QString sidecar = MetaDataIO::SideCarWritePath(*item).toString();
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-XMP-exif:DateTimeOriginal=2024:06:13 10:02:00Z",
                                     "-XMP-exif:DateTimeDigitized=2024:06:13 10:02:00Z",
                                     "-XMP-tiff:DateTime=2024:06:13 10:02:00Z", "-XMP-xmp:CreateDate=2024:06:13 10:02:00",
                                     "-XMP-xmp:ModifyDate=2024:06:13 10:02:00", sidecar}));

    const QJsonObject output = exportedTags(photo, QStringLiteral("earlier-export.jpg"));
    auto again = readItem(photo);
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{again}), nullptr), MetaDataIO::SideCarWritten);
    for (const auto& [where, tags] : {std::pair{"sidecar", sidecarTags(*again)}, std::pair{"export", output}}) {
        SCOPED_TRACE(where);
        expectDates(tags, kOriginalKeys, "2024:06:13 10:02:00+02:00");
        expectDates(tags, kDigitizedKeys, "");
        expectDates(tags, kModifiedKeys, "");
    }
}

// A photograph without any date has no capture time: not the file's own
// times, which tell when it was copied. Its sidecar holds none among the
// program's own values, and no XMP or Exif date is made up, there or in an
// export, nor when the catalog reads the sidecar back.
TEST_F(CaptureDatesInSidecarsAndExports, AFileWithoutDatesGetsNone)
{
    const QString photo = dir_.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(runTool("convert", {"-size", "60x40", "xc:orange", photo}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(photo, {QStringLiteral("-Make=Canon")}));
    auto item = readItem(photo);
    EXPECT_FALSE(item->metadata().captureTime.isValid()) << item->metadata().captureTime.toString(Qt::ISODate).toStdString();
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{item}), nullptr), MetaDataIO::SideCarWritten);
    const QJsonObject sidecar = sidecarTags(*item);
    EXPECT_FALSE(sidecar.contains("XMP-brackenfoldlumivane:Capture_time"))
        << sidecar.value("XMP-brackenfoldlumivane:Capture_time").toString().toStdString();
    EXPECT_FALSE(readItem(photo)->metadata().captureTime.isValid());
    const QJsonObject output = exportedTags(photo, QStringLiteral("plain-export.jpg"));
    for (const auto& [where, tags] : {std::pair{"sidecar", sidecar}, std::pair{"export", output}}) {
        SCOPED_TRACE(where);
        for (const auto* keys : {&kOriginalKeys, &kDigitizedKeys, &kModifiedKeys})
            expectDates(tags, *keys, "");
    }
    for (const char* key : {"ExifIFD:DateTimeOriginal", "ExifIFD:CreateDate", "IFD0:ModifyDate"})
        EXPECT_FALSE(output.contains(key)) << key;
}

// The catalog keeps the camera clock's offset beside the capture's instant:
// read from the file, written into the program's own capture time of the
// sidecar with the offset, and read back from there. A clock without an
// offset is read in this computer's zone, none is kept, and the sidecar
// holds its wall time without a zone, as the grid shows it. Among them,
// clocks whose wall time does not exist here (Berlin's gap, 02:00 to 03:00
// on 2024-03-31) or comes twice (02:00 to 03:00 on 2024-10-27, first at
// +02:00): one with its offset is that offset's wall time, wherever it
// falls here; one without is read at the offset before the gap (a clock not
// yet put forward, shown and written as the hour after) and in the first
// pass of the repeated hour.
TEST_F(CaptureDatesInSidecarsAndExports, TheCaptureKeepsTheCamerasOffsetThroughItsSidecar)
{
    const auto utc = [](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute, 0), Qt::UTC);
    };
    const struct {
        const char* name;
        const char* clock;
        const char* offset; // empty: none recorded
        QDateTime instant;
        const char* sidecarCapture; // the program's own capture time, as exiftool prints it
    } cases[] = {
        {"an offset west", "2024:06:13 10:02:00", "-03:30", utc(6, 13, 13, 32), "2024:06:13 10:02:00-03:30"},
        {"an offset, the clock in this computer's gap", "2024:03:31 02:30:00", "+09:00", utc(3, 30, 17, 30),
         "2024:03:31 02:30:00+09:00"},
        {"an offset, the clock in this computer's repeated hour", "2024:10:27 02:30:00", "+01:00", utc(10, 27, 1, 30),
         "2024:10:27 02:30:00+01:00"},
        {"no offset", "2024:06:13 10:02:00", "", utc(6, 13, 8, 2), "2024:06:13 10:02:00"},
        {"no offset, in this computer's gap", "2024:03:31 02:30:00", "", utc(3, 31, 1, 30), "2024:03:31 03:30:00"},
        {"no offset, in this computer's repeated hour", "2024:10:27 02:30:00", "", utc(10, 27, 0, 30),
         "2024:10:27 02:30:00"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString photo = dir_.filePath(QStringLiteral("clock%1.jpg").arg(++n));
        ASSERT_TRUE(runTool("convert", {"-size", "60x40", "xc:orange", photo}));
        QStringList tags{QStringLiteral("-DateTimeOriginal=%1").arg(QLatin1String(c.clock))};
        if (*c.offset)
            tags << QStringLiteral("-OffsetTimeOriginal=%1").arg(QLatin1String(c.offset));
        ASSERT_TRUE(ExternalTools::exiftoolWrite(photo, tags));
        const int seconds = *c.offset ? (c.offset[0] == '-' ? -1 : 1) *
                                            (QByteArray(c.offset + 1, 2).toInt() * 3600 +
                                             QByteArray(c.offset + 4, 2).toInt() * 60)
                                      : 0;
        const auto expectCapture = [&](const ImageMediaItem& item) {
            EXPECT_EQ(item.metadata().captureTime, c.instant)
                << item.metadata().captureTime.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(item.metadata().hasCaptureOffset, *c.offset != 0);
            EXPECT_EQ(item.metadata().captureOffset, seconds);
            EXPECT_EQ(item.property(MPR_CaptureOffset), *c.offset ? QVariant(seconds) : QVariant());
        };
        auto item = readItem(photo);
        expectCapture(*item);
        ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{item}), nullptr), MetaDataIO::SideCarWritten);
        EXPECT_EQ(sidecarTags(*item).value("XMP-brackenfoldlumivane:Capture_time").toString().toStdString(),
                  c.sidecarCapture);
        // Read again from the sidecar.
        expectCapture(*readItem(photo));
    }
}

// An earlier version wrote only the offset of a clock in this computer's
// gap as the program's own capture time: the sidecar's read keeps the
// capture the file's dates give.
TEST_F(CaptureDatesInSidecarsAndExports, ASidecarsCaptureTimeWithoutATimeLeavesTheFilesOwn)
{
    const QString photo = dir_.filePath(QStringLiteral("offset-only.jpg"));
    ASSERT_TRUE(runTool("convert", {"-size", "60x40", "xc:orange", photo}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(
        photo, {QStringLiteral("-DateTimeOriginal=2024:03:31 02:30:00"), QStringLiteral("-OffsetTimeOriginal=+09:00")}));
    auto item = readItem(photo);
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{item}), nullptr), MetaDataIO::SideCarWritten);
    QFile sidecar(MetaDataIO::SideCarWritePath(*item).toString());
    ASSERT_TRUE(sidecar.open(QIODevice::ReadWrite));
    QByteArray text = sidecar.readAll();
    const QByteArray written = "capture_time=\"2024-03-31T02:30:00+09:00\"";
    ASSERT_TRUE(text.contains(written)) << text.toStdString();
    text.replace(written, "capture_time=\"+09:00\"");
    ASSERT_TRUE(sidecar.resize(0));
    ASSERT_EQ(sidecar.write(text), text.size());
    sidecar.close();
    ASSERT_EQ(sidecarTags(*item).value("XMP-brackenfoldlumivane:Capture_time").toString(), "+09:00");
    auto again = readItem(photo);
    EXPECT_EQ(again->metadata().captureTime, QDateTime(QDate(2024, 3, 30), QTime(17, 30, 0), Qt::UTC));
    EXPECT_TRUE(again->metadata().hasCaptureOffset);
    EXPECT_EQ(again->metadata().captureOffset, 9 * 3600);
}

// A sidecar of another program ("photo.jpg.xmp") is read with the file's
// Exif: the camera's date and offset from the file where the sidecar has no
// date, and the sidecar's own date with its zone where it has one.
TEST_F(CaptureDatesInSidecarsAndExports, AnotherProgramsSidecarKeepsTheCapturesOffset)
{
    const struct {
        const char* name;
        QStringList fileTags;
        const char* sidecarDate; // exif:DateTimeOriginal of the sidecar; none when empty
        QDateTime instant;
        int offset;
    } cases[] = {
        {"a sidecar without dates",
         {QStringLiteral("-DateTimeOriginal=2024:06:13 10:02:00"), QStringLiteral("-OffsetTimeOriginal=+02:00")}, "",
         QDateTime(QDate(2024, 6, 13), QTime(8, 2, 0), Qt::UTC), 7200},
        {"a sidecar's date with its zone", {QStringLiteral("-DateTimeOriginal=2024:06:13 10:02:00")},
         "2024-06-13T10:02:00-05:00", QDateTime(QDate(2024, 6, 13), QTime(15, 2, 0), Qt::UTC), -5 * 3600},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString photo = dir_.filePath(QStringLiteral("other%1.jpg").arg(++n));
        ASSERT_TRUE(runTool("convert", {"-size", "60x40", "xc:orange", photo}));
        ASSERT_TRUE(ExternalTools::exiftoolWrite(photo, c.fileTags));
        const QString sidecar = photo + QStringLiteral(".xmp");
        QStringList sidecarTags{QStringLiteral("-XMP-dc:Title=From another program")};
        if (*c.sidecarDate)
            sidecarTags << QStringLiteral("-XMP-exif:DateTimeOriginal=%1").arg(QLatin1String(c.sidecarDate));
        ASSERT_TRUE(runTool("exiftool", QStringList{"-q", "-o", sidecar} + sidecarTags));
        ASSERT_TRUE(QFileInfo::exists(sidecar));
        auto item = readItem(photo);
        EXPECT_EQ(item->metadata().title, QStringLiteral("From another program"));
        EXPECT_EQ(item->metadata().captureTime, c.instant);
        EXPECT_TRUE(item->metadata().hasCaptureOffset);
        EXPECT_EQ(item->metadata().captureOffset, c.offset);
    }
}

} // namespace
