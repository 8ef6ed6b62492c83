// An item's sidecar composed from its catalog state over a JPEG made by
// ImageMagick and tagged by exiftool, and read back by exiftool.
#include <gtest/gtest.h>

#include "BFXmpPathInfo.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "MetaDataIO.h"
#include "MediaParamsHistory.h"
#include "VirtualMediaItem.h"
#include "MetadataTestFiles.h"
#include "OtherUsersLinks.h"
#include "PlantedLinks.h"
#include "XMPLibInitContainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cerrno>
#include <string>

#include <sys/stat.h>

using namespace MetadataTestFiles;

namespace {

class MetaDataIOComposeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    void SetUp() override
    {
        image_ = dir_.filePath("IMG_1.jpg");
        ASSERT_TRUE(runTool("convert", {"-size", "40x30", "xc:#406080", image_}));
        ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-Artist=Camera Owner",
                                     "-DateTimeOriginal=2020:05:06 07:08:09", "-XMP-dc:Source=another program",
                                     image_}));
    }

    std::shared_ptr<ImageMediaItem> item(int orientation = 6) const
    {
        auto made = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, orientation, QSize(4000, 3000));
        made->setFilePath(FilePathString(image_));
        made->mediaFile().setHash(QUuid(QStringLiteral("{0a1b2c3d-0000-1111-2222-33334444abcd}")));
        made->setStarRating(3);
        made->setColorLabel(QStringLiteral("Red"));
        made->setPickFlag(1);
        ImageMediaItemMetadata values;
        values.title = QStringLiteral("Harbour");
        values.description = QStringLiteral("Boats at dawn");
        values.copyright = QStringLiteral("(c) Ana");
        values.contactName = QStringLiteral("Ana");
        values.contactEmail = QStringLiteral("ana@example.org");
        values.captureTime = QDateTime(QDate(2021, 9, 1), QTime(10, 11, 12), Qt::UTC);
        values.lensName = QStringLiteral("24-70mm f/2.8");
        values.hasWhitePoint = true;
        values.whiteX = 0.3127;
        values.whiteY = 0.329;
        made->setMetadata(values);
        VirtualPaths paths;
        paths.insert(VirtualPath(VirtualPath::KeywordScheme, QStringList{QStringLiteral("Animals"), QStringLiteral("Cats")}));
        made->setVirtualPaths(paths);
        return made;
    }

    // As the crop tool sets it: one value of the whole edit.
    static void setCrop(ImageMediaItem& image, const QString& crop)
    {
        MediaParams params = image.params();
        params.setValue(EditKey::CropAndRotation, crop);
        image.setParams(params);
    }

    // The tags exiftool reads, by group and name; the sidecar's name need not
    // end in ".xmp".
    QJsonObject exiftool(const QString& sidecar) const
    {
        const QString copy = dir_.filePath("read.xmp");
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(sidecar, copy));
        return exiftoolTags(copy, true);
    }

    QString sidecarOf(const MediaItem& made) const { return MetaDataIO::SideCarWritePath(made).toString(); }

    QTemporaryDir dir_;
    QString image_;
};

TEST_F(MetaDataIOComposeTest, ItemsThatCannotBeWrittenSayWhy)
{
    auto nullId = item();
    nullId->setId(QUuid());
    nullId->setFilePath(FilePathString(dir_.filePath("missing.jpg")));
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{nullId}), nullptr), MetaDataIO::SideCarNullId);
    auto missing = item();
    missing->setFilePath(FilePathString(dir_.filePath("missing.jpg")));
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{missing}), nullptr), MetaDataIO::SideCarNoMediaFile);
    auto damaged = item();
    damaged->mediaFile().setValidity(5);
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{damaged}), nullptr), MetaDataIO::SideCarNotEligible);
    auto badSidecar = item();
    badSidecar->mediaFile().setSidecarValidity(1);
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{badSidecar}), nullptr),
              MetaDataIO::SideCarNotEligible);
    EXPECT_FALSE(QFileInfo::exists(sidecarOf(*damaged)));
    // A sidecar the last read refused is looked at again by the write.
    auto refused = item();
    refused->mediaFile().setSidecarValidity(2);
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{refused}), nullptr), MetaDataIO::SideCarWritten);
    QFile::remove(sidecarOf(*refused));

    // No file can have the sidecar's name: given up at once, with why.
    const QString longImage = dir_.filePath(QString(247, QLatin1Char('L')) + QStringLiteral(".jpg"));
    ASSERT_TRUE(QFile::copy(image_, longImage));
    auto tooLong = item();
    tooLong->setFilePath(FilePathString(longImage));
    MetaDataIO::SideCarReport report;
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{tooLong}), nullptr, {}, &report),
              MetaDataIO::SideCarCannotExist);
    EXPECT_EQ(report.error, ENAMETOOLONG);
    EXPECT_EQ(report.file, sidecarOf(*tooLong));
    auto blocked = item();
    ASSERT_TRUE(QDir().mkpath(sidecarOf(*blocked)));
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{blocked}), nullptr, {}, &report),
              MetaDataIO::SideCarCannotExist);
    EXPECT_EQ(report.error, EISDIR);
    EXPECT_TRUE(QFileInfo(sidecarOf(*blocked)).isDir());
}

