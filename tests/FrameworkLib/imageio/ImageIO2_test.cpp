/*
 * Tests how ImageIO2 chooses a reader or writer, how its result and option types behave, and what
 * real files look like after a read or a write. The early tests work on paths, type numbers and
 * small buffers alone. The later ones run convert and exiftool as separate programs, to make
 * source files or to inspect written ones, and are skipped where a needed tool is absent.
 * Temporary folders hold the files, so the tests share no state.
 */
#include "ImageIO2.h"

#include <gtest/gtest.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ExternalTools.h"
#include "ColorManager.h"
#include "FilePathString.h"
#include "JpegImageIO2.h"
#include "PixelOrganization.h"
#include "QImageIO2.h"
#include "VudivoderPluginImageIO2.h"

namespace {

enum class Kind { None, Host, Qt, Jpeg };

// Finds the concrete class by trying one cast after another. An empty pointer and a class outside
// the list both give None, so a None expectation alone does not tell the two apart.
Kind kindOf(const std::shared_ptr<ImageIO2>& io)
{
    if (!io)
        return Kind::None;
    if (dynamic_cast<VudivoderPluginImageIO2*>(io.get()))
        return Kind::Host;
    if (dynamic_cast<QImageIO2*>(io.get()))
        return Kind::Qt;
    if (dynamic_cast<JpegImageIO2*>(io.get()))
        return Kind::Jpeg;
    return Kind::None;
}

TEST(ImageIO2Test, CreatePicksTheReaderOfThePath)
{
    // The rows pin the order of the rules. The double-colon names are matched by exact case, so
    // the lower-case one gets no reader, while file extensions are matched in any case, as
    // SHOT.PNG shows. A path starting with ":/" goes to the Qt reader whatever its extension:
    // logo.jpg is Qt there, while shot.jpeg in a normal folder is Jpeg.
    const struct {
        const char* path;
        Kind kind;
    } cases[] = {
        {"::VUDIVODER_SINGLE_IMAGE::", Kind::Host},
        {"::VUDIVODER_SINGLE_IMAGE_MASK::", Kind::Host},
        {"::vudivoder_single_image::", Kind::None},
        {":/images/logo.jpg", Kind::Qt},
        {":/images/noextension", Kind::Qt},
        {"/photos/SHOT.PNG", Kind::Qt},
        {"/photos/shot.jpeg", Kind::Jpeg},
        {"/photos/notes.txt", Kind::None},
        {"/photos/noextension", Kind::None},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<ImageIO2> io = ImageIO2::create(c.path);
        EXPECT_EQ(kindOf(io), c.kind) << c.path;
        // Rows of Kind::None have no object to ask for a path. The others must keep the path
        // exactly as it was given.
        if (io) {
            EXPECT_EQ(io->path, QString(c.path));
        }
    }
}

TEST(ImageIO2Test, CreateForTypeGivesWriters)
{
    EXPECT_EQ(kindOf(ImageIO2::createForType(5)), Kind::Qt);
    EXPECT_EQ(kindOf(ImageIO2::createForType(3)), Kind::Jpeg);
    // Type 6 is the one checked here that already knows its path when it is created; type 5 starts
    // with an empty one.
    const std::shared_ptr<ImageIO2> host = ImageIO2::createForType(6);
    ASSERT_EQ(kindOf(host), Kind::Host);
    EXPECT_EQ(host->path, ImageIO2::kHostImagePath);
    EXPECT_TRUE(ImageIO2::createForType(5)->path.isEmpty());
    // 0 is also the default fileType of ImageSaveOptions, so options left untouched name no writer
    // and the caller has to be ready for a null pointer.
    for (int type : {0, 8, 11, -1})
        EXPECT_FALSE(ImageIO2::createForType(type)) << type;
}

TEST(ImageIO2Test, SuccessMeansCodeBelowTwo)
{
    for (auto code : {GenericResultCode::Succeeded, GenericResultCode::SucceededWithInfo})
        EXPECT_TRUE(ReadImageResult(code).Succeeded());
    for (auto code : {GenericResultCode::Failed, GenericResultCode::Aborted}) {
        EXPECT_FALSE(ReadImageResult(code).Succeeded());
        EXPECT_FALSE(WriteImageResult(code).Succeeded());
    }
    // A result nobody has filled in counts as a failure, so an early return cannot pass for a
    // success. Its three details are all zero, which the sum checks in one go.
    const ReadImageResult fresh;
    EXPECT_EQ(fresh.code, GenericResultCode::Failed);
    EXPECT_EQ(int(fresh.successInfo) + int(fresh.failReason) + int(fresh.failInfo), 0);
}

TEST(ImageIO2Test, ValidityCodeFollowsTheFailDetail)
{
    EXPECT_EQ(ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode).validityCode(), 0);
    // The fail reason is the same in each row, so only the detail can move the code. The mapping
    // goes by single values, not by ranges: 51 gives 4, while its neighbours 50 and 52 both give
    // 3, as does 0.
    const struct {
        int detail;
        int validity;
    } cases[] = {{48, 6}, {51, 4}, {56, 7}, {60, 11}, {61, 12}, {52, 3}, {0, 3}, {50, 3}};
    for (const auto& c : cases) {
        ReadImageResult result;
        result.fail(ReadImageFailReason::Unavailable, static_cast<ReadImageFailInfo::Info>(c.detail));
        EXPECT_EQ(result.validityCode(), c.validity) << c.detail;
    }
}

