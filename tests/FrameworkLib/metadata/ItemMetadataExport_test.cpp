// JPEG and TIFF files written from a catalog item carry the metadata of the
// item's file and sidecar, trimmed by the save options, with the writer's
// own facts (size, orientation, profile) and fresh thumbnails.
#include <gtest/gtest.h>

#include "BFXmpPathInfo.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "JpegImageIO2.h"
#include "MediaItem.h"
#include "MetadataTestFiles.h"
#include "ProgressAbortDelegate.h"
#include "RawCaptureValues.h"
#include "RawTestFiles.h"
#include "TiffImageIO2.h"
#include "TiffTestFiles.h"
#include "XMPLibInitContainer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using namespace MetadataTestFiles;

namespace {

// A key the file lacks reads as an empty string, which is what lets a test write "" for "must not
// be there". The lookup goes through findKey because operator[] on the Exif data would insert the
// key it was asked for.
std::string exifText(Exiv2::Image& image, const char* key)
{
    const auto it = image.exifData().findKey(Exiv2::ExifKey(key));
    return it == image.exifData().end() ? std::string() : it->toString();
}

// Matches the bare tag number in whatever group it sits, so a tag is found even if the written
// file holds it in another directory than the source did.
bool hasExifTag(Exiv2::Image& image, uint16_t tag)
{
    for (const Exiv2::Exifdatum& datum : image.exifData())
        if (datum.tag() == tag)
            return true;
    return false;
}

std::string xmpText(Exiv2::Image& image, const char* key)
{
    // XmpKey throws on a prefix Exiv2 does not know, so a key with the program's own prefix can be
    // looked up only once that prefix is registered.
    const auto it = image.xmpData().findKey(Exiv2::XmpKey(key));
    return it == image.xmpData().end() ? std::string() : it->toString();
}

std::string iptcText(Exiv2::Image& image, const char* key)
{
    const auto it = image.iptcData().findKey(Exiv2::IptcKey(key));
    return it == image.iptcData().end() ? std::string() : it->toString();
}

// The text of key in the family its prefix names (Exif., Iptc. or Xmp.);
// empty when the file does not have it.
std::string fieldText(Exiv2::Image& image, const std::string& key)
{
    // rfind with start position 0 can match at the very beginning and nowhere else, so this is a
    // "starts with" test. Whatever is neither Exif nor IPTC is treated as XMP; a mistyped family
    // therefore ends in an XmpKey exception rather than in an empty text that could pass for an
    // absent field.
    if (key.rfind("Exif.", 0) == 0)
        return exifText(image, key.c_str());
    if (key.rfind("Iptc.", 0) == 0)
        return iptcText(image, key.c_str());
    return xmpText(image, key.c_str());
}

// One expected key and its text. The key is a borrowed pointer, so it has to outlive the check;
// the tests pass string literals.
struct Field {
    const char* key;
    std::string text;
};

// Every key has the given text ("" where the file must not have it).
void expectFields(Exiv2::Image& image, std::initializer_list<Field> fields)
{
    // EXPECT rather than ASSERT: one wrong field does not hide the others, and the key printed
    // with each failure tells which it was.
    for (const Field& field : fields)
        EXPECT_EQ(fieldText(image, field.key), field.text) << field.key;
}

// The ids of the image resource blocks, in order.
std::vector<int> resourceIds(const QByteArray& blocks)
{
    // Walks Photoshop image resource blocks: a 4-byte signature, a 2-byte id, a name with a length
    // byte, a 4-byte big-endian size, then the data. 12 is the smallest block, with an empty name
    // and no data (4 + 2 + 2 + 4). The walk ends at the first place that does not begin with the
    // signature.
    std::vector<int> ids;
    int at = 0;
    while (at + 12 <= blocks.size() && blocks.mid(at, 4) == "8BIM") {
        // The casts to uint8_t matter where char is signed: a byte of 0x80 or more would otherwise
        // become a negative int and set all the higher bits of the result.
        const int id = (uint8_t(blocks[at + 4]) << 8) | uint8_t(blocks[at + 5]);
        const int nameLength = uint8_t(blocks[at + 6]);
        // Length byte and name together are padded to an even count. An empty name takes (0 + 2) &
        // ~1 = 2 bytes, a name of 3 takes 4, and a name of 2 also takes 4, one of them padding.
        const int sizeAt = at + 6 + ((nameLength + 2) & ~1);
        const int size = (uint8_t(blocks[sizeAt]) << 24) | (uint8_t(blocks[sizeAt + 1]) << 16) |
                         (uint8_t(blocks[sizeAt + 2]) << 8) | uint8_t(blocks[sizeAt + 3]);
        ids.push_back(id);
        // The data is padded to even as well, while the size field holds the unpadded count. With
        // an empty name and 5 bytes of data, sizeAt is at + 8 and the next block starts at at + 8
        // + 4 + 6 = at + 18.
        at = sizeAt + 4 + ((size + 1) & ~1);
    }
    return ids;
}

// The raw value of a tag, for values that are parsed rather than compared as text; empty when the
// tag is absent, which resourceIds turns into an empty list.
QByteArray exifBytes(Exiv2::Image& image, const char* key)
{
    const auto it = image.exifData().findKey(Exiv2::ExifKey(key));
    if (it == image.exifData().end())
        return QByteArray();
    QByteArray bytes(int(it->size()), '\0');
    // The byte order has no effect on a value made of single bytes, hence the "invalid" one. The
    // buffer was sized from the datum just before, as copy writes without knowing the room it has.
    it->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::invalidByteOrder);
    return bytes;
}