TEST_F(MetaDataIOComposeTest, TheSidecarCarriesTheCatalogStateOverTheFilesMetadata)
{
    const auto made = item(6);
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made}), nullptr), MetaDataIO::SideCarWritten);
    const QJsonObject tags = exiftool(sidecarOf(*made));
    EXPECT_EQ(tags.value("XMP-xmp:Rating").toInt(), 3);
    EXPECT_EQ(tags.value("XMP-microsoft:RatingPercent").toInt(), 60);
    EXPECT_EQ(tags.value("XMP-xmp:Label").toString(), "Red");
    EXPECT_EQ(tags.value("XMP-dc:Title").toString(), "Harbour");
    EXPECT_EQ(tags.value("XMP-dc:Description").toString(), "Boats at dawn");
    EXPECT_EQ(tags.value("XMP-dc:Rights").toString(), "(c) Ana");
    EXPECT_EQ(tags.value("XMP-dc:Creator").toString(), "Ana");
    EXPECT_EQ(tags.value("XMP-dc:Subject").toString(), "Cats");
    EXPECT_EQ(tags.value("XMP-lr:HierarchicalSubject").toString(), "Animals|Cats");
    // What the image file and other programs hold stays.
    EXPECT_EQ(tags.value("XMP-dc:Source").toString(), "another program");
    EXPECT_EQ(tags.value("XMP-photoshop:DateCreated").toString(), "2020:05:06 07:08:09");
    // The dates are the file's own, as its camera wrote them (without a
    // zone), whatever the catalog's capture time; none is made for the
    // digitizing and the modification, which the file lacks.
    EXPECT_EQ(tags.value("XMP-exif:DateTimeOriginal").toString(), "2020:05:06 07:08:09");
    for (const char* key : {"XMP-exif:DateTimeDigitized", "XMP-tiff:DateTime", "XMP-xmp:ModifyDate", "XMP-xmp:CreateDate"})
        EXPECT_FALSE(tags.contains(key)) << key;
    // The catalog's capture, read without an offset: the wall time it was
    // read in, with no zone.
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:Capture_time").toString(),
              QDateTime(QDate(2021, 9, 1), QTime(10, 11, 12), Qt::UTC).toLocalTime().toString("yyyy:MM:dd HH:mm:ss"));
    EXPECT_EQ(tags.value("XMP-tiff:Orientation").toInt(), 6);
    EXPECT_EQ(tags.value("XMP-tiff:ImageWidth").toInt(), 3000);
    EXPECT_EQ(tags.value("XMP-tiff:ImageHeight").toInt(), 4000);
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:Dimension_x").toInt(), 3000);
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:Dimension_y").toInt(), 4000);
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:Bf_version").toInt(), 20210901);
    // exiftool reads the text "False" as a boolean.
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:AlreadyApplied").toVariant().toString(), "false");
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:Image_hash").toString(), "{0a1b2c3d-0000-1111-2222-33334444abcd}");
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:WhiteX").toVariant().toString(), "0.31269999999999998");
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:Lens").toString(), "24-70mm f/2.8");
    EXPECT_TRUE(tags.value("XMP-xmp:MetadataDate").toString().endsWith("Z"));
    EXPECT_FALSE(tags.contains("XMP-crs:CropTop"));
}