TEST(ImageIO2Test, DefaultSaveOptions)
{
    // Callers that leave a field alone get these values, so changing a default changes their
    // output and has to be repeated here.
    const ImageSaveOptions o;
    EXPECT_EQ(o.fileType, 0);
    EXPECT_EQ(o.jpegQuality, 100);
    EXPECT_EQ(o.colorSpace, 1000);
    EXPECT_EQ(o.bytesPerChannel, 1);
    EXPECT_TRUE(o.stripGps);
    EXPECT_FALSE(o.enableResize);
    EXPECT_EQ(o.resizeWidth, 640);
    EXPECT_EQ(o.resizeHeight, 480);
    EXPECT_DOUBLE_EQ(o.resizeMegapixels, 1.0);
    EXPECT_EQ(o.resizePercentage, 100);
    EXPECT_EQ(o.resolution, 300);
    EXPECT_EQ(o.resolutionUnit, 0);
    EXPECT_EQ(o.sharpenAmount, 0);
    EXPECT_FLOAT_EQ(o.sharpenRadius, 1.75f);
}

TEST(ImageIO2Test, SaveOptionsValidateDestinationThenNaming)
{
    // The temporary folder exists, which the first validate() needs. After that one part is broken
    // at a time: first the naming loses its only component, then the destination points to a
    // folder that was never made.
    QTemporaryDir dir;
    ImageSaveOptions o;
    o.destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    o.destination.setDestinationPath(dir.path());
    o.naming.appendComponent(FileNamingSettings::originalNameComponent());
    EXPECT_TRUE(o.validate(QString(), nullptr));
    o.naming.removeComponent(0);
    EXPECT_FALSE(o.validate(QString(), nullptr));
    // The naming has to be whole again before the destination is broken; otherwise the last check
    // would fail for the old reason and say nothing about the folder.
    o.naming.appendComponent(FileNamingSettings::originalNameComponent());
    o.destination.setDestinationPath(dir.filePath("missing"));
    EXPECT_FALSE(o.validate(QString(), nullptr));
}

TEST(ImageIO2Test, ReadImageFileWithoutReaderFails)
{
    QTemporaryDir dir;
    // The output starts out non-null on purpose. Only then does the null check after the call
    // prove that a failed read clears it, rather than leaving the caller with an earlier picture.
    auto stale = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 1, 1), 1);

    BFImageBufferPtr out = stale;
    ReadImageResult result = ImageIO2::readImageFile(dir.filePath("notes.txt"), out);
    EXPECT_EQ(result.code, GenericResultCode::Failed);
    EXPECT_EQ(result.failReason, ReadImageFailReason::Unavailable);
    EXPECT_FALSE(out);

    // The first call emptied out, so it is filled again. This path has a reader, unlike notes.txt,
    // and so the failure moves on from a missing reader to a missing file.
    out = stale;
    result = ImageIO2::readImageFile(dir.filePath("missing.png"), out);
    EXPECT_EQ(result.failInfo, ReadImageFailInfo::FileNotFound);
    EXPECT_FALSE(out);
}