// Gives each test a folder of its own with a source JPEG, its sidecar, a plain item pointing at
// the source and three thumbnails. All of it is rebuilt by SetUp, so a test may rewrite or damage
// the source and the sidecar without touching the next one. Most tests export through exportItem
// and then check the reopened file with expectFields.
class ItemMetadataExportTest : public ::testing::Test
{
protected:
    // The static local is built once, before the first SetUp writes any XMP, and lives until the
    // process ends, so every test of the suite shares it.
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    void SetUp() override
    {
        source_ = dir_.filePath("source.jpg");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // source being there.
        ASSERT_TRUE(writeFile(source_, jpegOf(120, 80, 200, 100, 50)));
        std::unique_ptr<Exiv2::Image> image = openFile(source_);
        ASSERT_TRUE(image);
        Exiv2::ExifData& exif = image->exifData();
        exif["Exif.Image.Make"] = "Cam";
        // The C++ type chooses the Exif type that is stored: uint16_t makes a SHORT, uint32_t a
        // LONG. Orientation 6 means a quarter turn, so an export that copied it would show its
        // upright pixels turned.
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.ImageWidth"] = uint32_t(120);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = Exiv2::URational(10, 1);
        exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(300, 1);
        // Three digits here against the two that the JPEG test expects, so a plain copy of the
        // value would be noticed.
        exif["Exif.Photo.SubSecTime"] = "123";
        // A value of undefined bytes under a tag given by number. The tests look for the same
        // number in the output with hasExifTag.
        Exiv2::DataValue layers(reinterpret_cast<const Exiv2::byte*>("layers"), 6);
        exif.add(Exiv2::ExifKey(0x935c, "Photo"), &layers);
        // 16 x 16, a size that none of the handed-in thumbnails has, so an old thumbnail carried
        // over from the source cannot be taken for a new one.
        const QByteArray oldThumb = jpegOf(16, 16, 0, 0, 0);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(oldThumb.constData()),
                                                oldThumb.size());
        image->iptcData()["Iptc.Application2.Byline"] = "Ann";
        image->xmpData()["Xmp.dc.title"] = "File title";
        // The same location a second time, in XMP: removing the Exif tags alone would still give
        // the place away.
        image->xmpData()["Xmp.exif.GPSLatitude"] = "10,0.0N";
        // Kept in a member so that the tests can show that the output's profile is a different
        // one.
        profile_ = otherRgbProfile();
        // setIccProfile takes its buffer by non-const reference, so it needs a named object and
        // not a temporary.
        Exiv2::DataBuf icc(reinterpret_cast<const Exiv2::byte*>(profile_.constData()), profile_.size());
        image->setIccProfile(icc);
        // Until this call the changes exist in memory alone; the export reads the file on disk.
        image->writeMetadata();

        // The sidecar adds a caption; its title loses against the file's.
        std::unique_ptr<Exiv2::Image> sidecar(Exiv2::ImageFactory::create(Exiv2::ImageType::xmp,
                                                                          QFile::encodeName(dir_.filePath("source.jpg.xmp")).toStdString())
                                                  .release());
        sidecar->xmpData()["Xmp.dc.title"] = "Sidecar title";
        sidecar->xmpData()["Xmp.dc.description"] = "Sidecar caption";
        sidecar->writeMetadata();

        // No title, rating or contact is set on this item. Tests that export it see what the file
        // and the sidecar hold; tests of catalog values build an ImageMediaItem instead.
        item_ = MediaItem(QUuid::createUuid(), MediaItem::ImageItem);
        item_.setFilePath(FilePathString(source_));
        // Sizes 30 x 20, 40 x 25 and 50 x 30, smallest first. The order counts: the JPEG test
        // expects the first one as Exif thumbnail, and the TIFF test asks the reader for exactly
        // 30 x 20.
        for (int i = 0; i < 3; ++i) {
            ThumbnailData thumbnail;
            thumbnail.width = 30 + 10 * i;
            thumbnail.height = 20 + 5 * i;
            thumbnail.jpegData = jpegOf(thumbnail.width, thumbnail.height, 0, 250, 0);
            thumbnails_.append(thumbnail);
        }
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // The 60 x 40 picture every export writes.
    static BFImageBufferPtr picture() { return solidImage(60, 40, 10, 20, 30); }

    // The writer a destination's ending asks for: TIFF for .tif, else JPEG.
    static std::unique_ptr<ImageIO2> writerFor(const QString& name)
    {
        // Looks at the ending alone, so a bare ".tif" works as well as a whole name. The writers
        // are made with an empty path because each write call is given its destination.
        if (name.endsWith(QLatin1String(".tif")))
            return std::make_unique<TiffImageIO2>(QString());
        return std::make_unique<JpegImageIO2>(QString());
    }

    // The metadata of the file a write made; null, with a failure recorded,
    // when the write failed or Exiv2 cannot open its file.
    static std::unique_ptr<Exiv2::Image> openWritten(const WriteImageResult& result, const QString& file)
    {
        // EXPECT and a null return, since gtest's ASSERT macros cannot be used in a function that
        // returns a value. Callers therefore have to assert the pointer before they use it.
        EXPECT_TRUE(result.Succeeded()) << file.toStdString() << ": " << result.failureDetail.toStdString();
        if (!result.Succeeded())
            return nullptr;
        std::unique_ptr<Exiv2::Image> image = openFile(file);
        EXPECT_TRUE(image) << file.toStdString();
        return image;
    }

    // Exports the picture with item's metadata to name in the folder, and
    // opens the result as openWritten does.
    std::unique_ptr<Exiv2::Image> exportItem(const MediaItem& item, const QString& name)
    {
        // Always hands in the fixture's thumbnails and no progress delegate, so these exports
        // cannot be aborted. The ending of the name decides the format.
        const QString out = path(name);
        return openWritten(writerFor(name)->writeImageWithItemMetadata(picture(), item, thumbnails_, out, nullptr),
                           out);
    }

