// The dates of a photograph, as exiftool reads them back from the sidecar
// the program writes (twice: from the file, then from its own sidecar) and
// from a JPEG exported with the item's metadata. The three XMP dates are the
// catalog's capture time, in UTC, whatever zone the computer is in (here one
// two hours from UTC) and whatever Exif dates the file holds.
#include <gtest/gtest.h>

#include "ExternalTools.h"
#include "ImageMediaItem.h"
#include "JpegImageIO2.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "VirtualMediaItem.h"
#include "VirtualPathsPoolPrivate.h"
#include "XMPLibInitContainer.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

using namespace MetadataTestFiles;

namespace {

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

    static inline QByteArray savedZone_;
    static inline bool hadZone_ = false;
    QTemporaryDir dir_;
};

TEST_F(CaptureDatesInSidecarsAndExports, TheXmpDatesAreTheCatalogsCaptureTimeInUtc)
{
    const QString original = QStringLiteral("-DateTimeOriginal=2024:06:13 18:40:00");
    const QString digitized = QStringLiteral("-CreateDate=2024:06:13 18:40:05");
    const QString modified = QStringLiteral("-ModifyDate=2024:06:14 09:00:00");
    const struct Case {
        const char* name;
        QStringList tags;
        // The capture the catalog reads (Berlin's summer time is UTC+2).
        const char* capture;
        // The file's Exif modification date, as the sidecar's conversion of
        // it gives it (exiftool's XMP-xmp:ModifyDate); where the file has
        // none, the capture's wall clock, which the sidecar adds.
        const char* modifyDate;
    } cases[] = {
        {"a camera's original date alone", {original}, "2024:06:13 16:40:00Z", "2024:06:13 18:40:00"},
        {"all three dates", {original, digitized, modified}, "2024:06:13 16:40:00Z", "2024:06:14 09:00:00"},
        {"a scanner's modification date alone", {modified}, "2024:06:14 07:00:00Z", "2024:06:14 09:00:00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString photo = dir_.filePath(QStringLiteral("photo%1.jpg").arg(++n));
        ASSERT_TRUE(runTool("convert", {"-size", "60x40", "xc:orange", photo}));
        ASSERT_TRUE(ExternalTools::exiftoolWrite(photo, c.tags));

        auto first = readItem(photo);
        ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{first}), nullptr), MetaDataIO::SideCarWritten);
        // The second write starts from the sidecar itself.
        auto again = readItem(photo);
        again->setStarRating(2);
        ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{again}), nullptr), MetaDataIO::SideCarWritten);
        const QJsonObject sidecar = sidecarTags(*again);
        EXPECT_EQ(sidecar.value("XMP-xmp:Rating").toInt(), 2);

        const QString out = dir_.filePath(QStringLiteral("export%1.jpg").arg(n));
        auto exported = readItem(photo);
        ASSERT_TRUE(JpegImageIO2(QString())
                        .writeImageWithItemMetadata(solidImage(60, 40, 10, 20, 30), *exported, {}, out, nullptr)
                        .Succeeded());
        const QJsonObject output = exiftoolTags(out);

        for (const auto& [where, tags] : {std::pair{"sidecar", sidecar}, std::pair{"export", output}}) {
            SCOPED_TRACE(where);
            for (const char* key : {"XMP-exif:DateTimeOriginal", "XMP-exif:DateTimeDigitized", "XMP-tiff:DateTime"})
                EXPECT_EQ(tags.value(key).toString().toStdString(), c.capture) << key;
        }
        EXPECT_EQ(sidecar.value("XMP-xmp:ModifyDate").toString().toStdString(), c.modifyDate);
    }
}

// Without any date in the file the capture is the file's own moment; the
// Exif dates the sidecar adds for it are its wall clock, as Exif writes
// dates.
TEST_F(CaptureDatesInSidecarsAndExports, AFileWithoutDatesGivesTheCaptureMomentInUtc)
{
    const QString photo = dir_.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(runTool("convert", {"-size", "60x40", "xc:orange", photo}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(photo, {QStringLiteral("-Make=Canon")}));
    auto item = readItem(photo);
    const QDateTime capture = item->metadata().captureTime;
    ASSERT_TRUE(capture.isValid());
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{item}), nullptr), MetaDataIO::SideCarWritten);
    const QJsonObject sidecar = sidecarTags(*item);
    EXPECT_EQ(sidecar.value("XMP-exif:DateTimeOriginal").toString().toStdString(),
              (capture.toUTC().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) + "Z").toStdString());
    EXPECT_EQ(sidecar.value("XMP-xmp:ModifyDate").toString().toStdString(),
              capture.toLocalTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString());
}

} // namespace