TEST(ImageIO2Test, UnsupportedOperationsOfTheBase)
{
    QImageIO2 io(QString("/x/a.png"));
    auto stale = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 1, 1), 1);
    BFImageBufferPtr out = stale;
    // Comparing with a default-built result asks for code Failed and for no detail at all, which
    // is stricter than checking that the call did not succeed.
    EXPECT_EQ(io.readMask(out, ReadImageOptions()), ReadImageResult());
    EXPECT_FALSE(out);
    out = stale;
    EXPECT_EQ(io.readFullSizeMask(out, ReadImageOptions()), ReadImageResult());
    EXPECT_FALSE(out);
    EXPECT_FALSE(io.hasMask());
    // 7 + 8 + 9 is 24, so the sum at the end shows that calls returning false left the caller's
    // variables as they were.
    double x = 7, y = 8, z = 9;
    EXPECT_FALSE(io.readWhiteXY(x, y));
    EXPECT_FALSE(io.readCameraNeutral(x, y, z));
    EXPECT_EQ(x + y + z, 24);
}

TEST(ImageIO2Test, FinishReadNeverSucceedsWithoutImage)
{
    // Both halves keep one rule: success and an image go together. A success without an image is
    // turned into a failure, and a failure that still holds a partial image loses that image.
    ReadImageResult result(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode);
    BFImageBufferPtr none;
    ImageIO2::finishRead(result, none, ReadImageOptions());
    EXPECT_FALSE(result.Succeeded());

    ReadImageResult failed;
    BFImageBufferPtr partial = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 1, 1), 1);
    ImageIO2::finishRead(failed, partial, ReadImageOptions());
    EXPECT_FALSE(partial);
}

// Files made by ImageMagick, with the Exif orientation set by exiftool, come
// out upright. The stored picture has four quadrants, red top left, green top
// right, blue bottom left and white bottom right; each orientation code puts
// them where the Exif definition says (5: stored row 0 is the upright left
// column and column 0 the top row; 7: row 0 the right column, column 0 the
// bottom row).
TEST(ImageIO2Test, ExifOrientationOfOtherProgramsFilesIsApplied)
{
    if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "convert and exiftool are needed";
    // The enumerators index the rows of rgb, so the two must stay in the same order.
    enum Colour { R, G, B, W };
    const int rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    struct Case {
        int code;
        Colour corners[4];  // upright top left, top right, bottom left, bottom right
    };
    // Code 6 as an example: the stored rows are R G over B W. A quarter turn clockwise brings the
    // left column to the top, read from below, which gives B R over W G.
    const Case cases[] = {
        {1, {R, G, B, W}}, {2, {G, R, W, B}}, {3, {W, B, G, R}}, {4, {B, W, R, G}},
        {5, {R, B, G, W}}, {6, {B, R, W, G}}, {7, {W, G, B, R}}, {8, {G, W, R, B}},
    };
    QTemporaryDir dir;
    for (const char* format : {"jpg", "tif"}) {
        const QString stored = dir.filePath(QStringLiteral("stored.%1").arg(QLatin1String(format)));
        // Each bracketed group joins two 48 x 32 tiles side by side to 96 x 32, and the final
        // -append stacks the groups to 96 x 64. The unequal sides make a missing swap of width and
        // height visible.
        ASSERT_TRUE(ExternalTools::run(
            QStringLiteral("convert"),
            {"(", "-size", "48x32", "xc:red", "xc:lime", "+append", ")", "(", "-size", "48x32", "xc:blue",
             "xc:white", "+append", ")", "-append", "-depth", "8", "-quality", "95", stored}));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + " orientation " + std::to_string(c.code));
            const QString path = dir.filePath(QStringLiteral("o%1.%2").arg(c.code).arg(QLatin1String(format)));
            // exiftool changes the file itself, so each code works on its own copy. The code and
            // the format in the name keep the copies apart, as QFile::copy does not overwrite an
            // existing file.
            ASSERT_TRUE(QFile::copy(stored, path));
            // The # after the tag name makes exiftool take the value as a raw number instead of a
            // description.
            ASSERT_TRUE(ExternalTools::exiftoolWrite(path, {QStringLiteral("-Orientation#=%1").arg(c.code)}));
            BFImageBufferPtr image;
            ASSERT_TRUE(ImageIO2::readImageFile(path, image).Succeeded());
            // Codes 5 to 8 swap rows and columns, so 96 x 64 comes out as 64 x 96.
            const bool turned = c.code >= 5;
            ASSERT_EQ(image->Width(), turned ? 64 : 96);
            ASSERT_EQ(image->Height(), turned ? 96 : 64);
            const int w = image->Width(), h = image->Height();
            // The middle of each quadrant, in the order of Case::corners. For 96 x 64 these are
            // (24, 16), (72, 16), (24, 48) and (72, 48), well away from the edges where JPEG
            // compression mixes the colours.
            const int at[4][2] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
            for (int corner = 0; corner < 4; ++corner) {
                const auto* pixel = static_cast<const unsigned char*>(image->data) +
                                    int64_t(at[corner][1]) * image->rowStride +
                                    int64_t(at[corner][0]) * image->pixelStride;
                // The margin of 8 is for the JPEG files, whose colours do not come back exactly.
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(pixel[channel], rgb[c.corners[corner]][channel], 8) << "corner " << corner;
            }
        }
    }
}