    // Deletes the folder and all that was written there when the fixture goes away.
    QTemporaryDir dir_;
    QString source_;
    QByteArray profile_;
    MediaItem item_;
    ThumbnailDataList thumbnails_;
};

TEST_F(ItemMetadataExportTest, JpegCarriesSourceMetadataWithItsOwnFacts)
{
    std::unique_ptr<Exiv2::Image> written = exportItem(item_, "out.jpg");
    ASSERT_TRUE(written);
    // Exiv2 prints a language alternative with its language in front, hence the lang="x-default"
    // in the expected titles and captions. The title is the file's and the caption the sidecar's,
    // which shows both the merge and who wins when both have a value.
    expectFields(*written, {
        {"Exif.Image.Make", "Cam"},
        {"Iptc.Application2.Byline", "Ann"},
        {"Xmp.dc.title", "lang=\"x-default\" File title"},
        {"Xmp.dc.description", "lang=\"x-default\" Sidecar caption"},
        // Location goes, by default; the altitude alone tells nothing of where.
        {"Exif.GPSInfo.GPSLatitude", ""},
        {"Xmp.exif.GPSLatitude", ""},
        {"Exif.GPSInfo.GPSAltitude", "300/1"},
        {"Exif.Photo.SubSecTime", "12"},
        // The writer's facts, not the source's.
        {"Exif.Image.Orientation", "1"},
        {"Xmp.tiff.Orientation", "1"},
        {"Exif.Image.ImageWidth", ""},
        {"Exif.Photo.PixelXDimension", "60"},
    });
    EXPECT_FALSE(exifText(*written, "Exif.Image.Software").empty());
    // Asserted first, because the next check reads through the profile's data pointer.
    ASSERT_TRUE(written->iccProfileDefined());
    EXPECT_NE(QByteArray(reinterpret_cast<const char*>(written->iccProfile()->pData_), written->iccProfile()->size_),
              profile_);
    // The source's layer data is a TIFF tag and goes; the Exif thumbnail is
    // the first given one.
    EXPECT_FALSE(hasExifTag(*written, 0x935c));
    // Compared byte for byte: the thumbnail has to be embedded as it was handed in, without being
    // coded again.
    const Exiv2::DataBuf thumb = Exiv2::ExifThumbC(written->exifData()).copy();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(thumb.pData_), thumb.size_), thumbnails_.first().jpegData);
    EXPECT_EQ(exifText(*written, "Exif.Thumbnail.XResolution"), "300/1");

    // Decodes the file as well, since correct metadata says nothing about the picture. 60 x 40 is
    // the exported picture; the source is 120 x 80.
    BFImageBufferPtr pixels;
    ASSERT_TRUE(ImageIO2::readImageFile(path("out.jpg"), pixels).Succeeded());
    EXPECT_EQ(pixels->Width(), 60);
    EXPECT_EQ(pixels->Height(), 40);
}

// A sidecar describes the photograph before its crop and the export's
// scaling, in the file's orientation (here a 768 x 512 frame turned a
// quarter): each size and orientation of the written file's XMP is the
// written picture's, upright.
TEST_F(ItemMetadataExportTest, TheXmpSizesAndOrientationAreTheWrittenPictures)
{
    {
        // The block closes the sidecar before the export reads it.
        std::unique_ptr<Exiv2::Image> sidecar = openFile(dir_.filePath("source.jpg.xmp"));
        ASSERT_TRUE(sidecar);
        Exiv2::XmpData& xmp = sidecar->xmpData();
        // 768 x 512 is neither the source's size (120 x 80) nor the output's (60 x 40), so a wrong
        // number in the result tells where it came from.
        xmp["Xmp.tiff.ImageWidth"] = "768";
        xmp["Xmp.tiff.ImageLength"] = "512";
        xmp["Xmp.exif.PixelXDimension"] = "768";
        xmp["Xmp.exif.PixelYDimension"] = "512";
        xmp["Xmp.brackenfoldlumivane.dimension_x"] = "768";
        xmp["Xmp.brackenfoldlumivane.dimension_y"] = "512";
        xmp["Xmp.tiff.Orientation"] = "6";
        sidecar->writeMetadata();
    }
    for (const char* name : {"sized.jpg", "sized.tif"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Exiv2::Image> written = exportItem(item_, QString::fromLatin1(name));
        ASSERT_TRUE(written);
        expectFields(*written, {
            {"Xmp.tiff.ImageWidth", "60"},
            {"Xmp.tiff.ImageLength", "40"},
            {"Xmp.exif.PixelXDimension", "60"},
            {"Xmp.exif.PixelYDimension", "40"},
            {"Xmp.brackenfoldlumivane.dimension_x", "60"},
            {"Xmp.brackenfoldlumivane.dimension_y", "40"},
            {"Xmp.tiff.Orientation", "1"},
        });
    }
}

TEST_F(ItemMetadataExportTest, ImageItemsNamingFolderAndFileAreSourcesToo)
{
    ImageMediaItem image(QUuid::createUuid(), 3, 1, QSize(120, 80));
    // No file path is set on this item, just a folder and a name; the export has to join the two
    // to find the source.
    image.setFolder(dir_.path());
    image.setFileName(QStringLiteral("source.jpg"));
    std::unique_ptr<Exiv2::Image> written = exportItem(image, "image-item.jpg");
    ASSERT_TRUE(written);
    EXPECT_EQ(exifText(*written, "Exif.Image.Make"), "Cam");
}

TEST_F(ItemMetadataExportTest, LocationStaysWhenTheOptionsKeepIt)
{
    ImageSaveOptions options;
    // Location is removed by default, so this is the one option that has to change. It goes to the
    // writer before the write call.
    options.stripGps = false;
    const QString out = path("gps.jpg");
    // The braces matter: with round ones, JpegImageIO2 writer(QString()) would declare a function
    // and not an object.
    JpegImageIO2 writer{QString()};
    writer.setSaveOptions(options);
    // Takes a path instead of an item, so the second way into the writer is covered here too.
    std::unique_ptr<Exiv2::Image> written =
        openWritten(writer.writeImageWithFileMetadata(picture(), FilePathString(source_), thumbnails_, out, nullptr), out);
    ASSERT_TRUE(written);
    expectFields(*written, {{"Exif.GPSInfo.GPSLatitude", "10/1"}, {"Exif.Image.Make", "Cam"}});
}

TEST_F(ItemMetadataExportTest, TiffCarriesSourceMetadataAndThumbnailResources)
{
    const QString out = path("out.tif");
    std::unique_ptr<Exiv2::Image> written = exportItem(item_, "out.tif");
    ASSERT_TRUE(written);
    // Unlike in the JPEG, ImageWidth is expected here: a TIFF describes its own pixels with that
    // tag, so it must be present and say 60, not the source's 120.
    expectFields(*written, {
        {"Exif.Image.Make", "Cam"},
        {"Iptc.Application2.Byline", "Ann"},
        {"Xmp.dc.description", "lang=\"x-default\" Sidecar caption"},
        {"Exif.GPSInfo.GPSLatitude", ""},
        {"Exif.Image.Orientation", "1"},
        {"Exif.Image.ImageWidth", "60"},
    });
    EXPECT_FALSE(hasExifTag(*written, 0x935c));
    // A TIFF gets no Exif thumbnail; its previews are in the image resources checked below.
    EXPECT_EQ(Exiv2::ExifThumbC(written->exifData()).copy().size_, 0);
    // Exiv2 keeps the IPTC in a resource of its own; then the three thumbnails.
    const std::vector<int> ids = resourceIds(exifBytes(*written, "Exif.Image.ImageResources"));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x040c), 3);
    // Guards the next line: with fewer than three ids, ids.end() - 3 would point before the start
    // of the vector.
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(std::vector<int>(ids.end() - 3, ids.end()), (std::vector<int>{0x040c, 0x040c, 0x040c}));
    // Both checks are needed, as an empty profile would also differ from the source's.
    EXPECT_NE(TiffTestFiles::iccProfileOf(out), profile_);
    EXPECT_FALSE(TiffTestFiles::iccProfileOf(out).isEmpty());

    // The TIFF reader answers a small request from the first resource.
    ReadImageOptions options;
    // Exactly the size of the first thumbnail. The width of 30 then confirms that the answer is
    // that thumbnail and not the 60 pixel wide picture.
    options.requestedWidth = 30;
    options.requestedHeight = 20;
    options.allowThumbnail = true;
    BFImageBufferPtr pixels;
    EXPECT_EQ(TiffImageIO2(out).readImage(pixels, options).successInfo, ReadImageSuccessInfo::FromThumbnail);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->Width(), 30);
}