// Orientation 0 is no orientation: a file without one gets none in its
// sidecar, and a sidecar that an earlier version wrote with "0" loses it;
// an item turned since gets its own in both Exif and XMP.
TEST_F(MetaDataIOComposeTest, OnlyAValidOrientationIsWritten)
{
    const auto plain = item(0);
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{plain}), nullptr), MetaDataIO::SideCarWritten);
    EXPECT_FALSE(exiftool(sidecarOf(*plain)).contains("XMP-tiff:Orientation"));

    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-XMP-tiff:Orientation#=0", sidecarOf(*plain)}));
    ASSERT_EQ(exiftool(sidecarOf(*plain)).value("XMP-tiff:Orientation").toInt(-1), 0);
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{plain}), nullptr), MetaDataIO::SideCarWritten);
    EXPECT_FALSE(exiftool(sidecarOf(*plain)).contains("XMP-tiff:Orientation"));

    const auto turned = item(8);
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{turned}), nullptr), MetaDataIO::SideCarWritten);
    EXPECT_EQ(exiftool(sidecarOf(*turned)).value("XMP-tiff:Orientation").toInt(), 8);
}

TEST_F(MetaDataIOComposeTest, CropsAreStoredForTheFilesOwnOrientation)
{
    auto made = item(6);
    // A quarter turn clockwise makes the stored bottom rows the upright left
    // columns: the upright left half is the stored bottom half. Straightened,
    // the box's upright top-right corner becomes its stored top-left one and
    // the bottom-left its bottom-right, in the 4000 x 3000 upright frame.
    const struct
    {
        const char* crop;
        double top, left, bottom, right, angle;
    } cases[] = {
        {"{0,0,0,0.5,1}", 0.5, 0.0, 1.0, 1.0, 0.0},
        {"{2.5,0.1,0.1,0.5,0.9}", 0.526908, 0.0782806, 0.873092, 0.921719, -2.5},
    };
    QJsonObject tags;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crop);
        setCrop(*made, QString::fromLatin1(c.crop));
        ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made}), nullptr), MetaDataIO::SideCarWritten);
        tags = exiftool(sidecarOf(*made));
        EXPECT_NEAR(tags.value("XMP-crs:CropTop").toDouble(), c.top, 1e-5);
        EXPECT_NEAR(tags.value("XMP-crs:CropLeft").toDouble(), c.left, 1e-5);
        EXPECT_NEAR(tags.value("XMP-crs:CropBottom").toDouble(), c.bottom, 1e-5);
        EXPECT_NEAR(tags.value("XMP-crs:CropRight").toDouble(), c.right, 1e-5);
        EXPECT_NEAR(tags.value("XMP-crs:CropAngle").toDouble(), c.angle, 1e-5);
    }

    // A full-frame crop takes every crop key away, also one other programs set.
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-XMP-crs:HasCrop=True", sidecarOf(*made)}));
    setCrop(*made, QStringLiteral("{0,0,0,1,1}"));
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made}), nullptr), MetaDataIO::SideCarWritten);
    tags = exiftool(sidecarOf(*made));
    for (const char* key : {"XMP-crs:CropTop", "XMP-crs:CropAngle", "XMP-crs:HasCrop"})
        EXPECT_FALSE(tags.contains(key)) << key;
}

// An edit read from the sidecar onto an item whose size is known sizes the
// item by its crop, as the grid shows it.
TEST_F(MetaDataIOComposeTest, AnEditReadFromTheSidecarGivesTheItemItsCroppedSize)
{
    registerEditParameters();
    auto made = item(1);
    made->setCropEnabled(true);
    made->setCropRect(QStringLiteral("{0,0,0,0.5,1}"));
    ASSERT_EQ(made->croppedSize(), QSize(2000, 3000));
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made}), nullptr), MetaDataIO::SideCarWritten);

    auto read = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(4000, 3000));
    read->setFilePath(FilePathString(image_));
    ASSERT_EQ(read->croppedSize(), QSize(4000, 3000));
    BFXmpPathInfo info{FilePathString(image_)};
    info.setXmpPath(sidecarOf(*made), BFXmpPathInfo::XmpCurrentVersion);
    VirtualMediaItem virtualItem(MediaList{read});
    MetaDataIO().PushMetaData(virtualItem, info);
    // The file's own 40 x 30, its left half kept.
    EXPECT_EQ(read->croppedSize(), QSize(20, 30));
}

