// The metadata read of one media file into its item: every field from a JPEG
// made by ImageMagick with metadata written by exiftool, the precedence of
// sidecars over the image, and damaged files.
#include <gtest/gtest.h>

#include "Analytics.h"
#include "BFXmpPathInfo.h"
#include "CameraProfileManager.h"
#include "ConsoleLines.h"
#include "CropRotateValue.h"
#include "EditParameterKeys.h"
#include "ExternalTools.h"
#include "ImageIODNG.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "QPSDImageIO.h"
#include "RawTestFiles.h"
#include "VirtualMediaItem.h"
#include "VirtualPathsPoolPrivate.h"
#include "XMPLibInitContainer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// Expected times are wall-clock times of the machine running the test, turned into UTC. On a
// machine two hours ahead of UTC, 07:08:09 becomes 05:08:09. The expectations thus follow the time
// zone the reader itself uses for dates without an offset.
QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toUTC();
}

// The body lands inside a self-closing rdf:Description tag, so it can hold attributes but no child
// elements. Its attributes may use the brackenfoldlumivane and xmp prefixes, the two declared here
// for properties.
QString ownSidecar(const QString& body)
{
    return QStringLiteral(
               "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
               "<rdf:Description rdf:about=\"\" xmlns:brackenfoldlumivane=\"http://ns.lumivane.com/lumivane#\" "
               "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" %1/>\n"
               "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>\n")
        .arg(body);
}

// Each test gets its own fixture object, and with it an empty folder and a fresh 60 x 40 JPEG.
// Tests either hand an item straight to PushMetaData or name a sidecar and its kind through
// readWithSidecar, then check what the read left in the item.
class MetaDataIORead : public ::testing::Test
{
protected:
    // The local static is built once, before the first test of the suite, and lives until the
    // program ends, so tests share it and none of them may tear it down.
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    void SetUp() override
    {
        // The pool outlives a single test. It is reset here as well as in TearDown, so paths left
        // by tests outside this fixture cannot leak in either.
        VirtualPathsPoolPrivate::reset();
        // A skip in SetUp keeps the test body from running, so the tests below may use both
        // programs without asking again.
        if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
            GTEST_SKIP() << "convert and exiftool are needed";
        image_ = dir_.filePath(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"),
                                       {QStringLiteral("-size"), QStringLiteral("60x40"), QStringLiteral("xc:orange"),
                                        image_}));
    }
    void TearDown() override { VirtualPathsPoolPrivate::reset(); }

    std::shared_ptr<ImageMediaItem> newItem() const
    {
        // The size starts at (-1, -1), so a later check of imageSize shows what the read stored
        // and not a value given here. The random id makes each item a separate one, even for the
        // same file.
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(image_));
        // Valid until the read finds otherwise, as a scan starts it.
        item->setMediaFileValidity(MediaFile::kValid);
        return item;
    }

    // Reads the item with the sidecar at path taken as the given kind.
    int readWithSidecar(const std::shared_ptr<ImageMediaItem>& item, const QString& sidecar,
                        BFXmpPathInfo::BFXmpVersion version, BFXmpPathInfo* used = nullptr)
    {
        // The path info is built for the image first and then pointed at the sidecar. The caller
        // chooses the version, so a test can present one file as any kind of sidecar whatever its
        // name.
        BFXmpPathInfo info{FilePathString(image_)};
        info.setXmpPath(sidecar, version);
        // The virtual item wraps the same shared item the caller holds, which is why the caller
        // can look at its own pointer afterwards.
        VirtualMediaItem virtualItem(MediaList{item});
        const int result = MetaDataIO().PushMetaData(virtualItem, info);
        // The copy is taken after the read because PushMetaData can change the info: a sidecar it
        // has to give up comes back with the version XmpNone.
        if (used)
            *used = info;
        return result;
    }

    // The folder is deleted with the fixture, taking along the image and any sidecars or converted
    // copies a test put there.
    QTemporaryDir dir_;
    QString image_;
};

// An item made from a path is a new master of that file, read through the
// reader this library installs; a file that cannot be read is invalid.
TEST_F(MetaDataIORead, AnItemMadeFromAPathReadsItsFile)
{
    ASSERT_TRUE(ExternalTools::exiftoolWrite(
        image_, {QStringLiteral("-Make=Canon"), QStringLiteral("-Model=Canon EOS R5"),
                 QStringLiteral("-XMP-dc:Title=A title")}));
    // There is no call to PushMetaData here: the constructor itself runs the read, so make and
    // title must be present as soon as it returns.
    const ImageMediaItem item(image_);
    EXPECT_TRUE(item.isMaster());
    EXPECT_FALSE(item.isNull());
    EXPECT_TRUE(item.isFilled());
    EXPECT_EQ(item.mediaFile().path(), FilePathString(image_));
    EXPECT_EQ(item.mediaFile().lastModified(), QFileInfo(image_).lastModified());
    // The modification time is taken from the file, but the size in bytes stays at -1 after this
    // kind of construction.
    EXPECT_EQ(item.mediaFile().fileSize(), -1);
    EXPECT_NE(item.mediaFileValidity(), 1);
    EXPECT_EQ(item.metadata().cameraMake, QStringLiteral("Canon"));
    EXPECT_EQ(item.property(MPR_Title).toString(), QStringLiteral("A title"));

    // The suffix promises a JPEG and the content is plain text, so it is the content that makes
    // the read fail.
    const QString broken = dir_.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image at all");
    file.close();
    const ImageMediaItem unread(broken);
    // A failed read still leaves a usable item: it counts as filled and keeps its path, and the
    // validity of 1 is what tells it from a good one.
    EXPECT_EQ(unread.mediaFileValidity(), 1);
    EXPECT_TRUE(unread.isFilled());
    EXPECT_EQ(unread.mediaFile().path().fileName(), QStringLiteral("broken.jpg"));
}