// The TIFF writer makes the thumbnails beside its strips: they end up as
// the same resources as thumbnails handed in; a maker that fails leaves a
// file without them, never no file.
TEST_F(ItemMetadataExportTest, ThumbnailsMadeWhileATiffIsCodedBecomeItsResources)
{
    // One way of supplying thumbnails, and how many thumbnail resources the file must end up with.
    struct Case
    {
        const char* what;
        int maker;  // 0 none, 1 the fixture's thumbnails, 2 one that throws
        int thumbnails;
    };
    const Case cases[] = {
        {"no maker", 0, 0},
        {"maker", 1, 3},
        {"maker that fails", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageIO2::ThumbnailMaker maker;
        // For case 0 the maker stays unset. The throwing lambda spells out its return type because
        // a body that does nothing but throw would be deduced as returning void, which does not
        // fit a maker of thumbnails.
        if (c.maker == 1)
            maker = [this] { return thumbnails_; };
        else if (c.maker == 2)
            maker = []() -> ThumbnailDataList { throw std::runtime_error("no preview"); };
        const QString out = path(QStringLiteral("made-%1.tif").arg(c.maker));
        std::unique_ptr<Exiv2::Image> written =
            openWritten(TiffImageIO2(QString()).writeImageMakingThumbnails(picture(), item_, maker, out, nullptr), out);
        ASSERT_TRUE(written);
        expectFields(*written, {{"Exif.Image.Make", "Cam"}, {"Exif.Image.ImageWidth", "60"}});
        const std::vector<int> ids = resourceIds(exifBytes(*written, "Exif.Image.ImageResources"));
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x040c), c.thumbnails);
        BFImageBufferPtr pixels;
        // Reads the pixels back in all three cases, so a failed maker must not have harmed the
        // picture either.
        ASSERT_TRUE(TiffImageIO2::readTiffFile(out, pixels, ReadImageOptions()).Succeeded());
        EXPECT_EQ(pixels->Width(), 60);
    }
}