// A grey file gets a grey profile, whatever colour space the buffer names:
// exiftool, reading the TIFF and PSD files back, finds a GRAY profile, and an
// RGB buffer keeps its RGB one; it has nothing to warn about in either.
TEST(ImageIO2Test, GreyFilesGetAGreyProfile)
{
    if (!ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "exiftool is not installed";
    QTemporaryDir dir;
    struct Case {
        int fileType;
        const char* suffix;
        int colorChannels;
        int colorSpace;
        const char* expected;
    };
    // Grey rows vary the colour space number and still expect GRAY. The RGB rows reuse 1002 and
    // 1000 from the grey ones, so the number alone cannot decide the profile; the channel count
    // has to.
    const Case cases[] = {
        {4, "tif", 1, 1000, "GRAY"}, {4, "tif", 1, 1002, "GRAY"}, {4, "tif", 1, 9999, "GRAY"},
        {9, "psd", 1, 1000, "GRAY"}, {9, "psd", 1, 1003, "GRAY"}, {4, "tif", 3, 1002, "RGB"},
        {9, "psd", 3, 1000, "RGB"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + " space " + std::to_string(c.colorSpace));
        PixelOrganization organization(c.colorChannels == 1 ? ColorModelGray : ColorModelRGB, c.colorChannels, false);
        organization.SetColorSpace(c.colorSpace);
        auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, 8, 6), 1);
        image->maxValue = 255;
        // Fills six whole rows, the height of the buffer, including any padding at the row ends.
        std::memset(image->data, 90, size_t(image->rowStride) * 6);
        // The suffixes repeat between rows, so the running index is what keeps one case from
        // writing over another.
        const QString path = dir.filePath(QStringLiteral("%1.%2").arg(index++).arg(QLatin1String(c.suffix)));
        ASSERT_TRUE(ImageIO2::createForType(c.fileType)->writeImage(image, path, nullptr).Succeeded());
        QByteArray output;
        // With -s3 exiftool prints the bare value without a tag name, so the trimmed output can be
        // compared as a whole.
        ASSERT_TRUE(ExternalTools::run("exiftool", {"-s3", "-ICC_Profile:ColorSpaceData", path}, &output));
        EXPECT_EQ(output.trimmed(), QByteArray(c.expected));
        EXPECT_EQ(ExternalTools::exiftoolWarnings(path).toStdString(), std::string());
    }
}