TEST_F(MetaDataIORead, EveryFieldOfAnImageWithoutSidecar)
{
    // A # after a tag name makes exiftool take the raw number instead of its printed form, as for
    // Flash 16 and Orientation 6. Each value appears in one place in the file, so a wrong result
    // points at the field that was misread.
    ASSERT_TRUE(ExternalTools::exiftoolWrite(
        image_,
        {QStringLiteral("-Make=Canon"), QStringLiteral("-Model=Canon EOS R5"),
         QStringLiteral("-LensModel=RF24-105mm F4 L IS USM"), QStringLiteral("-ExposureTime=0.004"),
         QStringLiteral("-FNumber=2.8"), QStringLiteral("-ISO=400"), QStringLiteral("-ExifIFD:Flash#=16"),
         QStringLiteral("-FocalLength=50"), QStringLiteral("-FocalLengthIn35mmFormat=80"),
         QStringLiteral("-DateTimeOriginal=2024:05:06 07:08:09"), QStringLiteral("-ModifyDate=2024:05:07 08:00:00"),
         QStringLiteral("-EXIF:Copyright=(c) Ann"), QStringLiteral("-CameraSerialNumber=012345 678"),
         QStringLiteral("-Orientation#=6"), QStringLiteral("-GPSLatitude=48.85"),
         QStringLiteral("-XMP-xmp:Rating=4"), QStringLiteral("-XMP-xmp:Label=red"),
         QStringLiteral("-XMP-dc:Title=A title"), QStringLiteral("-XMP-dc:Description=A description"),
         QStringLiteral("-XMP-dc:Creator=Ann"), QStringLiteral("-XMP-dc:Subject=Owl"),
         QStringLiteral("-XMP-lr:HierarchicalSubject=Animals|Birds")}));
    auto item = newItem();
    // A result of 1 means the file was read. The tests of damaged files below expect 0.
    EXPECT_EQ(MetaDataIO().PushMetaData(item), 1);

    const ImageMediaItemMetadata m = item->metadata();
    EXPECT_EQ(m.cameraMake, QStringLiteral("Canon"));
    // The maker's name is dropped from the front of the model: "Canon EOS R5" with the make
    // "Canon" leaves "EOS R5".
    EXPECT_EQ(m.cameraModel, QStringLiteral("EOS R5"));
    EXPECT_EQ(m.lensName, QStringLiteral("RF24-105mm F4 L IS USM"));
    // The 0.004 seconds written above are 1/250, and the text carries the unit.
    EXPECT_EQ(m.exposureTime, QStringLiteral("1/250 s"));
    EXPECT_FLOAT_EQ(m.fNumber, 2.8f);
    EXPECT_EQ(m.iso, 400);
    EXPECT_EQ(m.flash, 16);
    EXPECT_FLOAT_EQ(m.focalLength, 50.0f);
    EXPECT_FLOAT_EQ(m.focalLength35mm, 80.0f);
    EXPECT_EQ(m.captureTime, local(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(item->editTime(), local(2024, 5, 7, 8, 0, 0));
    EXPECT_EQ(m.copyright, QStringLiteral("(c) Ann"));
    // A Canon serial number keeps its first group.
    EXPECT_EQ(m.cameraSerial, QStringLiteral("012345"));
    EXPECT_EQ(m.title, QStringLiteral("A title"));
    EXPECT_EQ(m.description, QStringLiteral("A description"));
    EXPECT_EQ(m.contactName, QStringLiteral("Ann"));
    EXPECT_EQ(item->starRating(), 4);
    // The label was written as "red". The read gives it a leading capital, so labels that differ
    // only in case compare equal afterwards.
    EXPECT_EQ(item->colorLabel(), QStringLiteral("Red"));
    // The bar in the hierarchical subject separates levels, so "Animals|Birds" is one keyword two
    // levels deep, while the plain subject is a keyword of one level. Both sources are joined in
    // one set, where order plays no part.
    EXPECT_EQ(item->virtualPaths().keywords(),
              (QSet<VirtualPath>{VirtualPath(VirtualPath::KeywordScheme, QStringList{"Animals", "Birds"}),
                                 VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Owl"))}));
    // Stored 60 x 40, turned a quarter.
    EXPECT_EQ(item->orientation(), 6);
    EXPECT_EQ(item->imageSize(), QSize(40, 60));

    const MediaFile& file = item->mediaFile();
    // The hash is computed again from the file after the read, so the two can be equal only if the
    // read hashed the content that is still on disk.
    EXPECT_EQ(file.hash(), MetaDataIO::ComputeImageHash(image_));
    EXPECT_EQ(file.mediaKind(), MediaFile::kStillImage);
    // With no sidecar, state, kind and time must all say so together; an invalid date is the sign
    // for no modification time.
    EXPECT_EQ(file.sidecarState(), MediaFile::kNoSidecar);
    EXPECT_EQ(file.sidecarKind(), MediaFile::kSidecarNone);
    EXPECT_FALSE(file.sidecarLastModified().isValid());
    EXPECT_EQ(item->mediaFileValidity(), MediaFile::kValid);
}

// Which Exif date becomes the capture time and which the edit time: the
// original date wins, then the modified one; the file's modification time
// stands in for a modified date the metadata lack, and a photograph without
// any date has no capture time. A date is read at the offset the camera
// recorded beside it (OffsetTimeOriginal, OffsetTime), which the capture
// keeps; without one it is this computer's wall clock. The digitized date
// (exiftool's CreateDate) and sub-seconds play no part.
TEST_F(MetaDataIORead, CaptureAndEditTimesFromEachCombinationOfExifDates)
{
    const QString original = QStringLiteral("-DateTimeOriginal=2024:05:06 07:08:09");
    const QString digitized = QStringLiteral("-CreateDate=2024:05:06 07:30:00");
    const QString modified = QStringLiteral("-ModifyDate=2024:05:07 08:00:00");
    const QDateTime originalTime = local(2024, 5, 6, 7, 8, 9);
    const QDateTime modifiedTime = local(2024, 5, 7, 8, 0, 0);
    // 07:08:09 at +05:00, 08:00:00 at -03:30.
    const QDateTime originalAtOffset(QDate(2024, 5, 6), QTime(2, 8, 9), Qt::UTC);
    // Taking the offset away gives UTC: 07:08:09 less five hours is 02:08:09, and 08:00:00 less
    // minus three and a half hours is 11:30:00. These two values do not depend on the time zone of
    // the machine.
    const QDateTime modifiedAtOffset(QDate(2024, 5, 7), QTime(11, 30, 0), Qt::UTC);
    // Set on the file after tagging: the file's modification time.
    const QDateTime fileTime = local(2023, 1, 2, 3, 4, 5);
    // Each enumerator names the date a case expects, and the lambda in the loop turns it into a
    // value. NoDate stands for an invalid QDateTime.
    enum Stand { Original, Modified, NoDate, FileModified, OriginalAtOffset, ModifiedAtOffset };
    // The offset belongs to the capture alone. "+05:00" is 18000 seconds and "-03:30" is -12600.
    // When the original date has no offset but the modified one does, the edit time is shifted and
    // the capture still reports none.
    const struct Case {
        const char* name;
        QStringList tags;
        Stand capture;
        Stand edit;
        // The capture's offset in seconds east of UTC; none for -1.
        int offset = -1;
    } cases[] = {
        {"original alone", {original}, Original, FileModified},
        {"original and digitized", {original, digitized}, Original, FileModified},
        {"original and modified", {original, modified}, Original, Modified},
        {"all three", {original, digitized, modified}, Original, Modified},
        {"original with sub-seconds and offset",
         {original, QStringLiteral("-SubSecTimeOriginal=123"), QStringLiteral("-OffsetTimeOriginal=+05:00")},
         OriginalAtOffset, FileModified, 5 * 3600},
        {"original, and modified with its offset", {original, modified, QStringLiteral("-OffsetTime=-03:30")}, Original,
         ModifiedAtOffset},
        {"modified alone", {modified}, Modified, Modified},
        {"modified alone with its offset", {modified, QStringLiteral("-OffsetTime=-03:30")}, ModifiedAtOffset,
         ModifiedAtOffset, -(3 * 3600 + 30 * 60)},
        {"an offset without its date", {modified, QStringLiteral("-OffsetTimeOriginal=+05:00")}, Modified, Modified},
        {"digitized and modified", {digitized, modified}, Modified, Modified},
        {"digitized alone", {digitized}, NoDate, FileModified},
        {"an original of zeros and modified", {QStringLiteral("-DateTimeOriginal#=0000:00:00 00:00:00"), modified},
         Modified, Modified},
        {"none", {QStringLiteral("-Make=Canon")}, NoDate, FileModified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing tags adds to those already in a file, so the image is made anew for each case.
        // Otherwise a date from an earlier case would still be there for "digitized alone" or
        // "none".
        QFile::remove(image_);
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("60x40"),
                                                                   QStringLiteral("xc:orange"), image_}));
        ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, c.tags));
        // This has to come after exiftool, which rewrites the file and would give it the current
        // time. The time is passed in ISO form with a trailing Z, since fileTime is in UTC.
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("touch"),
                                       {QStringLiteral("-d"), fileTime.toString(Qt::ISODate), image_}));
        // FileModified leaves the switch and reaches the return at the end, so the function has a
        // value on each path.
        const auto expected = [&](Stand stand) {
            switch (stand) {
            case Original:
                return originalTime;
            case Modified:
                return modifiedTime;
            case NoDate:
                return QDateTime();
            case OriginalAtOffset:
                return originalAtOffset;
            case ModifiedAtOffset:
                return modifiedAtOffset;
            case FileModified:
                break;
            }
            return fileTime;
        };
        auto item = newItem();
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1);
        EXPECT_EQ(item->metadata().captureTime, expected(c.capture))
            << item->metadata().captureTime.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(item->editTime(), expected(c.edit)) << item->editTime().toString(Qt::ISODate).toStdString();
        // The flag is checked for each case but the number only where an offset is expected,
        // because without the flag the number means nothing.
        EXPECT_EQ(item->metadata().hasCaptureOffset, c.offset != -1);
        if (c.offset != -1) {
            EXPECT_EQ(item->metadata().captureOffset, c.offset);
        }
    }
}