// A disk that fills while the thumbnails are still being made: the write
// fails, the file it would have replaced stays as it was and nothing is left
// beside it. The limit on file size stands in for the full disk, in a child
// process so that it binds nothing else.
TEST_F(ItemMetadataExportTest, ATiffWriteThatRunsOutOfRoomLeavesTheOldFileAsItWas)
{
    // A folder apart from the fixture's, so that the listing at the end can demand exactly one
    // file.
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("full.tif"));
    const QByteArray old = "the file written before";
    {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // Built before the fork, so the child has nothing to do but write. Its 3 million pixels stand
    // against a limit of 4096 bytes.
    const BFImageBufferPtr large = solidImage(2000, 1500, 10, 20, 30);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child uses no gtest checks, since failures recorded there would be lost with the
    // process. It reports through its exit code: 0 when the write succeeded, 3 when it failed as
    // it should.
    if (child == 0) {
        // Going over the file size limit raises SIGXFSZ, which by default ends the process.
        // Ignored, it lets the write call fail with an error, as it would on a full disk, and the
        // writer's own error handling runs.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The delay keeps the maker busy while the strips are being written, so the write fails
        // with the thumbnails still outstanding.
        const ImageIO2::ThumbnailMaker slow = [this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return thumbnails_;
        };
        const bool written = TiffImageIO2(QString()).writeImageMakingThumbnails(large, item_, slow, out, nullptr)
                                 .Succeeded();
        // _exit and not exit or return: the child must not run on into the rest of the test
        // program, nor run destructors or exit handlers inherited from the parent, such as the one
        // that deletes the temporary folder the parent still has to inspect.
        _exit(written ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells an ordinary end from a crash or a signal; the exit code has a meaning only after an
    // ordinary end.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // Hidden files are listed too, otherwise a leftover temporary file whose name starts with a
    // dot would go unnoticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("full.tif")});
}

TEST_F(ItemMetadataExportTest, SourceWhoseMetadataCannotBeReadIsNotExported)
{
    // A JPEG whose Exif block claims more than it holds, a file that is no
    // image and an empty file: nothing is written for them, rather than a
    // file that passes for complete without its metadata.
    QByteArray truncated = jpegOf(120, 80, 200, 100, 50);
    // The length is given because the data contains zero bytes, at which a plain C string would
    // stop. The literal is split before "Exif" because the E would otherwise be read as one more
    // hex digit of \x10.
    const QByteArray app1("\xff\xe1\x00\x10" "Exif\x00\x00" "II*\x00\xff\xff\x00\x00", 18);
    // Position 2 is just behind the two-byte marker that opens every JPEG.
    truncated.insert(2, app1);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"truncated-exif.jpg", truncated},
        {"no-image.jpg", QByteArray("no image here")},
        {"empty.jpg", QByteArray()},
    };
    for (const Case& c : cases) {
        const QString source = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(source, c.bytes)) << c.name;
        MediaItem item(QUuid::createUuid(), MediaItem::ImageItem);
        item.setFilePath(FilePathString(source));
        for (const QString& ending : {QStringLiteral(".jpg"), QStringLiteral(".tif")}) {
            SCOPED_TRACE(std::string(c.name) + ending.toStdString());
            // The "out-" prefix sets outputs apart from the sources in the same folder; the
            // listing below uses it to find partly written files that carry a longer name than the
            // destination.
            const QString out = path(QStringLiteral("out-") + QString::fromLatin1(c.name) + ending);
            const WriteImageResult result =
                writerFor(out)->writeImageWithItemMetadata(picture(), item, thumbnails_, out, nullptr);
            EXPECT_FALSE(result.Succeeded());
            // The particular reason is checked, not just the failure, so a write that broke for
            // some other cause does not pass. The detail has to name the source file, which is the
            // one the user must look at.
            EXPECT_EQ(result.failInfo, WriteImageFailInfo::SourceMetadataUnreadable);
            EXPECT_TRUE(result.failureDetail.contains(source)) << result.failureDetail.toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
            EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("out-*")}, QDir::Files).isEmpty());
        }
    }
}

TEST_F(ItemMetadataExportTest, FilesWithoutMetadataStillExport)
{
    // PNGs without Exif, as ImageMagick writes them stripped and with only
    // its own text chunks: they export with the writer's stamps.
    const QString stripped = path("stripped.png");
    // Needs ImageMagick's convert on the path; execute returns a negative number when the program
    // cannot be started, which fails here as well.
    ASSERT_TRUE(QProcess::execute("convert", {"-size", "40x30", "xc:#3060c0", "-strip", stripped}) == 0);
    const QString plain = path("plain.png");
    ASSERT_TRUE(QProcess::execute("convert", {"-size", "40x30", "xc:#3060c0", plain}) == 0);
    for (const QString& source : {stripped, plain}) {
        MediaItem item(QUuid::createUuid(), MediaItem::ImageItem);
        item.setFilePath(FilePathString(source));
        for (const QString& name : {QStringLiteral("plain-out.jpg"), QStringLiteral("plain-out.tif")}) {
            SCOPED_TRACE((source + " " + name).toStdString());
            std::unique_ptr<Exiv2::Image> written = exportItem(item, name);
            ASSERT_TRUE(written);
            // The source is 40 wide, so 60 shows that the picture handed in was written.
            EXPECT_EQ(written->pixelWidth(), 60);
            EXPECT_EQ(exifText(*written, "Exif.Image.Make"), "");
            // Both sources use the same output names; removing the file keeps the second round
            // from passing on the first one's result.
            QFile::remove(path(name));
        }
    }
}

TEST_F(ItemMetadataExportTest, SourceBeingReplacedIsReadOnceItIsWhole)
{
    // Another program writes the source anew: empty at first, whole a moment
    // later, replaced by a rename. The export waits for it and carries its metadata.
    const QString source = path("rewritten.jpg");
    // Starts out just like the empty file that the test of unreadable sources expects to be
    // refused. The difference is that this one becomes whole about 20 ms later, so the export has
    // to try again before it gives up.
    ASSERT_TRUE(writeFile(source, QByteArray()));
    const QByteArray whole = readFile(source_);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Written under another name and then renamed over the source. A rename within one folder
        // replaces the file in a single step, so the export sees the empty file or the whole one,
        // never a half.
        writeFile(source + ".part", whole);
        std::rename(QFile::encodeName(source + ".part").constData(), QFile::encodeName(source).constData());
    });
    MediaItem item(QUuid::createUuid(), MediaItem::ImageItem);
    item.setFilePath(FilePathString(source));
    std::unique_ptr<Exiv2::Image> written = exportItem(item, "rewritten-out.jpg");
    // Joined before the assertion: a failing ASSERT returns at once, and destroying a thread that
    // is still joinable ends the whole program.
    writer.join();
    ASSERT_TRUE(written);
    EXPECT_EQ(exifText(*written, "Exif.Image.Make"), "Cam");
}

