// Putting sidecars on disk: what they hold, read back by exiftool, and what
// is left on disk when a write cannot finish.
#include <gtest/gtest.h>

#include "BFXmpPathInfo.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "PlantedLinks.h"
#include "XMPLibInitContainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <string>

#include <sys/stat.h>

using namespace MetadataTestFiles;

namespace {

class MetaDataIOSidecarTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // A JPEG's metadata to write from.
    static MetaDataIO::ImagePtr source()
    {
        static const QByteArray jpeg = jpegOf(16, 8, 10, 20, 30);
        return OpenExivFromMemory(reinterpret_cast<const unsigned char*>(jpeg.constData()), jpeg.size());
    }

    static bool write(const MetaDataIO::ImagePtr& image, const QString& sidecar)
    {
        return MetaDataIO::CreateSideCarFromMetadata(image, QFileInfo(sidecar), nullptr);
    }

    static QJsonObject exiftool(const QString& file) { return exiftoolTags(file); }

    QStringList leftovers() const
    {
        return QDir(dir_.path()).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.old")}, QDir::Files);
    }

    QTemporaryDir dir_;
};

TEST_F(MetaDataIOSidecarTest, OtherProgramsReadTheMetadataAsXmp)
{
    MetaDataIO::ImagePtr image = source();
    ASSERT_TRUE(image);
    image->exifData()["Exif.Image.Artist"] = "Ana";
    image->exifData()["Exif.Photo.DateTimeOriginal"] = "2021:09:01 10:11:12";
    Exiv2::StringValue keyword("Cats");
    image->iptcData().add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &keyword);
    image->xmpData()["Xmp.brackenfoldlumivane.bf_version"] = "20210901";
    image->xmpData()["Xmp.xmp.Rating"] = "3";
    image->xmpData()["Xmp.dc.source"] = "written by another program";
    image->xmpData()["Xmp.MicrosoftPhoto.Rating"] = "60";

    const QString sidecar = path("IMG_1.xmp");
    ASSERT_TRUE(write(image, sidecar));
    const QJsonObject tags = exiftool(sidecar);
    EXPECT_EQ(tags.value("XMP-dc:Creator").toString(), "Ana");
    EXPECT_EQ(tags.value("XMP-dc:Subject").toString(), "Cats");
    // Exiv2 carries the Exif capture time as the XMP creation date.
    EXPECT_EQ(tags.value("XMP-photoshop:DateCreated").toString(), "2021:09:01 10:11:12");
    EXPECT_EQ(tags.value("XMP-xmp:Rating").toInt(), 3);
    EXPECT_EQ(tags.value("XMP-dc:Source").toString(), "written by another program");
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:Bf_version").toVariant().toString(), "20210901");
    // Declared as Microsoft and ExifTool write it: nothing for exiftool to fix.
    EXPECT_EQ(tags.value("XMP-microsoft:RatingPercent").toInt(), 60);
    EXPECT_FALSE(tags.contains("ExifTool:Warning")) << tags.value("ExifTool:Warning").toString().toStdString();
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(MetaDataIOSidecarTest, OnlyIsoSpeedsBeyondExifBecomeJumboIso)
{
    const struct {
        int ratings;
        int isoSpeed; // 0: none
        const char* jumbo; // null: no jumboISO
    } cases[] = {{65535, 102400, "102400"}, {65535, 0, nullptr}, {3200, 0, nullptr}};
    for (const auto& c : cases) {
        MetaDataIO::ImagePtr image = source();
        image->exifData()["Exif.Photo.ISOSpeedRatings"] = uint16_t(c.ratings);
        if (c.isoSpeed) {
            image->exifData()["Exif.Photo.SensitivityType"] = uint16_t(3);
            image->exifData()["Exif.Photo.ISOSpeed"] = uint32_t(c.isoSpeed);
        }
        const QString sidecar = path(QStringLiteral("iso%1.xmp").arg(c.isoSpeed));
        ASSERT_TRUE(write(image, sidecar));
        MetaDataIO::ImagePtr read = MetaDataIO::OpenExiv(sidecar);
        ASSERT_TRUE(read);
        std::string jumbo;
        for (const Exiv2::Xmpdatum& datum : read->xmpData()) {
            if (datum.key() == "Xmp.brackenfoldlumivane.jumboISO")
                jumbo = datum.toString();
        }
        EXPECT_EQ(jumbo, c.jumbo ? c.jumbo : "") << c.ratings << " " << c.isoSpeed;
    }
}

TEST_F(MetaDataIOSidecarTest, ReplacesTheSidecarAndClearsLeftoversOfInterruptedWrites)
{
    const QString sidecar = path("deep/er/IMG_2.JPG.xmp");
    MetaDataIO::ImagePtr first = source();
    first->xmpData()["Xmp.xmp.Label"] = "Red";
    // Missing folders are made.
    ASSERT_TRUE(write(first, sidecar));
    ASSERT_TRUE(writeFile(sidecar + ".tmp", "half a packet"));
    ASSERT_TRUE(writeFile(sidecar + ".old", "an older sidecar"));

    MetaDataIO::ImagePtr second = source();
    second->xmpData()["Xmp.xmp.Label"] = "Green";
    ASSERT_TRUE(write(second, sidecar));
    EXPECT_EQ(exiftool(sidecar).value("XMP-xmp:Label").toString(), "Green");
    EXPECT_FALSE(QFileInfo::exists(sidecar + ".tmp"));
    EXPECT_FALSE(QFileInfo::exists(sidecar + ".old"));
}