TEST_F(MetaDataIORead, OrientationsOneToEight)
{
    for (int o = 1; o <= 8; ++o) {
        // The tag is replaced in the same image on each round, so the stored pixels stay 60 x 40
        // and nothing but the orientation changes.
        ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, {QStringLiteral("-Orientation#=%1").arg(o)}));
        auto item = newItem();
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1) << o;
        EXPECT_EQ(item->orientation(), o);
        // Orientations 5 to 8 include a quarter turn, so width and height change places. 1 to 4
        // turn by half or mirror and keep 60 x 40.
        EXPECT_EQ(item->imageSize(), o >= 5 ? QSize(40, 60) : QSize(60, 40)) << o;
    }
}

TEST_F(MetaDataIORead, SidecarsWinAndFillInByTheirKind)
{
    // The image has one Exif value and two XMP values, so the cases can tell a merge of everything
    // from a merge of the Exif alone.
    ASSERT_TRUE(ExternalTools::exiftoolWrite(
        image_, {QStringLiteral("-Make=NIKON CORPORATION"), QStringLiteral("-XMP-xmp:Rating=4"),
                 QStringLiteral("-XMP-dc:Title=Image title")}));
    const QString sidecar = dir_.filePath(QStringLiteral("other.xmp"));
    // With -o exiftool creates a new file and refuses to replace an existing one, so the sidecar
    // of the previous case is removed first.
    auto writeSidecar = [&](const QStringList& tags) {
        QFile::remove(sidecar);
        QStringList arguments = tags;
        arguments << QStringLiteral("-o") << sidecar;
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("exiftool"), arguments));
    };
    // The rating shows who wins and the title shows who fills in. A base-name sidecar without a
    // rating ends at the image's 4, and with its own rating at 2. A file-name sidecar without one
    // ends at 0, because the image's 4 is XMP and is not taken over.
    const struct {
        BFXmpPathInfo::BFXmpVersion version;
        bool sidecarRating;
        int rating;
        const char* title;
        int kind;
    } cases[] = {
        // A base-name sidecar takes all the image's values it lacks.
        {BFXmpPathInfo::XmpBaseName, false, 4, "Image title", MediaFile::kForeignSidecar},
        {BFXmpPathInfo::XmpBaseName, true, 2, "Image title", MediaFile::kForeignSidecar},
        // A file-name sidecar takes only the image's Exif.
        {BFXmpPathInfo::XmpFileName, false, 0, "", MediaFile::kFullNameSidecar},
        {BFXmpPathInfo::XmpFileName, true, 2, "", MediaFile::kFullNameSidecar},
        {BFXmpPathInfo::XmpMigrationCurrent, false, 4, "Image title", MediaFile::kForeignSidecar},
    };
    for (const auto& c : cases) {
        // A sidecar without a rating still needs some property, so a label is written in its
        // place. It is not one of the values compared below.
        writeSidecar(c.sidecarRating ? QStringList{QStringLiteral("-XMP-xmp:Rating=2")}
                                     : QStringList{QStringLiteral("-XMP-xmp:Label=Blue")});
        auto item = newItem();
        EXPECT_EQ(readWithSidecar(item, sidecar, c.version), 1) << c.version;
        EXPECT_EQ(item->starRating(), c.rating) << c.version << c.sidecarRating;
        EXPECT_EQ(item->metadata().title, QString::fromLatin1(c.title)) << c.version;
        // The image's Exif always fills in.
        EXPECT_EQ(item->metadata().cameraMake, QStringLiteral("Nikon")) << c.version;
        // The kind recorded on the file follows from the version handed in: XmpFileName becomes a
        // full-name sidecar, and the other two versions count as foreign.
        EXPECT_EQ(item->mediaFile().sidecarKind(), c.kind);
        EXPECT_EQ(item->mediaFile().sidecarState(), MediaFile::kSidecarRead);
        EXPECT_TRUE(item->mediaFile().sidecarLastModified().isValid());
    }
}

TEST_F(MetaDataIORead, OwnSidecarsRecordTheirImageAndTheirFormat)
{
    // Make and lens are in the image's Exif. The make shows whether that Exif was merged at all,
    // and the lens shows which side wins when both have one.
    ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, {QStringLiteral("-Make=Canon"), QStringLiteral("-LensModel=Image lens")}));
    const QString sidecar = dir_.filePath(QStringLiteral("photo.jpg.lumivane"));
    const QUuid hash = MetaDataIO::ComputeImageHash(image_);
    auto writeOwn = [&](const QString& attributes) {
        ASSERT_TRUE(MetadataTestFiles::writeFile(sidecar, ownSidecar(attributes).toUtf8()));
    };

    // The current format carries everything: the image's Exif is not merged,
    // and the sidecar's own lens stands.
    writeOwn(QStringLiteral("brackenfoldlumivane:bf_version=\"20210901\" brackenfoldlumivane:lens=\"Own lens\" "
                            "brackenfoldlumivane:image_hash=\"%1\" xmp:Rating=\"3\"")
                 .arg(hash.toString(QUuid::WithoutBraces)));
    auto item = newItem();
    EXPECT_EQ(readWithSidecar(item, sidecar, BFXmpPathInfo::XmpVersion7), 1);
    // The sidecar has no make, so an empty one shows that the image's Exif stayed out. A merge
    // would have given Canon.
    EXPECT_EQ(item->metadata().cameraMake, QString());
    EXPECT_EQ(item->metadata().lensName, QStringLiteral("Own lens"));
    EXPECT_EQ(item->starRating(), 3);
    EXPECT_EQ(item->mediaFile().sidecarState(), MediaFile::kSidecarRead);
    // The recorded hash was written without braces and has to come back equal to the hash of the
    // image beside it. That match is what gives the state kSidecarRead.
    EXPECT_EQ(item->mediaFile().sidecarImageHash(), hash);
    EXPECT_EQ(item->mediaFile().sidecarKind(), MediaFile::kOwnSidecar);

    // An older format merges the image's Exif, whose lens then wins; a
    // sidecar of other content is still read.
    writeOwn(QStringLiteral("brackenfoldlumivane:lens=\"Own lens\" xmp:Rating=\"3\""));
    // A new item is needed, as the old one still holds the lens and rating of the first read.
    item = newItem();
    EXPECT_EQ(readWithSidecar(item, sidecar, BFXmpPathInfo::XmpVersion7), 1);
    EXPECT_EQ(item->metadata().cameraMake, QStringLiteral("Canon"));
    EXPECT_EQ(item->metadata().lensName, QStringLiteral("Image lens"));
    EXPECT_EQ(item->starRating(), 3);
    // This sidecar has no image hash that could match the image, and the state says so. It changes
    // neither the result of 1 nor the rating, which still comes from the sidecar.
    EXPECT_EQ(item->mediaFile().sidecarState(), MediaFile::kSidecarOfOtherContent);
}