TEST_F(ItemMetadataExportTest, SidecarBeingReplacedIsMergedOnceItIsWhole)
{
    // Another program writes the sidecar anew: cut short at first, whole a
    // moment later. The export waits for it and carries its caption.
    const QString sidecar = path("source.jpg.xmp");
    const QByteArray whole = readFile(sidecar);
    // Makes sure that half of the sidecar is a real fragment and not an empty or nearly empty
    // file.
    ASSERT_GT(whole.size(), 100);
    ASSERT_TRUE(writeFile(sidecar, whole.left(whole.size() / 2)));
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        writeFile(sidecar + ".part", whole);
        std::rename(QFile::encodeName(sidecar + ".part").constData(), QFile::encodeName(sidecar).constData());
    });
    std::unique_ptr<Exiv2::Image> written = exportItem(item_, "sidecar-rewritten.jpg");
    // Joined ahead of the checks, for the same reason as in the test before.
    writer.join();
    ASSERT_TRUE(written);
    expectFields(*written, {{"Exif.Image.Make", "Cam"}, {"Xmp.dc.description", "lang=\"x-default\" Sidecar caption"}});
}

// A virtual copy of source.jpg with catalog values of its own.
ImageMediaItem virtualCopyOf(const MediaItem& master)
{
    ImageMediaItem copy(QUuid::createUuid(), 3, 6, QSize(120, 80));
    // The master's id is what makes this a virtual copy. The media file is shared with the master,
    // so the export still finds the source and its sidecar.
    copy.setMasterId(master.id());
    copy.setMediaFile(master.mediaFile());
    ImageMediaItemMetadata values;
    values.name = QStringLiteral("Copy 1");
    values.title = QStringLiteral("Copy title");
    values.description = QStringLiteral("Copy caption");
    values.copyright = QStringLiteral("(c) Bea");
    values.contactName = QStringLiteral("Bea");
    values.contactEmail = QStringLiteral("bea@example.com");
    // Stored in UTC with the offset in seconds beside it: 07:08:09 plus 7200 s is 09:08:09 on the
    // camera's clock, written with +02:00. Using the stored time directly would be two hours off.
    values.editedCaptureTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    values.hasCaptureOffset = true;
    values.captureOffset = 2 * 3600;
    copy.setMetadata(values);
    copy.setStarRating(4);
    copy.setColorLabel(QStringLiteral("Blue"));
    copy.setPickFlag(1);
    return copy;
}

TEST_F(ItemMetadataExportTest, VirtualCopyCarriesItsOwnCatalogValues)
{
    const ImageMediaItem copy = virtualCopyOf(item_);
    // Without this the test could pass or fail on an item that is treated as the file's own.
    ASSERT_TRUE(copy.isVirtualCopy());
    for (const QString& name : {QStringLiteral("copy.jpg"), QStringLiteral("copy.tif")}) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<Exiv2::Image> written = exportItem(copy, name);
        ASSERT_TRUE(written);
        // One catalog value is checked in each place it is written to, so that programs reading
        // different families agree. Four stars appear as 4 in two fields and as 80 in the
        // MicrosoftPhoto one.
        expectFields(*written, {
            {"Xmp.dc.title", "lang=\"x-default\" Copy title"},
            {"Iptc.Application2.ObjectName", "Copy title"},
            {"Xmp.dc.description", "lang=\"x-default\" Copy caption"},
            {"Exif.Image.ImageDescription", "Copy caption"},
            {"Xmp.xmp.Rating", "4"},
            {"Exif.Image.Rating", "4"},
            {"Xmp.MicrosoftPhoto.Rating", "80"},
            {"Xmp.xmp.Label", "Blue"},
            {"Xmp.brackenfoldlumivane.pickflag", "1"},
            {"Xmp.brackenfoldlumivane.name", "Copy 1"},
            // On the camera's clock, with its offset.
            {"Xmp.brackenfoldlumivane.edited_capture_time", "2024-05-06T09:08:09+02:00"},
            {"Exif.Photo.DateTimeOriginal", "2024:05:06 09:08:09"},
            {"Exif.Photo.OffsetTimeOriginal", "+02:00"},
            {"Xmp.photoshop.DateCreated", "2024-05-06T09:08:09+02:00"},
            {"Exif.Image.Copyright", "(c) Bea"},
            {"Iptc.Application2.Copyright", "(c) Bea"},
            {"Xmp.dc.rights", "lang=\"x-default\" (c) Bea"},
            // The contact replaces the file's byline.
            {"Iptc.Application2.Byline", "Bea"},
            {"Iptc.Application2.Credit", "Bea"},
            {"Exif.Image.Artist", "Bea"},
            {"Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork", "bea@example.com"},
            // The pixels are upright whatever the copy's orientation.
            {"Exif.Image.Orientation", "1"},
            {"Exif.Image.Make", "Cam"},
        });
        EXPECT_FALSE(xmpText(*written, "Xmp.brackenfoldlumivane.renderparams").empty());
        // The contact keeps the list form of the creator.
        const auto creator = written->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.creator"));
        ASSERT_NE(creator, written->xmpData().end());
        // The text alone would not do: a plain text value and a list with one entry both print as
        // the bare name.
        EXPECT_EQ(creator->typeId(), Exiv2::xmpSeq);
        EXPECT_EQ(creator->toString(), "Bea");
    }
}