TEST_F(MetaDataIOComposeTest, VirtualCopiesFollowTheList)
{
    auto made = item();
    auto copy = item();
    copy->setColorLabel(QStringLiteral("Blue"));
    auto other = item();
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made, copy, other}), nullptr),
              MetaDataIO::SideCarWritten);
    MetaDataIO::ImagePtr read = MetaDataIO::OpenExiv(sidecarOf(*made));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->xmpData()["Xmp.brackenfoldlumivane.virtualcopies[1]/stVC:label"].toString(), "Blue");
    EXPECT_NE(read->xmpData().findKey(Exiv2::XmpKey("Xmp.brackenfoldlumivane.virtualcopies[2]")), read->xmpData().end());

    // A private copy of the item alone drops them.
    ASSERT_EQ(MetaDataIO::WriteSideCarFromItemData(made, nullptr), MetaDataIO::SideCarWritten);
    read = MetaDataIO::OpenExiv(sidecarOf(*made));
    ASSERT_TRUE(read);
    for (const Exiv2::Xmpdatum& datum : read->xmpData())
        EXPECT_EQ(datum.key().find("virtualcopies"), std::string::npos) << datum.key();
}

// A damaged sidecar of the program's own is kept whole beside, under its
// backup name, and the sidecar written anew from the catalog over the image
// file; another program's that does not read stays as it is, and the
// program's own sidecar, read before it, is written beside it.
TEST_F(MetaDataIOComposeTest, ADamagedSidecarIsKeptWholeAndTheCatalogsStateWritten)
{
    const auto made = item();
    const QString sidecar = sidecarOf(*made);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sidecar).absolutePath()));
    ASSERT_TRUE(writeFile(sidecar, "<x:xmpmeta broken"));
    MetaDataIO::SideCarReport report;
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made}), nullptr, {}, &report),
              MetaDataIO::SideCarWritten);
    EXPECT_EQ(report.setAsideAs, sidecar + QStringLiteral(".bck"));
    EXPECT_EQ(readFile(sidecar + QStringLiteral(".bck")), QByteArray("<x:xmpmeta broken"));
    EXPECT_EQ(exiftool(sidecar).value("XMP-xmp:Rating").toInt(), 3);
    EXPECT_EQ(exiftool(sidecar).value("XMP-dc:Source").toString(), "another program");

    const auto other = item();
    const QString image = dir_.filePath("IMG_2.jpg");
    ASSERT_TRUE(QFile::copy(image_, image));
    other->setFilePath(FilePathString(image));
    const QString foreign = image + QStringLiteral(".xmp");
    ASSERT_TRUE(writeFile(foreign, "a line of text\n"));
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{other}), nullptr, {}, &report),
              MetaDataIO::SideCarWritten);
    EXPECT_TRUE(report.setAsideAs.isEmpty());
    EXPECT_EQ(readFile(foreign), QByteArray("a line of text\n"));
    EXPECT_EQ(exiftool(sidecarOf(*other)).value("XMP-xmp:Rating").toInt(), 3);
}

// The program's own sidecar folders of a photo folder, one of them a link
// (even the user's own) to another folder that holds a file under the
// sidecar's name, one that reads as no sidecar: the sidecar is not read
// through the link, and nothing behind it is taken for damaged and moved
// aside. A sidecar found below the link is left as it is, as one that
// cannot be read; below a linked company folder none is looked for, and
// the new one is not written there. The report says why.
TEST_F(MetaDataIOComposeTest, ASidecarInAFolderReachedThroughALinkIsLeftAsItIsAndNothingBehindTheLinkIsMoved)
{
    const struct {
        const char* linked;
        int status;
    } cases[] = {
        {"Lumivane Software/Lumivane X7", MetaDataIO::SideCarUnreadable},
        {"Lumivane Software", MetaDataIO::SideCarNotWritten},
    };
    for (const auto& c : cases) {
        const QString linked = QLatin1String(c.linked);
        SCOPED_TRACE(c.linked);
        QTemporaryDir photos;
        const QString image = photos.filePath("IMG_1.jpg");
        ASSERT_TRUE(QFile::copy(image_, image));
        auto made = item();
        made->setFilePath(FilePathString(image));
        const QString elsewhere = photos.filePath("elsewhere");
        const QString behind = linked == "Lumivane Software" ? elsewhere + "/Lumivane X7" : elsewhere;
        ASSERT_TRUE(QDir().mkpath(behind));
        ASSERT_TRUE(writeFile(behind + "/IMG_1.jpg.lumivanex7", "a line of the user's own\n"));
        const QString link = photos.filePath(linked);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        ASSERT_TRUE(QFile::link(elsewhere, link));

        MetaDataIO::SideCarReport report;
        EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made}), nullptr, {}, &report), c.status);
        EXPECT_EQ(report.error, ELOOP);
        if (c.status == MetaDataIO::SideCarUnreadable) {
            EXPECT_EQ(report.file, sidecarOf(*made));
        }
        EXPECT_TRUE(report.setAsideAs.isEmpty());
        EXPECT_EQ(readFile(behind + "/IMG_1.jpg.lumivanex7"), QByteArray("a line of the user's own\n"));
        EXPECT_EQ(QDir(behind).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"IMG_1.jpg.lumivanex7"});
    }
}