// Another raw editor's crop is in the stored frame (60 x 40 here); for
// orientation 6 the stored bottom-left corner of the straightened box
// becomes its upright top-left one and the top-right its bottom-right, and
// the angle turns the other way.
TEST_F(MetaDataIORead, ForeignCropBecomesTheUprightCropOfTheEdit)
{
    // The crop values are fractions of the stored frame: left and right of its 60 pixels, top and
    // bottom of its 40. So the box has its corners at (12, 4) and (54, 28), with the centre at
    // (33, 16).
    const QStringList crop = {QStringLiteral("-Orientation#=6"), QStringLiteral("-XMP-crs:CropTop=0.1"),
                              QStringLiteral("-XMP-crs:CropLeft=0.2"), QStringLiteral("-XMP-crs:CropBottom=0.7"),
                              QStringLiteral("-XMP-crs:CropRight=0.9"), QStringLiteral("-XMP-crs:CropAngle=5")};
    ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, crop));
    auto item = newItem();
    EXPECT_EQ(MetaDataIO().PushMetaData(item), 1);
    // A foreign crop follows no fixed ratio, so the read sets the aspect ratio to Free along with
    // the crop.
    EXPECT_EQ(item->params().value(EditKey::AspectRatio).toString(), QStringLiteral("Free"));
    const CropRotateValue value(item->params().value(EditKey::CropAndRotation).toString(), false);
    ASSERT_TRUE(value.isSet);
    EXPECT_NEAR(value.angle, -5.0, 1e-9);
    // At 5 degrees the box measures about 21.966 by 10.124 pixels from centre to side, which puts
    // its stored bottom-left corner at (10.235, 24.171). The quarter turn maps x, y to 40 - y, x.
    // Left is then 15.829 / 40 = 0.3957 and top 10.235 / 60 = 0.1706.
    EXPECT_NEAR(value.left, 0.395723, 1e-5);
    EXPECT_NEAR(value.top, 0.170588, 1e-5);
    // The stored top-right corner lies at (55.765, 7.829). Right is (40 - 7.829) / 40 = 0.8043 and
    // bottom is 55.765 / 60 = 0.9294.
    EXPECT_NEAR(value.right, 0.804277, 1e-5);
    EXPECT_NEAR(value.bottom, 0.929412, 1e-5);

    // An edit said to be in the pixels already is neither read nor cropped.
    ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, {QStringLiteral("-XMP-crs:AlreadyApplied=true")}));
    // The crop tags are still in the image, since the write above added one tag to them. The new
    // flag alone must therefore keep the crop out of the edit.
    item = newItem();
    EXPECT_EQ(MetaDataIO().PushMetaData(item), 1);
    EXPECT_FALSE(CropRotateValue::isModifiedText(item->params().value(EditKey::CropAndRotation).toString()));
}

// The same stored crop (left 0.2, top 0.1, right 0.9, bottom 0.7, angle 5)
// under each Exif orientation: the stored frame is turned and mirrored back
// upright, and a mirrored picture turns the other way. A quarter turn takes
// the straightened box's corners through the picture's 60 x 40 frame, so
// the box keeps its region of the picture.
TEST_F(MetaDataIORead, ForeignCropFollowsEachOfTheEightOrientations)
{
    const struct
    {
        int orientation;
        // The expected values are fractions of the upright picture, in the order left, top, right,
        // bottom, angle. For 2, a left-right mirror, left is 1 - 0.9 = 0.1 and right is 1 - 0.2 =
        // 0.8. 5 and 7 swap the axes but keep the same pair of corners, so their numbers stay
        // round. 6 and 8 need the other two corners of the tilted box. For 8, the stored top-right
        // (55.765, 7.829) gives left 7.829 / 40 = 0.1957 and top 4.235 / 60 = 0.0706.
        double left, top, right, bottom, angle;
    } cases[] = {
        {1, 0.2, 0.1, 0.9, 0.7, -5}, {2, 0.1, 0.1, 0.8, 0.7, 5},  {3, 0.1, 0.3, 0.8, 0.9, -5},
        {4, 0.2, 0.3, 0.9, 0.9, 5},  {5, 0.1, 0.2, 0.7, 0.9, 5},
        {6, 0.395723, 0.170588, 0.804277, 0.929412, -5},
        {7, 0.3, 0.1, 0.9, 0.8, 5},
        {8, 0.195723, 0.0705877, 0.604277, 0.829412, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        // The same crop is written on each round along with the orientation, so differences
        // between cases come from the orientation alone.
        ASSERT_TRUE(ExternalTools::exiftoolWrite(
            image_, {QStringLiteral("-Orientation#=%1").arg(c.orientation), QStringLiteral("-XMP-crs:CropTop=0.1"),
                     QStringLiteral("-XMP-crs:CropLeft=0.2"), QStringLiteral("-XMP-crs:CropBottom=0.7"),
                     QStringLiteral("-XMP-crs:CropRight=0.9"), QStringLiteral("-XMP-crs:CropAngle=5")}));
        auto item = newItem();
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1);
        EXPECT_EQ(item->orientation(), c.orientation);
        const CropRotateValue value(item->params().value(EditKey::CropAndRotation).toString(), false);
        // The test stops here if no crop was read, so the numbers below are not compared with
        // those of an unset value.
        ASSERT_TRUE(value.isSet);
        EXPECT_NEAR(value.left, c.left, 1e-5);
        EXPECT_NEAR(value.top, c.top, 1e-5);
        EXPECT_NEAR(value.right, c.right, 1e-5);
        EXPECT_NEAR(value.bottom, c.bottom, 1e-5);
        EXPECT_NEAR(value.angle, c.angle, 1e-5);
    }
}

// Another raw editor's straightened crop read and written back into our
// sidecar: the crop fields come out as they went in, for a quarter turn and
// for an upright file.
TEST_F(MetaDataIORead, AForeignCropWrittenBackKeepsItsFields)
{
    // The names and the numbers in fields are paired by index, both when the tags are written and
    // when they are read back, so the two arrays must keep the same order.
    const char* keys[] = {"XMP-crs:CropTop", "XMP-crs:CropLeft", "XMP-crs:CropBottom", "XMP-crs:CropRight",
                          "XMP-crs:CropAngle"};
    const double fields[] = {0.1, 0.2, 0.7, 0.9, 5};
    // The order matters: the upright file comes last, and the check after the loop relies on the
    // image being left with orientation 1.
    for (const int orientation : {6, 1}) {
        SCOPED_TRACE(orientation);
        QStringList tags{QStringLiteral("-Orientation#=%1").arg(orientation)};
        for (int i = 0; i < 5; ++i)
            tags << QStringLiteral("-%1=%2").arg(QLatin1String(keys[i])).arg(fields[i]);
        ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, tags));
        auto item = newItem();
        ASSERT_EQ(MetaDataIO().PushMetaData(item), 1);
        // An unmodified crop would make the round trip below meaningless, so the test makes sure
        // first that the read took it over.
        ASSERT_TRUE(CropRotateValue::isModifiedText(item->params().value(EditKey::CropAndRotation).toString()));
        // From here on the crop goes the other way, from the edit's upright frame back to the
        // stored frame. For orientation 6 that means undoing the exchange of corners, so an error
        // in either direction shows up as a changed field.
        ASSERT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{item}), nullptr), MetaDataIO::SideCarWritten);
        const QString copy = dir_.filePath(QStringLiteral("read.xmp"));
        // QFile::copy does not replace an existing file, so the copy of the previous round has to
        // go first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(MetaDataIO::SideCarWritePath(*item).toString(), copy));
        // The tags are looked up with their group names, such as XMP-crs:CropTop, which are the
        // very names used for writing.
        const QJsonObject written = MetadataTestFiles::exiftoolTags(copy, true);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(written.value(QLatin1String(keys[i])).toDouble(), fields[i], 1e-5) << keys[i];
        // Without this the sidecar just written would lie beside the image in the next round and
        // in the read after the loop, which are meant to start from the image alone.
        QFile::remove(MetaDataIO::SideCarWritePath(*item).toString());
    }
    // Upright, the edit's crop is the fields themselves, the angle turned round.
    auto item = newItem();
    ASSERT_EQ(MetaDataIO().PushMetaData(item), 1);
    // The text form puts the angle first, then left, top, right and bottom. The sign of the angle
    // changes even without any turn.
    EXPECT_EQ(CropRotateValue(item->params().value(EditKey::CropAndRotation).toString(), false).toString(),
              QStringLiteral("{-5,0.2,0.1,0.9,0.7}"));
}

TEST_F(MetaDataIORead, DamagedSidecarGivesWayToTheImage)
{
    ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, {QStringLiteral("-XMP-xmp:Rating=5")}));
    const QString sidecar = dir_.filePath(QStringLiteral("photo.jpg.xmp"));
    ASSERT_TRUE(MetadataTestFiles::writeFile(sidecar, QByteArray("<x:xmpmeta broken")));
    // The rating is XMP, which a readable sidecar of this kind would keep from being merged.
    // Getting the image's 5 below shows that the image was read as if no sidecar had been named.
    auto item = newItem();
    BFXmpPathInfo used;
    EXPECT_EQ(readWithSidecar(item, sidecar, BFXmpPathInfo::XmpFileName, &used), 1);
    // The damage is noted on the item as a sidecar validity of 2, while the read itself still
    // succeeds. The file's own sidecar state says there is none.
    EXPECT_EQ(item->sidecarValidity(), 2);
    EXPECT_EQ(used.version(), BFXmpPathInfo::XmpNone);
    EXPECT_EQ(item->starRating(), 5);
    EXPECT_EQ(item->mediaFile().sidecarState(), MediaFile::kNoSidecar);
    // The damaged sidecar is left as it was.
    EXPECT_EQ(MetadataTestFiles::readFile(sidecar), QByteArray("<x:xmpmeta broken"));
}