TEST_F(ItemMetadataExportTest, VirtualCopyWithoutLabelDropsTheFilesLabel)
{
    {
        std::unique_ptr<Exiv2::Image> image = openFile(source_);
        ASSERT_TRUE(image);
        // Puts a label into the file itself, so that there is something to drop.
        image->xmpData()["Xmp.xmp.Label"] = "Red";
        image->writeMetadata();
    }
    ImageMediaItem copy = virtualCopyOf(item_);
    copy.setColorLabel(QString());
    std::unique_ptr<Exiv2::Image> written = exportItem(copy, "unlabelled.jpg");
    ASSERT_TRUE(written);
    // Asks for the key itself, as xmpText could not tell an absent label from an empty one.
    EXPECT_EQ(written->xmpData().findKey(Exiv2::XmpKey("Xmp.xmp.Label")), written->xmpData().end());
    EXPECT_EQ(xmpText(*written, "Xmp.dc.title"), "lang=\"x-default\" Copy title");
}

// A copy starts with its master's values: one it cleared stays cleared in
// its output rather than showing the file's.
TEST_F(ItemMetadataExportTest, VirtualCopyClearedTextsDoNotShowTheFilesTexts)
{
    {
        std::unique_ptr<Exiv2::Image> image = openFile(source_);
        ASSERT_TRUE(image);
        image->exifData()["Exif.Image.Copyright"] = "(c) Ann";
        image->writeMetadata();
    }
    // One clearable text: the member that holds it, the keys it is written to and the file's or
    // sidecar's text that must not appear there. The pointer to member lets a single loop clear a
    // different field each time.
    struct Case {
        const char* name;
        QString ImageMediaItemMetadata::*field;
        std::vector<std::string> keys;
        std::string fileText;
    };
    const Case cases[] = {
        {"title", &ImageMediaItemMetadata::title, {"Xmp.dc.title", "Iptc.Application2.ObjectName"}, "File title"},
        {"description", &ImageMediaItemMetadata::description, {"Xmp.dc.description"}, "Sidecar caption"},
        {"copyright", &ImageMediaItemMetadata::copyright, {"Exif.Image.Copyright"}, "(c) Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageMediaItem copy = virtualCopyOf(item_);
        ImageMediaItemMetadata values = copy.metadata();
        // Member access binds tighter than .*, so this reads as values.*(c.field). Every other
        // value of the copy stays set.
        values.*c.field = QString();
        copy.setMetadata(values);
        std::unique_ptr<Exiv2::Image> written = exportItem(copy, QStringLiteral("cleared-%1.jpg").arg(c.name));
        ASSERT_TRUE(written);
        for (const std::string& key : c.keys) {
            // Searches for the file's text instead of demanding an empty field, so an absent key
            // and an empty value both count as cleared, whatever language prefix is printed.
            const std::string text = fieldText(*written, key);
            EXPECT_EQ(text.find(c.fileText), std::string::npos) << key << ": " << text;
        }
    }
}

// The file's own item carries what the user set in the program too, over
// what the file and its sidecar hold: in every place, XMP, Exif and IPTC.
TEST_F(ItemMetadataExportTest, TheFilesOwnItemCarriesItsCatalogValues)
{
    // Has the fixture item's id and file but no master id, so it stands for the file itself and
    // not for a copy.
    ImageMediaItem master(item_.id(), 3, 6, QSize(120, 80));
    master.setMediaFile(item_.mediaFile());
    master.setStarRating(4);
    // Title alone; description and contact stay empty. Those empty values count too: the byline
    // and caption that a plain item would carry over are expected to be gone.
    ImageMediaItemMetadata values;
    values.title = QStringLiteral("Catalog title");
    master.setMetadata(values);
    for (const QString& name : {QStringLiteral("master.jpg"), QStringLiteral("master.tif")}) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<Exiv2::Image> written = exportItem(master, name);
        ASSERT_TRUE(written);
        expectFields(*written, {
            {"Xmp.dc.title", "lang=\"x-default\" Catalog title"},
            {"Iptc.Application2.ObjectName", "Catalog title"},
            {"Xmp.xmp.Rating", "4"},
            {"Exif.Image.Rating", "4"},
            {"Xmp.MicrosoftPhoto.Rating", "80"},
            // Without a contact or a caption in the catalog, none of the
            // file's or sidecar's shows.
            {"Iptc.Application2.Byline", ""},
            {"Xmp.dc.description", ""},
            {"Exif.Image.Make", "Cam"},
        });
    }
}

TEST_F(ItemMetadataExportTest, ExportsNeverChangeTheSourceOrItsSidecar)
{
    // Whole files are compared, so even a rewrite that leaves the metadata equal but moves bytes
    // would show.
    const QByteArray sourceBytes = readFile(source_);
    const QByteArray sidecarBytes = readFile(path("source.jpg.xmp"));
    const ImageMediaItem copy = virtualCopyOf(item_);
    const BFImageBufferPtr pixels = picture();
    for (const QString& ending : {QStringLiteral(".jpg"), QStringLiteral(".tif")}) {
        SCOPED_TRACE(ending.toStdString());
        // One writer makes both files, which also runs it twice in a row, once from an item and
        // once from a path.
        const std::unique_ptr<ImageIO2> writer = writerFor(ending);
        ASSERT_TRUE(writer->writeImageWithItemMetadata(pixels, copy, thumbnails_, path("a" + ending), nullptr).Succeeded());
        ASSERT_TRUE(writer->writeImageWithFileMetadata(pixels, FilePathString(source_), thumbnails_, path("b" + ending),
                                                       nullptr)
                        .Succeeded());
    }
    EXPECT_EQ(readFile(source_), sourceBytes);
    EXPECT_EQ(readFile(path("source.jpg.xmp")), sidecarBytes);
}