// A photo folder everyone may write in, where another user (the stand-in
// 65534) made the program's sidecar folders and put a link under a photo's
// sidecar name, to the photographer's private sidecar. The link is no
// sidecar: what the private file holds never reaches the new sidecar, which
// takes the link's place, the private file stays as it was, and each new
// sidecar is no more readable by others than its photograph.
TEST_F(MetaDataIOComposeTest, AnotherUsersLinkUnderASidecarsNameIsNeverReadAndSidecarsAreAsPrivateAsTheirPhotos)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    const mode_t umaskBefore = ::umask(022);
    const QString secret = dir_.filePath("victim/secret.xmp");
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("victim")));
    ASSERT_TRUE(runTool("exiftool", {"-q", "-o", secret, "-XMP-dc:Subject=Private Keyword",
                                     "-XMP-photoshop:City=Private City"}));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QByteArray secretBytes = readFile(secret);
    const QString shared = dir_.filePath("shared");
    const QString sidecars = shared + "/Lumivane Software/Lumivane X7";
    ASSERT_TRUE(QDir().mkpath(sidecars));
    for (const QString& folder : {shared, shared + "/Lumivane Software", sidecars})
        ASSERT_TRUE(OtherUsersLinks::share(folder, folder == shared ? 01777 : 0777));
    ASSERT_TRUE(OtherUsersLinks::giveAway(shared + "/Lumivane Software"));
    ASSERT_TRUE(OtherUsersLinks::giveAway(sidecars));

    struct Case
    {
        const char* photo;
        int photoMode;
        bool linkPlanted;
        // An earlier sidecar of the user's, readable by everyone.
        bool openSidecarBefore;
        int sidecarMode;
    };
    const Case cases[] = {
        {"IMG_0002.jpg", 0644, true, false, 0644},
        {"IMG_0003.jpg", 0600, true, false, 0600},
        {"IMG_0004.jpg", 0640, false, false, 0640},
        {"IMG_0005.jpg", 0600, false, true, 0600},
    };
    for (const Case& c : cases) {
        const QString photo = shared + "/" + c.photo;
        ASSERT_TRUE(QFile::copy(image_, photo));
        ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), mode_t(c.photoMode)), 0);
        auto made = item(1);
        made->setFilePath(FilePathString(photo));
        const QString sidecar = sidecarOf(*made);
        if (c.linkPlanted) {
            ASSERT_TRUE(OtherUsersLinks::plant(sidecar, secret)) << c.photo;
        }
        if (c.openSidecarBefore) {
            ASSERT_TRUE(runTool("exiftool", {"-q", "-o", dir_.filePath("before.xmp"), "-XMP-dc:Title=Harbour"}));
            ASSERT_TRUE(QFile::copy(dir_.filePath("before.xmp"), sidecar));
            ASSERT_EQ(::chmod(QFile::encodeName(sidecar).constData(), 0644), 0);
        }
        // The link is no sidecar to read: the photo's own metadata is, and
        // opened by name it is refused.
        if (c.linkPlanted) {
            EXPECT_EQ(BFXmpPathInfo(FilePathString(photo)).version(), BFXmpPathInfo::XmpNone) << c.photo;
            MetaDataIO::OpenNotes notes;
            EXPECT_EQ(MetaDataIO::OpenExiv(sidecar, &notes), nullptr) << c.photo;
            EXPECT_TRUE(notes.refusal.contains("a sidecar is read only from a regular file"))
                << notes.refusal.toStdString();
        }

        ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made}), nullptr), MetaDataIO::SideCarWritten)
            << c.photo;
        EXPECT_FALSE(PlantedLinks::isLink(sidecar)) << c.photo;
        EXPECT_EQ(OtherUsersLinks::modeOf(sidecar), c.sidecarMode) << c.photo;
        const QJsonObject tags = exiftool(sidecar);
        EXPECT_EQ(tags.value("XMP-xmp:Rating").toInt(), 3) << c.photo;
        EXPECT_EQ(tags.value("XMP-dc:Subject").toString(), "Cats") << c.photo;
        EXPECT_FALSE(tags.contains("XMP-photoshop:City")) << c.photo;
        // Composed over what the photo (or the user's earlier sidecar) holds.
        if (!c.openSidecarBefore) {
            EXPECT_EQ(tags.value("XMP-dc:Source").toString(), "another program") << c.photo;
        }
        EXPECT_EQ(readFile(secret), secretBytes) << c.photo;
    }
    ::umask(umaskBefore);
}