// The program's own sidecar may say the size (the image need not be opened),
// but only a side of 1..1000000 pixels is believed; any other makes the read
// fall back to the 60x40 of the image itself. Nothing is written to either
// file.
TEST_F(MetaDataIORead, StoredSizesOutsideTheirBoundsGiveWayToTheImage)
{
    const QString sidecar = dir_.filePath(QStringLiteral("photo.jpg.lumivane"));
    // The bytes are kept from before the first read, so a change made by any of the cases would
    // show in the comparison at the end of the loop.
    const QByteArray imageBytes = MetadataTestFiles::readFile(image_);
    // Both ends of the range are tried: 1000000 and 1 are accepted, 1000001 and 0 are not.
    // 2147483647 is the largest 32-bit signed integer, 99999999999 does not fit in one, and the
    // last case is no number at all. The accepted sizes differ from 60 x 40, so they can only have
    // come from the sidecar.
    const struct {
        const char* x;
        const char* y;
        QSize size;
    } cases[] = {
        {"1000000", "1", QSize(1000000, 1)},
        {"300", "200", QSize(300, 200)},
        {"1000001", "40", QSize(60, 40)},
        {"60", "2147483647", QSize(60, 40)},
        {"99999999999", "40", QSize(60, 40)},
        {"0", "40", QSize(60, 40)},
        {"-60", "40", QSize(60, 40)},
        {"sixty", "40", QSize(60, 40)},
    };
    for (const auto& c : cases) {
        const QByteArray text =
            ownSidecar(QStringLiteral("brackenfoldlumivane:bf_version=\"20210901\" xmp:Rating=\"3\" "
                                      "brackenfoldlumivane:dimension_x=\"%1\" brackenfoldlumivane:dimension_y=\"%2\"")
                           .arg(QLatin1String(c.x), QLatin1String(c.y)))
                .toUtf8();
        ASSERT_TRUE(MetadataTestFiles::writeFile(sidecar, text));
        // A sidecar a minute or more newer than its image is trusted for the size.
        QFile file(sidecar);
        // ReadWrite keeps the text just written, whereas WriteOnly would empty the file. The file
        // has to be open for its time to be set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // 120 seconds is well past the minute. The time is counted from the image's own, so the
        // age of the image does not matter.
        ASSERT_TRUE(file.setFileTime(QFileInfo(image_).lastModified().addSecs(120), QFileDevice::FileModificationTime));
        file.close();
        auto item = newItem();
        EXPECT_EQ(readWithSidecar(item, sidecar, BFXmpPathInfo::XmpVersion7), 1) << c.x << " " << c.y;
        EXPECT_EQ(item->imageSize(), c.size) << c.x << " " << c.y;
        // Refusing the size does not refuse the sidecar: its rating is still taken in each case.
        EXPECT_EQ(item->starRating(), 3) << c.x << " " << c.y;
        EXPECT_EQ(MetadataTestFiles::readFile(sidecar), text);
        EXPECT_EQ(MetadataTestFiles::readFile(image_), imageBytes);
    }
}

TEST_F(MetaDataIORead, DamagedAndTruncatedImagesGiveNothing)
{
    // The good bytes are read before the loop, since each round overwrites this same file.
    const QByteArray jpeg = MetadataTestFiles::readFile(image_);
    // The three inputs are text of the wrong kind, the first 40 bytes of a real JPEG, and an empty
    // file. They fail at different points but must end alike.
    for (const QByteArray& bytes : {QByteArray("not a jpeg at all"), jpeg.left(40), QByteArray()}) {
        ASSERT_TRUE(MetadataTestFiles::writeFile(image_, bytes));
        auto item = newItem();
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 0) << bytes.size();
        // newItem starts the validity at kValid, so the read must have changed it. The next line
        // makes sure it was changed to a verdict and not merely back to unchecked.
        EXPECT_NE(item->mediaFileValidity(), MediaFile::kValid) << bytes.size();
        EXPECT_NE(item->mediaFileValidity(), MediaFile::kValidityUnchecked) << bytes.size();
    }
}

TEST_F(MetaDataIORead, FilesReadToTheEndAreReportedToUsageAnalytics)
{
    // The reports come by queued calls, which need an application.
    int argc = 1;
    char name[] = "metadata_test";
    char* argv[] = {name, nullptr};
    // Qt allows one application object at a time, so one is made only if none exists. It keeps
    // references to argc and argv, which are declared first and so outlive it.
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    Analytics* analytics = Analytics::create();
    ASSERT_NE(analytics, nullptr);
    // The capitals in the suffix are deliberate: the report must give the extension in lower case.
    const QString upper = dir_.filePath(QStringLiteral("Upper.JPG"));
    ASSERT_TRUE(QFile::copy(image_, upper));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(upper, {QStringLiteral("-Make=Canon"), QStringLiteral("-Model=Canon EOS R5"),
                                                     QStringLiteral("-LensModel=RF50mm F1.8 STM")}));
    // A CMYK JPEG fails the header check: read, but not reported.
    const QString cmyk = dir_.filePath(QStringLiteral("cmyk.jpeg"));
    ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"), {image_, QStringLiteral("-colorspace"),
                                                              QStringLiteral("CMYK"), cmyk}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(cmyk, {QStringLiteral("-Make=Unreported"), QStringLiteral("-Model=M")}));
    // The two files take the two outcomes: a result of 1 for the first, which is reported, and 0
    // for the second, which is not.
    for (const QString& path : {upper, cmyk}) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(path));
        EXPECT_EQ(MetaDataIO().PushMetaData(item), path == upper ? 1 : 0);
    }
    // No event loop runs in a test, so the queued reports are delivered by hand. Before this call
    // the sets would still be empty.
    QCoreApplication::sendPostedEvents();
    // Comparing whole sets also rules out extras: neither "jpeg" nor the make "Unreported" from
    // the CMYK file may appear.
    EXPECT_EQ(analytics->extensions(), QSet<QString>{QStringLiteral("jpg")});
    EXPECT_EQ(analytics->cameraMakes(), QSet<QString>{QStringLiteral("Canon")});
    EXPECT_EQ(analytics->cameraModels(), QSet<QString>{QStringLiteral("EOS R5")});
    EXPECT_EQ(analytics->lensNames(), QSet<QString>{QStringLiteral("RF50mm F1.8 STM")});
    // The instance is shared by the process. It is removed here, before an application made by
    // this test is destroyed at the end of the function.
    Analytics::destroyInstance();
}

TEST_F(MetaDataIORead, DocumentsOfTheProgramAreMarkedWhileItRunsAsAnExternalEditor)
{
    const QString document = dir_.filePath(QStringLiteral("layers.psd"));
    ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"), {image_, document}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(document, {QStringLiteral("-XMP-xmp:Rating=3")}));
    // Modes 0 and 1 read the document as usual. In the host mode the read returns 0 and sets the
    // validity to 2, which marks the document and does not mean that its content failed to read.
    const struct {
        int launchMode;
        int result;
        int validity;
    } cases[] = {{0, 1, MediaFile::kValid}, {1, 1, MediaFile::kValid}, {QPSDImageIO::kHostLaunchMode, 0, 2}};
    for (const auto& c : cases) {
        const int mode = c.launchMode;
        // The query is state shared by the whole process. The lambda holds its own copy of the
        // mode, so it does not depend on the loop variable.
        QPSDImageIO::setLaunchModeQuery([mode] { return mode; });
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(document));
        item->setMediaFileValidity(MediaFile::kValid);
        EXPECT_EQ(MetaDataIO().PushMetaData(item), c.result) << mode;
        EXPECT_EQ(item->mediaFileValidity(), c.validity) << mode;
        EXPECT_EQ(item->mediaFile().mediaKind(), MediaFile::kVudivoderDocument) << mode;
        // Read all the same.
        EXPECT_EQ(item->starRating(), 3) << mode;
    }
    // Removing the query keeps the last mode, that of the host, from reaching later tests.
    QPSDImageIO::setLaunchModeQuery(nullptr);
}