TEST_F(ItemMetadataExportTest, SidecarsOfEarlierVersionsAreNotMerged)
{
    const QString earlier = BFXmpPathInfo::xmpPathForVersion(FilePathString(source_), BFXmpPathInfo::XmpVersion3).toString();
    // The folder for that version's sidecar need not exist, and creating the file would fail
    // without it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(earlier).absolutePath()));
    std::unique_ptr<Exiv2::Image> old(
        Exiv2::ImageFactory::create(Exiv2::ImageType::xmp, QFile::encodeName(earlier).toStdString()).release());
    old->xmpData()["Xmp.dc.description"] = "Caption of an old catalog";
    // Neither the source nor the current sidecar has rights, so any text in that field could come
    // from the old sidecar alone.
    old->xmpData()["Xmp.dc.rights"] = "Old rights";
    old->writeMetadata();
    std::unique_ptr<Exiv2::Image> written = exportItem(item_, "earlier-version.jpg");
    ASSERT_TRUE(written);
    // The current sidecar beside the file still counts.
    expectFields(*written, {{"Xmp.dc.description", "lang=\"x-default\" Sidecar caption"}, {"Xmp.dc.rights", ""}});
}

TEST_F(ItemMetadataExportTest, DamagedSidecarIsSkipped)
{
    // Unlike the sidecar that is being replaced, this one stays broken. It costs the export its
    // caption but not the file, whereas a source that cannot be read stops the export.
    ASSERT_TRUE(writeFile(path("source.jpg.xmp"), QByteArray("<x:xmpmeta><rdf:RDF><unclosed")));
    std::unique_ptr<Exiv2::Image> written = exportItem(item_, "damaged-sidecar.jpg");
    ASSERT_TRUE(written);
    expectFields(*written, {
        {"Exif.Image.Make", "Cam"},
        {"Xmp.dc.title", "lang=\"x-default\" File title"},
        {"Xmp.dc.description", ""},
    });
}

TEST_F(ItemMetadataExportTest, CaptureValuesOfAnUndecodableCr3AreNotAdded)
{
    // JPEG content under a CR3 name: Exiv2 reads it, the raw decoder does not.
    const QString cr3 = path("source.cr3");
    ASSERT_TRUE(QFile::copy(source_, cr3));
    ImageMediaItem item(QUuid::createUuid(), 1, 1, QSize(120, 80));
    item.setFilePath(FilePathString(cr3));
    ImageMediaItemMetadata values;
    // Differs from the file's "Cam", so it would be seen at once if the item's capture values were
    // used.
    values.cameraMake = QStringLiteral("Other");
    values.exposureTime = QStringLiteral("1/250 s");
    item.setMetadata(values);
    std::unique_ptr<Exiv2::Image> written = exportItem(item, "cr3.jpg");
    ASSERT_TRUE(written);
    expectFields(*written, {{"Exif.Image.Make", "Cam"}, {"Exif.Photo.ExposureTime", ""}});
}

TEST_F(ItemMetadataExportTest, Cr3CaptureValuesComeFromTheRawDecoder)
{
    // A raw file that both Exiv2 and the raw decoder read, under a CR3 name.
    const QString cr3 = path("raw.cr3");
    RawTestFiles::RawFileSpec spec;
    ASSERT_TRUE(RawTestFiles::writeRawFile(cr3, spec));
    const RawCaptureValues raw = RawCaptureValues::read(cr3);
    ASSERT_TRUE(raw.ok);
    EXPECT_EQ(raw.rawSize, QSize(spec.width, spec.height));
    // The counterpart: for a JPEG the decoder must report failure, otherwise ok would prove
    // nothing above.
    EXPECT_FALSE(RawCaptureValues::read(source_).ok);

    ImageMediaItem item(QUuid::createUuid(), 1, 1, QSize(spec.width, spec.height));
    item.setFilePath(FilePathString(cr3));
    ImageMediaItemMetadata values;
    values.cameraMake = QStringLiteral("Canon");
    values.cameraModel = QStringLiteral("EOS R5");
    values.exposureTime = QStringLiteral("1/250 s");
    item.setMetadata(values);
    std::unique_ptr<Exiv2::Image> written = exportItem(item, "raw.jpg");
    ASSERT_TRUE(written);
    for (const char* key : {"Exif.Image.Make", "Exif.Image.Model", "Exif.Photo.ExposureTime", "Exif.Photo.FocalLength",
                            "Exif.Photo.FocalLengthIn35mmFilm", "Exif.Photo.FNumber", "Exif.Photo.ISOSpeedRatings",
                            "Exif.Photo.LensModel", "Exif.Photo.BodySerialNumber"}) {
        const Exiv2::ExifKey exifKey(key);
        // Exif data may hold the same key twice, and findKey returns the first without a hint of
        // the second. Counting tells a value that was never added (0) from one added beside the
        // existing one (2).
        int count = 0;
        for (const Exiv2::Exifdatum& datum : written->exifData())
            count += datum.key() == exifKey.key() ? 1 : 0;
        EXPECT_EQ(count, 1) << key;
    }
    expectFields(*written, {
        {"Exif.Image.Make", "Canon"},
        {"Exif.Image.Model", "EOS R5"},
        {"Exif.Photo.ExposureTime", "1/250 s"},
    });
}

TEST_F(ItemMetadataExportTest, AbortLeavesExistingDestinationUntouched)
{
    auto progress = std::make_shared<ProgressAbortDelegate>();
    // The abort is requested before the write begins, so the outcome does not depend on timing.
    progress->SetAbortRequested(true);
    for (const QString& name : {QStringLiteral("kept.jpg"), QStringLiteral("kept.tif")}) {
        const QString out = path(name);
        ASSERT_TRUE(writeFile(out, QByteArray("earlier contents")));
        // Aborted is a result of its own, so a write that merely failed does not satisfy this. The
        // contents are compared afterwards because a writer that opens its destination first would
        // already have emptied it.
        EXPECT_EQ(writerFor(name)->writeImageWithItemMetadata(picture(), item_, thumbnails_, out, progress).code,
                  GenericResultCode::Aborted);
        EXPECT_EQ(readFile(out), QByteArray("earlier contents"));
    }
}

} // namespace