TEST_F(MetaDataIOSidecarTest, NothingToWriteNeverReplacesASidecar)
{
    const QString sidecar = path("IMG_3.xmp");
    MetaDataIO::ImagePtr image = source();
    image->xmpData()["Xmp.xmp.Label"] = "Blue";
    ASSERT_TRUE(write(image, sidecar));
    const QByteArray before = readFile(sidecar);

    EXPECT_FALSE(write(nullptr, sidecar));
    EXPECT_EQ(readFile(sidecar), before);
    // Without a sidecar there is nothing to lose: an empty one is made.
    const QString fresh = path("IMG_4.xmp");
    EXPECT_TRUE(write(nullptr, fresh));
    EXPECT_TRUE(QFileInfo(fresh).size() > 0);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(MetaDataIOSidecarTest, ARenameThatKeepsFailingLeavesTheOldFileAndNoTemporary)
{
    // A folder under the sidecar's name cannot be replaced by a file.
    const QString sidecar = path("IMG_5.xmp");
    ASSERT_TRUE(QDir().mkpath(sidecar + "/inside"));
    EXPECT_FALSE(write(source(), sidecar));
    EXPECT_TRUE(QFileInfo(sidecar + "/inside").isDir());
    EXPECT_TRUE(leftovers().isEmpty());

    // A folder that cannot be made: its parent is a file.
    ASSERT_TRUE(writeFile(path("plain"), "x"));
    EXPECT_FALSE(write(source(), path("plain/sub/IMG_6.xmp")));
}

// A photo folder other local users may write in too: one of them keeps
// links to the user's private file under the names a sidecar write might
// use, or swaps each fresh temporary for one the moment it appears. The
// private file never changes, every final sidecar is a file of its own, and
// with only the fixed names taken every write still succeeds.
TEST_F(MetaDataIOSidecarTest, LinksPlantedBesideTheSidecarAreNeverWrittenThrough)
{
    QTemporaryDir victimHome;
    const QString secret = victimHome.filePath("secret.txt");
    ASSERT_TRUE(writeFile(secret, "SECRET"));
    ::chmod(QFile::encodeName(secret).constData(), 0600);
    const QString photo = path("IMG_7.jpg");
    ASSERT_TRUE(writeFile(photo, "a photograph"));
    const QString sidecar =
        BFXmpPathInfo::xmpPathForVersion(FilePathString(photo), BFXmpPathInfo::XmpCurrentVersion).toString();
    const QString folder = QFileInfo(sidecar).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));

    const struct {
        const char* what;
        bool swapsTemporaries;
        int writes;
    } cases[] = {{"links kept at the fixed names", false, 150}, {"fresh temporaries swapped", true, 20}};
    for (const auto& c : cases) {
        PlantedLinks other(secret);
        other.keepLinkAt(sidecar + ".tmp");
        other.keepLinkAt(sidecar + ".old");
        if (c.swapsTemporaries)
            other.swapNewFilesIn(folder);
        other.start();
        int written = 0;
        for (int i = 0; i < c.writes; ++i) {
            MetaDataIO::ImagePtr image = source();
            image->xmpData()["Xmp.xmp.Label"] = "Green";
            written += write(image, sidecar) ? 1 : 0;
            ASSERT_FALSE(PlantedLinks::isLink(sidecar)) << c.what << ": a link was renamed into place";
        }
        other.stop();
        EXPECT_EQ(readFile(secret), QByteArray("SECRET")) << c.what;
        if (c.swapsTemporaries) {
            EXPECT_GT(other.swaps(), 0) << c.what;
        } else {
            EXPECT_EQ(written, c.writes) << c.what;
            EXPECT_EQ(exiftool(sidecar).value("XMP-xmp:Label").toString(), "Green") << c.what;
        }
    }
    // No temporary of the writer's is left behind (the other user's links are
    // theirs to remove).
    QStringList left;
    for (const QString& name : QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        if (!PlantedLinks::isLink(QDir(folder).filePath(name)))
            left << name;
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

// The program's own folder inside the photo folder, "Lumivane Software",
// made by someone else as a link to a folder of the user's: no sidecar is
// written through it.
TEST_F(MetaDataIOSidecarTest, AProgramFolderThatIsALinkTakesNoSidecar)
{
    QTemporaryDir elsewhere;
    const QString photo = path("IMG_8.jpg");
    ASSERT_TRUE(writeFile(photo, "a photograph"));
    const QString sidecar =
        BFXmpPathInfo::xmpPathForVersion(FilePathString(photo), BFXmpPathInfo::XmpCurrentVersion).toString();
    const QString company = QFileInfo(QFileInfo(sidecar).absolutePath()).absolutePath();
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(company).constData()), 0);

    EXPECT_FALSE(write(source(), sidecar));
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(PlantedLinks::isLink(company));
}

} // namespace