TEST_F(MetaDataIORead, RawFilesTakeTheDefaultCropOfTheirOwnCamerasProfile)
{
    // The manager with the test's profiles is held by this object until the test ends.
    RawTestFiles::InstalledManager installed;
    // The default crop is the largest of the profile's picture sizes that fits.
    installed.manager().addProfile(RawTestFiles::makeProfile("Testcam", "TC-1", true, {{60, 40}, {70, 50}}));
    // 50 x 30 would fit in the raw frame as well. If the profile were picked by the sidecar's
    // camera, the size would come out as 50 x 30, so the two profiles tell the choices apart.
    installed.manager().addProfile(RawTestFiles::makeProfile("Othercam", "OC-1", true, {{50, 30}}));
    const QString raw = dir_.filePath(QStringLiteral("shot.nef"));
    ASSERT_TRUE(RawTestFiles::writeRawFile(raw, RawTestFiles::RawFileSpec()));  // 64 x 48 from a Testcam TC-1
    // A sidecar copied from a picture of another camera.
    const QString sidecar = raw + QStringLiteral(".xmp");
    ASSERT_TRUE(MetadataTestFiles::writeFile(
        sidecar, QStringLiteral("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                                "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
                                "tiff:Make=\"Othercam\" tiff:Model=\"OC-1\"/>\n"
                                "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>\n")
                     .toUtf8()));
    for (const bool withSidecar : {false, true}) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(raw));
        BFXmpPathInfo info{FilePathString(raw)};
        // Without a sidecar the info points at the raw file itself with the version XmpNone.
        info.setXmpPath(withSidecar ? sidecar : raw, withSidecar ? BFXmpPathInfo::XmpFileName : BFXmpPathInfo::XmpNone);
        VirtualMediaItem virtualItem(MediaList{item});
        EXPECT_EQ(MetaDataIO().PushMetaData(virtualItem, info), 1) << withSidecar;
        // The raw frame is 64 x 48, so 70 x 50 does not fit and 60 x 40 is the largest that does.
        // The size is the same with and without the sidecar, although the make shown to the user
        // changes to the sidecar's on the next line.
        EXPECT_EQ(item->imageSize(), QSize(60, 40)) << withSidecar;
        EXPECT_EQ(item->metadata().cameraMake, withSidecar ? QStringLiteral("Othercam") : QStringLiteral("Testcam"));
    }
}

} // namespace

namespace {

// An XMP packet of one rdf:Description per body, namespaces declared on each.
QByteArray xmpPacket(const QStringList& descriptions)
{
    QString text = QStringLiteral("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                                  "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                  "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n");
    // A body starts inside the opening tag of its description: first come attributes, then it must
    // close that tag with > itself, then it may add child elements. The end tag is supplied here.
    // Leaving out the > gives a packet that is not well-formed.
    for (const QString& body : descriptions) {
        text += QStringLiteral(
                    "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                    "xmlns:brackenfoldlumivane=\"http://ns.lumivane.com/lumivane#\" "
                    "xmlns:MicrosoftPhoto=\"http://ns.microsoft.com/photo/1.0/\" "
                    "xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\" %1</rdf:Description>\n")
                    .arg(body);
    }
    return (text + QStringLiteral("</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>\n")).toUtf8();
}

} // namespace

// Rating, label, flag, title, description, contacts and keywords, each by
// its exact key: a key spelt in another case is another key, a packet that
// repeats a property gives none, and a file without XMP keeps every default.
TEST_F(MetaDataIORead, DescriptiveFieldsComeFromTheirExactXmpKeys)
{
    const QString packetPath = dir_.filePath(QStringLiteral("packet.xmp"));
    // Each case uses either tags or descriptions. If there are descriptions, the tags are not
    // looked at.
    const struct {
        const char* name;
        QStringList tags;          // exiftool assignments
        QStringList descriptions;  // else a raw packet of these
        int rating;
        const char* label;
        int flag;
        const char* title;
        const char* description;
        const char* contact;
        const char* email;
        const char* address;
        QStringList keywords;
    } cases[] = {
        {"by exiftool's tags",
         {QStringLiteral("-XMP-xmp:Rating=4"), QStringLiteral("-XMP-xmp:Label=yellow"),
          QStringLiteral("-XMP-dc:Title=Heron"), QStringLiteral("-XMP-dc:Description=At the weir"),
          QStringLiteral("-XMP-dc:Creator=Ann Example"), QStringLiteral("-XMP-iptcCore:CreatorWorkEmail=ann@example.org"),
          QStringLiteral("-XMP-iptcCore:CreatorAddress=1 Quay Street"), QStringLiteral("-XMP-dc:Subject=Heron"),
          QStringLiteral("-XMP-dc:Subject=River")},
         {},
         4, "Yellow", 0, "Heron", "At the weir", "Ann Example", "ann@example.org", "1 Quay Street",
         {QStringLiteral("Heron"), QStringLiteral("River")}},
        {"keys in another case",
         {},
         {QStringLiteral("xmp:rating=\"5\" xmp:label=\"Red\" xmp:Label=\"pUrPlE\" MicrosoftPhoto:Rating=\"60\" "
                         "brackenfoldlumivane:PickFlag=\"2\" brackenfoldlumivane:pickflag=\"1\">"
                         "<dc:Title><rdf:Alt><rdf:li xml:lang=\"x-default\">Not the title</rdf:li></rdf:Alt></dc:Title>"
                         "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Mist</rdf:li></rdf:Alt>"
                         "</dc:description><dc:Subject><rdf:Bag><rdf:li>Not a keyword</rdf:li></rdf:Bag></dc:Subject>"
                         "<Iptc4xmpCore:CreatorContactInfo rdf:parseType=\"Resource\">"
                         "<Iptc4xmpCore:ciEmailWork>not@example.org</Iptc4xmpCore:ciEmailWork>"
                         "<Iptc4xmpCore:CiAdrExtadr>2 Mill Lane</Iptc4xmpCore:CiAdrExtadr>"
                         "</Iptc4xmpCore:CreatorContactInfo>")},
         3, "Purple", 1, "", "Mist", "", "", "2 Mill Lane", {}},
        // Invalid RDF, which the XMP toolkit refuses whole; the Exif still reads.
        {"a property repeated over descriptions",
         {},
         {QStringLiteral("xmp:Rating=\"2\" xmp:Label=\"Green\">"),
          QStringLiteral("xmp:Rating=\"5\" brackenfoldlumivane:pickflag=\"2\">")},
         0, "", 0, "", "", "", "", "", {}},
        {"no XMP", {QStringLiteral("-Make=Canon")}, {}, 0, "", 0, "", "", "", "", "", {}},
    };
    for (const auto& c : cases) {
        // Starting from a bare image keeps the properties of one case from filling gaps in the
        // next, which matters most for the last case, where defaults are expected.
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("60x40"),
                                                                    QStringLiteral("xc:orange"), image_}));
        if (!c.descriptions.isEmpty()) {
            ASSERT_TRUE(MetadataTestFiles::writeFile(packetPath, xmpPacket(c.descriptions)));
            // The packet is put in as one block, so its unusual spellings and the repeated
            // property reach the file unchanged. Single tag assignments go by exiftool's own names
            // and could not write them.
            ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, {QStringLiteral("-xmp<=") + packetPath}));
        } else {
            ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, c.tags));
        }
        auto item = newItem();
        // The refused packet counts as a successful read too: losing the XMP does not make the
        // image unreadable.
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1) << c.name;
        const ImageMediaItemMetadata m = item->metadata();
        // In the second case xmp:rating is another key and is passed over, so the 3 comes from the
        // MicrosoftPhoto rating of 60. The label comes from xmp:Label and is brought to the form
        // "Purple", and the flag is the 1 of pickflag, not the 2 of PickFlag.
        EXPECT_EQ(item->starRating(), c.rating) << c.name;
        EXPECT_EQ(item->colorLabel(), QLatin1String(c.label)) << c.name;
        EXPECT_EQ(item->pickFlag(), c.flag) << c.name;
        EXPECT_EQ(m.title, QLatin1String(c.title)) << c.name;
        EXPECT_EQ(m.description, QLatin1String(c.description)) << c.name;
        EXPECT_EQ(m.contactName, QLatin1String(c.contact)) << c.name;
        EXPECT_EQ(m.contactEmail, QLatin1String(c.email)) << c.name;
        EXPECT_EQ(m.contactAddress, QLatin1String(c.address)) << c.name;
        // The expected keywords are built as a set, as the item gives them, so the order in the
        // file is not part of the test. An empty list expects an empty set.
        QSet<VirtualPath> keywords;
        for (const QString& keyword : c.keywords)
            keywords.insert(VirtualPath(VirtualPath::KeywordScheme, keyword));
        EXPECT_EQ(item->virtualPaths().keywords(), keywords) << c.name;
    }
}