// Exiv2 goes on past XMP that does not parse, as if there were none. A
// sidecar of it is kept whole beside; the image's own packet stays in the
// image while the sidecar is written from the rest.
TEST_F(MetaDataIOComposeTest, XmpThatDoesNotParseIsKeptWhole)
{
    const QByteArray malformed = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                 "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                                 "<dc:creator></rdf:Description></rdf:RDF></x:xmpmeta>";
    const auto made = item();
    const QString sidecar = sidecarOf(*made);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sidecar).absolutePath()));
    ASSERT_TRUE(writeFile(sidecar, malformed));
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made}), nullptr), MetaDataIO::SideCarWritten);
    EXPECT_EQ(readFile(sidecar + QStringLiteral(".bck")), malformed);

    ASSERT_TRUE(QFile::remove(sidecar));
    const QString packet = dir_.filePath("malformed.xmp");
    ASSERT_TRUE(writeFile(packet, malformed));
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-xmp<=" + packet, image_}));
    const QByteArray image = readFile(image_);
    EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made}), nullptr), MetaDataIO::SideCarWritten);
    EXPECT_EQ(readFile(image_), image);
    const QJsonObject tags = exiftool(sidecar);
    EXPECT_EQ(tags.value("XMP-dc:Title").toString(), "Harbour");
    EXPECT_EQ(tags.value("XMP-photoshop:DateCreated").toString(), "2020:05:06 07:08:09");
}

// exiftool learns the program's namespace from a config file of its own
// format, so that it can write the edit as another writer would.
QString exiftoolConfig(const QString& folder)
{
    const QString path = folder + QStringLiteral("/lumivane.config");
    writeFile(path, QByteArray("%Image::ExifTool::UserDefined = (\n"
                               "  'Image::ExifTool::XMP::Main' => {\n"
                               "    brackenfoldlumivane => { SubDirectory => { TagTable => "
                               "'Image::ExifTool::UserDefined::lumivane' } },\n"
                               "  },\n"
                               ");\n"
                               "%Image::ExifTool::UserDefined::lumivane = (\n"
                               "  GROUPS => { 0 => 'XMP', 1 => 'XMP-brackenfoldlumivane', 2 => 'Image' },\n"
                               "  NAMESPACE => { 'brackenfoldlumivane' => 'http://ns.lumivane.com/lumivane#' },\n"
                               "  WRITABLE => 'string',\n"
                               "  renderparams => { },\n"
                               "  renderparamshistory => { },\n"
                               ");\n"
                               "1;\n"));
    return path;
}