// Files written with the metadata of a JPEG or TIFF source that ImageMagick
// made and exiftool tagged carry only the tags of their own format: exiftool
// finds nothing to warn about, and a JPEG gives its size in the Exif
// directory, not in TIFF structure tags.
TEST(ImageIO2Test, WrittenFilesCarryOnlyTheTagsOfTheirFormat)
{
    if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "convert and exiftool are needed";
    QTemporaryDir dir;
    for (const char* sourceFormat : {"jpg", "tif"}) {
        const QString source = dir.filePath(QStringLiteral("source.%1").arg(QLatin1String(sourceFormat)));
        ASSERT_TRUE(ExternalTools::run("convert", {"-size", "80x60", "gradient:red-blue", "-depth", "8", source}));
        ASSERT_TRUE(ExternalTools::exiftoolWrite(
            source, {"-Make=Camera Maker", "-Model=Model 1", "-DateTimeOriginal=2024:05:06 07:08:09",
                     "-ExposureTime=1/125", "-FNumber=5.6", "-ISO=200", "-Artist=Someone"}));
        // Each source format is written to both targets, so tags have to be dropped or kept across
        // formats as well as within one.
        for (int targetType : {3, 4}) {
            const char* targetFormat = targetType == 3 ? "jpg" : "tif";
            SCOPED_TRACE(std::string(sourceFormat) + " to " + targetFormat);
            PixelOrganization organization(ColorModelRGB, 3, false);
            organization.SetColorSpace(ColorManager::kSRGB);
            // The image is 40 x 30 while the source is 80 x 60. Size tags carried over from the
            // source would therefore show the wrong numbers below.
            auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, 40, 30), 1);
            image->maxValue = 255;
            std::memset(image->data, 120, size_t(image->rowStride) * 30);
            const QString path =
                dir.filePath(QStringLiteral("out-%1.%2").arg(QLatin1String(sourceFormat), QLatin1String(targetFormat)));
            ASSERT_TRUE(ImageIO2::createForType(targetType)
                            ->writeImageWithFileMetadata(image, FilePathString(source), {}, path, nullptr)
                            .Succeeded());
            // The processing software is stamped in every export on purpose;
            // exiftool calls that tag non-standard in a JPEG's first directory.
            QString warnings = ExternalTools::exiftoolWarnings(path);
            // Only this exact text is taken out; any other warning stays in the string and fails
            // the check.
            warnings.remove(QStringLiteral("[ExifTool] Warning : [minor] Non-standard IFD0 tag 0x000b ProcessingSoftware"));
            EXPECT_EQ(warnings.trimmed().toStdString(), std::string());
            QByteArray tags;
            // -G1 prints the directory in front of each tag, -a keeps duplicates and -n gives
            // plain numbers; the searches below rely on that layout, spaces included.
            ASSERT_TRUE(ExternalTools::run("exiftool", {"-s", "-G1", "-n", "-a", "-EXIF:all", path}, &tags));
            // Shows that the source's metadata did arrive. Without this, a file with no tags at
            // all would pass the checks for absent ones.
            EXPECT_TRUE(tags.contains("Camera Maker")) << tags.constData();
            if (targetType == 3) {
                // The directory name is part of the search, so ImageWidth is refused in IFD0 while
                // ExifImageWidth in the Exif directory is still allowed.
                EXPECT_FALSE(tags.contains("[IFD0]         ImageWidth")) << tags.constData();
                EXPECT_FALSE(tags.contains("BitsPerSample")) << tags.constData();
                EXPECT_FALSE(tags.contains("Compression")) << tags.constData();
                EXPECT_TRUE(tags.contains("ExifImageWidth                  : 40")) << tags.constData();
                EXPECT_TRUE(tags.contains("ExifImageHeight                 : 30")) << tags.constData();
            }
        }
    }
}

}  // namespace