namespace {

// The offset of the first segment with this marker (its 0xFF), or -1.
int segmentAt(const QByteArray& jpeg, int marker)
{
    // The two bytes of the start-of-image marker have no length, so the walk begins behind them.
    int at = 2;
    // The loop needs four bytes, two for the marker and two for the length. The casts matter
    // because char may be signed, and 0xFF would then compare as -1.
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        if (uchar(jpeg[at + 1]) == marker)
            return at;
        // The length is stored high byte first and counts its own two bytes but not the marker.
        // With length bytes 0x00 0x10 the next segment begins 2 + 16 = 18 bytes further on.
        // Compressed data follows the scan header, so the walk is of use up to that segment and
        // not beyond it.
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    return -1;
}

} // namespace

// The JPEG header check refuses CMYK, too many pixels and headers libjpeg
// cannot read (an invalid file, 1), each with its own validity, Exif read or not; plain grey,
// colour and progressive files pass.
TEST_F(MetaDataIORead, TheJpegHeaderCheckRefusesByItsKind)
{
    ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, {QStringLiteral("-Make=Canon"), QStringLiteral("-XMP-xmp:Rating=2")}));
    const QByteArray plain = MetadataTestFiles::readFile(image_);
    // These are the baseline frame header, the first Huffman table and the scan header.
    const int sof = segmentAt(plain, 0xC0);
    const int dht = segmentAt(plain, 0xC4);
    const int sos = segmentAt(plain, 0xDA);
    // The offsets are used below to overwrite bytes, and a -1 for a missing segment would put
    // those bytes in the wrong place.
    ASSERT_TRUE(sof > 0 && dht > 0 && sos > 0);
    QByteArray tooBig = plain;  // 30000 x 25000 pixels
    // In the frame header the marker, the length and one byte of precision come first, so the
    // height is at offsets 5 and 6 and the width at 7 and 8, high byte first. This makes the
    // height 30000 and the width 25000, or 750 million pixels, without any pixel data to match.
    tooBig[sof + 5] = char(30000 >> 8);
    tooBig[sof + 6] = char(30000 & 0xFF);
    tooBig[sof + 7] = char(25000 >> 8);
    tooBig[sof + 8] = char(25000 & 0xFF);
    QByteArray badTable = plain;  // a Huffman table numbered 5
    // The byte after the length holds the table's class in its upper half and its number in the
    // lower one. libjpeg has room for the numbers 0 to 3.
    badTable[dht + 4] = char(0x05);
    QByteArray badScan = plain;  // a scan of a component the frame lacks
    // Offset 4 holds the number of components in the scan, and offset 5 the identifier of the
    // first of them.
    badScan[sos + 5] = char(0x7F);

    // A failed conversion gives empty bytes, which the loop refuses before writing them. The one
    // output path can be used again because its content is read at once.
    auto convertedTo = [this](const QStringList& options) {
        const QString path = dir_.filePath(QStringLiteral("converted.jpg"));
        QStringList arguments{image_};
        arguments << options << path;
        return ExternalTools::run(QStringLiteral("convert"), arguments) ? MetadataTestFiles::readFile(path) : QByteArray();
    };
    // The table is filled while image_ is still the good file, since the conversions read from it.
    // The loop afterwards overwrites that file with each case in turn.
    const struct {
        const char* name;
        QByteArray bytes;
        int validity;
    } cases[] = {
        {"plain", plain, MediaFile::kValid},
        {"grey", convertedTo({QStringLiteral("-colorspace"), QStringLiteral("Gray")}), MediaFile::kValid},
        {"progressive", convertedTo({QStringLiteral("-interlace"), QStringLiteral("JPEG")}), MediaFile::kValid},
        {"CMYK", convertedTo({QStringLiteral("-colorspace"), QStringLiteral("CMYK")}), 6},
        {"over the pixel limit", tooBig, 7},
        {"a table libjpeg refuses", badTable, 1},
        {"a scan of no component", badScan, 1},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        ASSERT_TRUE(MetadataTestFiles::writeFile(image_, c.bytes));
        auto item = newItem();
        // Any verdict other than kValid goes with a result of 0, so the two expectations cannot
        // drift apart in the table.
        EXPECT_EQ(MetaDataIO().PushMetaData(item), c.validity == MediaFile::kValid ? 1 : 0) << c.name;
        EXPECT_EQ(item->mediaFileValidity(), c.validity) << c.name;
        // Exiv2 reads the metadata of each all the same.
        EXPECT_EQ(item->metadata().cameraMake, QStringLiteral("Canon")) << c.name;
    }
}

// A DNG's neutral and white point come from its colour tags in the bytes the
// read holds, the values its own reader gives for the file.
TEST_F(MetaDataIORead, DngColourFactsAreThoseOfItsReader)
{
    for (const bool matrix : {true, false}) {
        // ImageMagick chooses the format by the suffix, so the picture is written as a TIFF and
        // then renamed. A DNG is built on TIFF, and the tags added below make it one.
        const QString made = dir_.filePath(QStringLiteral("made.tif"));
        const QString dng = dir_.filePath(matrix ? QStringLiteral("matrix.dng") : QStringLiteral("plain.dng"));
        ASSERT_TRUE(ExternalTools::run(QStringLiteral("convert"),
                                       {QStringLiteral("-size"), QStringLiteral("64x48"),
                                        QStringLiteral("gradient:orange-blue"), QStringLiteral("-depth"),
                                        QStringLiteral("16"), made}));
        ASSERT_TRUE(QFile::rename(made, dng));
        QStringList tags{QStringLiteral("-DNGVersion=1.4.0.0"), QStringLiteral("-UniqueCameraModel=Test Camera"),
                         QStringLiteral("-AsShotNeutral=0.5 1 0.625")};
        // The matrix is the single difference between the two rounds. Its nine numbers are three
        // for each of three channels, while the neutral is written in both rounds.
        if (matrix)
            tags << QStringLiteral("-ColorMatrix1=0.8 -0.1 -0.1 -0.2 1.1 0.1 0 0.2 0.6")
                 << QStringLiteral("-CalibrationIlluminant1#=21");
        ASSERT_TRUE(ExternalTools::exiftoolWrite(dng, tags));
        // The channels are counted by the colour matrix: without one, no
        // neutral, and the white point is the default one.
        ImageIODNG reader(dng);
        double r = 0, g = 0, b = 0, x = 0, y = 0;
        // The reader is asked first, on the finished file, so its answers can serve as the
        // expected values below.
        ASSERT_EQ(reader.readCameraNeutral(r, g, b), matrix);
        ASSERT_TRUE(reader.readWhiteXY(x, y));

        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(dng));
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1) << matrix;
        const ImageMediaItemMetadata m = item->metadata();
        EXPECT_EQ(m.hasCamNeutral, matrix);
        if (matrix) {
            EXPECT_FLOAT_EQ(m.camNeutral[0], 0.5f);
            EXPECT_FLOAT_EQ(m.camNeutral[1], 1.0f);
            EXPECT_FLOAT_EQ(m.camNeutral[2], 0.625f);
            // The neutral is compared with the written number and with the reader's as well, so
            // both ways of reading the file must agree.
            EXPECT_FLOAT_EQ(m.camNeutral[2], float(b));
        }
        // The white point is expected in both rounds, as the reader falls back to its default when
        // there is no matrix.
        ASSERT_TRUE(m.hasWhitePoint) << matrix;
        EXPECT_DOUBLE_EQ(m.whiteX, x) << matrix;
        EXPECT_DOUBLE_EQ(m.whiteY, y) << matrix;
        EXPECT_EQ(item->imageSize(), QSize(64, 48)) << matrix;
    }
}