TEST_F(MetaDataIOComposeTest, TheEditAndItsHistoryComeBackFromTheSidecar)
{
    // Stored edits read only the parameters the program knows.
    registerEditParameters();
    const auto made = item(1);
    MediaParams params = made->params();
    params.setValue(EditKey::LayerIntensity, 40);
    MediaParamsHistory history(params, QString::fromUtf8("Fade <K\xc3\xbcste> & \"more\""));
    history.setValue(EditKey::OverallIntensity, 70);
    history.addEntry(0, QStringLiteral("Overall"));
    made->setHistory(history);
    const MediaParamsHistoryRecord written = made->history().serialize(false);
    ASSERT_FALSE(written.history.isEmpty());
    ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{made}), nullptr), MetaDataIO::SideCarWritten);
    // Stored as its text, uncompressed: exiftool reads the same bytes.
    const QJsonObject tags = exiftool(sidecarOf(*made));
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:Renderparamshistory").toString().toUtf8(), written.history);
    EXPECT_EQ(tags.value("XMP-brackenfoldlumivane:Renderparams").toString(), written.params);

    // Read back by the program, and from a sidecar exiftool wrote.
    const QString foreign = dir_.filePath("exiftool.xmp");
    ASSERT_TRUE(runTool("exiftool", {"-config", exiftoolConfig(dir_.path()), "-q", "-o", foreign,
                                     "-XMP-brackenfoldlumivane:renderparamshistory=" + QString::fromUtf8(written.history),
                                     "-XMP-brackenfoldlumivane:renderparams=" + written.params}));
    const struct {
        QString sidecar;
        BFXmpPathInfo::BFXmpVersion version;
    } sources[] = {{sidecarOf(*made), BFXmpPathInfo::XmpCurrentVersion}, {foreign, BFXmpPathInfo::XmpFileName}};
    for (const auto& source : sources) {
        auto read = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        read->setFilePath(FilePathString(image_));
        BFXmpPathInfo info{FilePathString(image_)};
        info.setXmpPath(source.sidecar, source.version);
        VirtualMediaItem virtualItem(MediaList{read});
        MetaDataIO().PushMetaData(virtualItem, info);
        const MediaParamsHistoryRecord back = read->history().serialize(false);
        EXPECT_EQ(back.history, written.history) << source.sidecar.toStdString();
        EXPECT_EQ(back.params, written.params) << source.sidecar.toStdString();
        EXPECT_EQ(read->history().stepCount(), 2) << source.sidecar.toStdString();
        EXPECT_EQ(read->history().stepParams(0).value(EditKey::LayerIntensity).toInt(), 40);
        EXPECT_EQ(read->params().value(EditKey::OverallIntensity).toInt(), 70);
    }
}

// A sidecar whose history was damaged (cut short by another program, say)
// still gives its edit, and the steps before the damage to undo to.
TEST_F(MetaDataIOComposeTest, ADamagedHistoryInTheSidecarStillGivesItsEdit)
{
    registerEditParameters();
    const auto made = item(1);
    MediaParams params = made->params();
    params.setValue(EditKey::LayerIntensity, 40);
    MediaParamsHistory history(params, QStringLiteral("Fade"));
    history.setValue(EditKey::OverallIntensity, 70);
    history.addEntry(0, QStringLiteral("Overall"));
    const MediaParamsHistoryRecord written = history.serialize(false);
    // The second step's edit is no edit any more.
    QJsonObject inner = QJsonDocument::fromJson(QByteArray::fromBase64(
        QJsonDocument::fromJson(written.history).object().value("history").toString().toUtf8())).object();
    QJsonArray steps = inner.value("renderparams").toArray();
    ASSERT_EQ(steps.size(), 2);
    QJsonObject damaged = steps.at(1).toObject();
    damaged.insert("data", QStringLiteral("[{\"header\""));
    steps.replace(1, damaged);
    inner.insert("renderparams", steps);
    QJsonObject outer = QJsonDocument::fromJson(written.history).object();
    outer.insert("history", QString::fromLatin1(QJsonDocument(inner).toJson(QJsonDocument::Compact).toBase64(
                                QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals)));
    const QByteArray stored = QJsonDocument(outer).toJson(QJsonDocument::Compact);

    const QString sidecar = dir_.filePath("damaged.xmp");
    ASSERT_TRUE(runTool("exiftool", {"-config", exiftoolConfig(dir_.path()), "-q", "-o", sidecar,
                                     "-XMP-brackenfoldlumivane:renderparamshistory=" + QString::fromUtf8(stored),
                                     "-XMP-brackenfoldlumivane:renderparams=" + written.params}));
    auto read = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
    read->setFilePath(FilePathString(image_));
    BFXmpPathInfo info{FilePathString(image_)};
    info.setXmpPath(sidecar, BFXmpPathInfo::XmpFileName);
    VirtualMediaItem virtualItem(MediaList{read});
    MetaDataIO().PushMetaData(virtualItem, info);
    EXPECT_EQ(read->params().value(EditKey::OverallIntensity).toInt(), 70);
    ASSERT_EQ(read->history().stepCount(), 1);
    EXPECT_EQ(read->history().stepParams(0).value(EditKey::LayerIntensity).toInt(), 40);
    // Saved again, the sidecar keeps what it held.
    EXPECT_EQ(read->history().serialize(false).history, stored);
}

} // namespace