// Damaged raw files, cut short or with samples overwritten: the read ends
// without an exception reaching its caller. The raw readers turn their own
// failures into no value, so nothing is logged as thrown; a cut file has no
// size to read and is unusable (1).
TEST_F(MetaDataIORead, DamagedRawFilesEndTheReadSoundly)
{
    const QString whole = dir_.filePath(QStringLiteral("whole.dng"));
    RawTestFiles::RawFileSpec spec;
    ASSERT_TRUE(RawTestFiles::writeRawFile(whole, spec));
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    in.close();
    // For keep it is the number of bytes left. A -1 for overwriteAt means nothing is overwritten,
    // and a -1 for result or validity means that value is not checked, because overwritten samples
    // may or may not still be readable.
    const struct Case {
        const char* name;
        int keep;
        int overwriteAt;
        int result;
        int validity;
    } cases[] = {
        {"cut.dng", int(bytes.size() / 2), -1, 0, 1},
        {"cut.nef", int(bytes.size() / 2), -1, 0, 1},
        {"samples.dng", int(bytes.size()), int(bytes.size() / 4), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = bytes.left(c.keep);
        // Twelve bytes are replaced by twelve, so the file keeps its length and the offsets stored
        // in it still point where they did.
        if (c.overwriteAt >= 0)
            damaged.replace(c.overwriteAt, 12, QByteArray(12, char(0xFF)));
        const QString path = dir_.filePath(QString::fromLatin1(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged);
        out.close();
        // The log is opened just before the read, so lines printed while the file was prepared are
        // not counted.
        ConsoleLines log;
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(path));
        item->setMediaFileValidity(MediaFile::kValid);
        // The read is not expected to return -2, so this value would remain if an exception cut
        // the assignment short.
        int result = -2;
        EXPECT_NO_THROW(result = MetaDataIO().PushMetaData(item));
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result);
        }
        if (c.validity >= 0) {
            EXPECT_EQ(item->mediaFile().validity(), c.validity);
        }
        // An exception caught inside the read would not show in the check above, but it would
        // leave this line in the log.
        EXPECT_LE(log.count(QStringLiteral("threw exception")), 0);
    }
}

// A file whose suffix is on the exception list, in any case, is marked apart
// when its metadata cannot be read; any other unread raw file is invalid.
TEST_F(MetaDataIORead, UnreadFilesWithAnExceptedSuffixAreMarkedApart)
{
    // The three files have the same content, so the suffix alone decides between the validity 2
    // and the validity 1.
    const struct Case {
        const char* name;
        int validity;
    } cases[] = {{"unread.x3f", 2}, {"unread.X3F", 2}, {"unread.nef", 1}};
    for (const Case& c : cases) {
        const QString path = dir_.filePath(QString::fromLatin1(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not a raw file");
        out.close();
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(path));
        item->setMediaFileValidity(MediaFile::kValid);
        // The mark changes the validity and not the result: an excepted file counts as unread too.
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 0) << c.name;
        EXPECT_EQ(item->mediaFile().validity(), c.validity) << c.name;
    }
}

// The ISO speed is the number the printed value starts with.
TEST_F(MetaDataIORead, IsoSpeedsFromSmallToLarge)
{
    // 51200 is above 32767, so it would come out wrong if the 16-bit Exif value were taken as
    // signed.
    for (const int iso : {50, 400, 6400, 51200}) {
        ASSERT_TRUE(ExternalTools::exiftoolWrite(image_, {QStringLiteral("-ISO=%1").arg(iso)}));
        auto item = newItem();
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1);
        EXPECT_EQ(item->metadata().iso, iso);
    }
}

namespace {

// Exposure times and lens specifications as their printed forms give them:
// the usual fractions and the specification's numbers come from the values,
// the rest from the library's print, with the same results.
TEST_F(MetaDataIORead, ExposureTimesAndLensSpecificationsAsPrinted)
{
    // The exposure is brought to one form whatever the fraction: 10/2500 becomes 1/250, and 3/10
    // becomes 0.3. Zero and a zero denominator are given as stored, without a unit. 4294967295 is
    // the largest value a 32-bit unsigned part can hold. The lens numbers are shortest and longest
    // focal length, then the aperture at each, and equal pairs are shown once: 50, 50, 1.4, 1.4
    // gives "50mm f/1.4".
    const struct {
        const char* exposure;
        const char* time;
        const char* specification;
        const char* lens;
    } cases[] = {
        {"1/250", "1/250 s", "24/1 70/1 28/10 28/10", "24-70mm f/2.8"},
        {"10/2500", "1/250 s", "18/1 55/1 35/10 56/10", "18-55mm f/3.5-5.6"},
        {"1/1", "1.0 s", "50/1 50/1 14/10 14/10", "50mm f/1.4"},
        {"4294967295/4294967295", "1.0 s", "24/1 70/1 0/0 28/10", "24-70mm-2.8"},
        {"1/4294967295", "1/4294967295 s", "0/1 0/1 0/1 0/1", ""},
        {"30/1", "30.0 s", "105/1 105/1 28/10 28/10", "105mm f/2.8"},
        {"3/10", "0.3 s", "24/1 70/1 28/10 28/10", "24-70mm f/2.8"},
        {"4/2", "2.0 s", "24/1 70/1 28/10 28/10", "24-70mm f/2.8"},
        {"2/3", "0.7 s", "24/1 70/1 28/10 28/10", "24-70mm f/2.8"},
        {"0/1", "0/1", "24/1 70/1 28/10 28/10", "24-70mm f/2.8"},
        {"1/0", "1/0", "24/1 70/1 28/10 28/10", "24-70mm f/2.8"},
    };
    for (const auto& c : cases) {
        {
            // The values are written with Exiv2 so that the fractions are stored exactly as given,
            // 10/2500 unreduced and 1/0 included. The block ends before the read, which closes the
            // image first.
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(image_).toStdString());
            image->readMetadata();
            Exiv2::ExifData& exif = image->exifData();
            // Adding appends without looking for an existing entry, so without this the values of
            // earlier rounds would stay in front of the new ones.
            exif.clear();
            exif["Exif.Image.Make"] = "FUJIFILM";
            Exiv2::URationalValue time;
            // Exiv2 returns 0 when the text was parsed, so a mistyped fraction in the table stops
            // the test here and not in the comparison.
            ASSERT_EQ(time.read(c.exposure), 0);
            exif.add(Exiv2::ExifKey("Exif.Photo.ExposureTime"), &time);
            Exiv2::URationalValue specification;
            ASSERT_EQ(specification.read(c.specification), 0);
            exif.add(Exiv2::ExifKey("Exif.Photo.LensSpecification"), &specification);
            image->writeMetadata();
        }
        auto item = newItem();
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1) << c.exposure;
        EXPECT_EQ(item->metadata().exposureTime, QString::fromLatin1(c.time)) << c.exposure;
        // No lens name was written, so the text can only come from the four numbers. Four zeros
        // give an empty name, and an unknown first aperture of 0/0 gives the library's own form
        // "24-70mm-2.8".
        EXPECT_EQ(item->metadata().lensName, QString::fromLatin1(c.lens)) << c.specification;
    }
}

} // namespace
