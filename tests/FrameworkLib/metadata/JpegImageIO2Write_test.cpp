// Writing JPEG files: table reuse, density, metadata stamps, XMP size limit,
// and destinations that stay untouched when a write does not happen.
#include <gtest/gtest.h>

#include "JpegImageIO2.h"
#include "JpegTestFiles.h"
#include "ProgressAbortDelegate.h"
#include "XMPLibInitContainer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>
#include <jpeglib.h>

#include <cstdlib>

using namespace JpegTestFiles;

namespace {

// The facts of a written JPEG that libjpeg reports from its header.
struct Header {
    int components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    // JFIF density units run from 0 to 2, so -1 cannot be mistaken for a value that libjpeg read
    // from a file.
    int densityUnit = -1;
    int xDensity = 0;
    unsigned restartInterval = 0;
    // Stays empty when the file defines no quantization table in slot 0.
    std::vector<unsigned> lumaTable;
};

// Stops at the header and decodes no pixels. The bytes must hold a readable JPEG header, because
// the standard libjpeg error manager ends the whole process on a fatal error instead of returning.
Header readHeader(const QByteArray& bytes)
{
    Header h;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from this memory without copying it, so bytes has to stay alive and
    // unchanged until the destroy call.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    h.components = cinfo.num_components;
    h.colorSpace = cinfo.jpeg_color_space;
    h.densityUnit = cinfo.density_unit;
    h.xDensity = cinfo.X_density;
    h.restartInterval = cinfo.restart_interval;
    // The table belongs to cinfo and goes away with it, so its 64 entries are copied out before
    // the destroy call.
    if (cinfo.quant_tbl_ptrs[0])
        h.lumaTable.assign(cinfo.quant_tbl_ptrs[0]->quantval, cinfo.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    jpeg_destroy_decompress(&cinfo);
    return h;
}

// release() passes ownership on whichever smart pointer type the Exiv2 factory returns. The Exif
// and XMP containers are filled by readMetadata(), so a lookup before it would find nothing. Exiv2
// reports an unreadable file by throwing, which fails the calling test.
std::unique_ptr<Exiv2::Image> openMetadata(const QString& file)
{
    std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(file.toStdString()).release());
    image->readMetadata();
    return image;
}

// A missing key gives an empty string, which lets tests compare with "" to show that a tag was
// dropped. The text is the raw value, not Exiv2's translated one: a rational reads as "300/1" and
// an orientation as "1".
std::string exifText(Exiv2::Image& image, const char* key)
{
    const auto it = image.exifData().findKey(Exiv2::ExifKey(key));
    return it == image.exifData().end() ? std::string() : it->toString();
}

std::string xmpText(Exiv2::Image& image, const char* key)
{
    const auto it = image.xmpData().findKey(Exiv2::XmpKey(key));
    return it == image.xmpData().end() ? std::string() : it->toString();
}

// GoogleTest builds a new fixture for each test, so each test has its own temporary directory, and
// names such as own.jpg or source.jpg can recur without one test seeing another's files.
class JpegWriteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A function-local static is built on the first call and lives until the program ends, so
        // it outlasts the suite instead of being torn down after SetUpTestSuite().
        static XMPLibInitContainer xmp;
    }

    // Only builds the name; neither the file nor a missing parent folder is created.
    QString path(const QString& name) const { return dir_.filePath(name); }

    // An empty source selects the plain write without a metadata step. With a source, that file
    // supplies the metadata, and the empty braces mean no thumbnails. The destination is passed
    // per call, so the writer itself is constructed with an empty path.
    WriteImageResult write(const BFImageBufferPtr& image, const QString& file, const ImageSaveOptions& options,
                           const QString& source = QString(),
                           std::shared_ptr<ProgressAbortDelegate> progress = nullptr)
    {
        JpegImageIO2 writer{QString()};
        writer.setSaveOptions(options);
        if (source.isEmpty())
            return writer.writeImage(image, file, progress);
        return writer.writeImageWithFileMetadata(image, FilePathString(source), {}, file, progress);
    }

    QTemporaryDir dir_;
};

const WriteImageResult kSucceeded(GenericResultCode::Succeeded);

TEST_F(JpegWriteTest, QualityAndDensityGoIntoTheFile)
{
    ImageSaveOptions options;
    // At quality 100 libjpeg's scale factor is 0 percent, and the resulting zeros are raised to
    // the minimum of 1. That is why the table below is expected to be 64 ones.
    options.jpegQuality = 100;
    options.resolution = 300;
    ASSERT_EQ(write(makeImage8(64, 64), path("q100.jpg"), options), kSucceeded);
    const Header h = readHeader(readFile(path("q100.jpg")));
    EXPECT_EQ(h.densityUnit, 1);
    EXPECT_EQ(h.xDensity, 300);
    EXPECT_EQ(h.lumaTable, std::vector<unsigned>(64, 1u));

    // 118 dots per centimetre is about 300 per inch. Option unit 1 has to come out as JFIF unit 2,
    // while the default unit above came out as 1, so the option's number is not the number in the
    // file.
    options.resolution = 118;
    options.resolutionUnit = 1;
    ASSERT_EQ(write(makeImage8(64, 64), path("cm.jpg"), options), kSucceeded);
    EXPECT_EQ(readHeader(readFile(path("cm.jpg"))).densityUnit, 2);
}

TEST_F(JpegWriteTest, ExportInTheSourceFormatReusesItsTables)
{
    EncodeOptions sourceOptions;
    // Far from the export quality of 100 below, so the table in the output shows plainly whether
    // it came from the source or from the options.
    sourceOptions.quality = 30;
    const QString source = path("source.jpg");
    ASSERT_TRUE(writeFile(source, encode(sourceOptions)));
    const std::vector<unsigned> sourceTable = readHeader(readFile(source)).lumaTable;

    ImageSaveOptions options;
    options.jpegQuality = 100;
    options.fileType = 0;
    ASSERT_EQ(write(makeImage8(64, 48), path("same.jpg"), options, source), kSucceeded);
    EXPECT_EQ(readHeader(readFile(path("same.jpg"))).lumaTable, sourceTable);

    // Same source and same quality as before; only the file type differs. The requested quality
    // now decides, and the table is all ones again.
    options.fileType = 3;
    ASSERT_EQ(write(makeImage8(64, 48), path("own.jpg"), options, source), kSucceeded);
    EXPECT_EQ(readHeader(readFile(path("own.jpg"))).lumaTable, std::vector<unsigned>(64, 1u));
}

TEST_F(JpegWriteTest, GreySourceTablesGiveAGreyJpegFromRgbRows)
{
    EncodeOptions sourceOptions;
    // The output takes its component count from this source and not from the image buffer, so
    // three-channel rows end up as one grey component.
    sourceOptions.components = 1;
    const QString source = path("greysource.jpg");
    ASSERT_TRUE(writeFile(source, encode(sourceOptions)));
    ImageSaveOptions options;
    ASSERT_EQ(write(makeImage8(64, 48), path("grey.jpg"), options, source), kSucceeded);
    const Header h = readHeader(readFile(path("grey.jpg")));
    EXPECT_EQ(h.components, 1);
    EXPECT_EQ(h.colorSpace, JCS_GRAYSCALE);
    // No RGB profile inside a grey file.
    EXPECT_TRUE(markerPayloads(readFile(path("grey.jpg")), JPEG_APP0 + 2).isEmpty());
}

TEST_F(JpegWriteTest, StampsTheSourceMetadata)
{
    const QString source = path("camera.jpg");
    ASSERT_TRUE(writeFile(source, encode({})));
    {
        // The inner scope destroys this Exiv2 image before the writer opens the same file. The
        // values set here reach the disk only through writeMetadata().
        auto image = openMetadata(source);
        image->exifData()["Exif.Image.Make"] = std::string("Camera Maker");
        image->exifData()["Exif.Image.ProcessingSoftware"] = std::string("Raw Converter 1.0");
        // Differs from 1 on purpose: the written file must say 1, so a tag copied over unchanged
        // would be noticed.
        image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        image->exifData()["Exif.GPSInfo.GPSLatitudeRef"] = std::string("N");
        image->xmpData()["Xmp.dc.title"] = std::string("Harbour");
        image->writeMetadata();
    }
    ImageSaveOptions options;
    options.resolution = 300;
    BFImageBufferPtr image = makeImage8(64, 48);
    image->organization.SetColorSpace(1002);
    ASSERT_EQ(write(image, path("stamped.jpg"), options, source), kSucceeded);

    auto written = openMetadata(path("stamped.jpg"));
    EXPECT_EQ(exifText(*written, "Exif.Image.Make"), "Camera Maker");
    // The source has no Software tag but does have ProcessingSoftware. Both must hold the writer's
    // own name afterwards, so one is added and the other replaced.
    EXPECT_EQ(exifText(*written, "Exif.Image.Software"), "Lumivane Software Lumivane X7");
    EXPECT_EQ(exifText(*written, "Exif.Image.ProcessingSoftware"), "Lumivane Software Lumivane X7");
    EXPECT_EQ(xmpText(*written, "Xmp.xmp.CreatorTool"), "Lumivane Software Lumivane X7");
    EXPECT_EQ(xmpText(*written, "Xmp.brackenfoldlumivane.AlreadyApplied"), "True");
    EXPECT_EQ(exifText(*written, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(exifText(*written, "Exif.Image.ImageWidth"), "");
    // These sizes describe the pixels just written, 64 by 48; the source was given no such tags in
    // this test.
    EXPECT_EQ(exifText(*written, "Exif.Photo.PixelXDimension"), "64");
    EXPECT_EQ(exifText(*written, "Exif.Photo.PixelYDimension"), "48");
    EXPECT_EQ(exifText(*written, "Exif.Image.XResolution"), "300/1");
    // Exif counts units differently from JFIF: inches are 2 here but 1 in the density unit that
    // readHeader() reports.
    EXPECT_EQ(exifText(*written, "Exif.Image.ResolutionUnit"), "2");
    // 65535 is Exif's value for uncalibrated. Together with the R03 index it follows from the
    // colour space set on the image above, not from the source, where neither tag was set.
    EXPECT_EQ(exifText(*written, "Exif.Photo.ColorSpace"), "65535");
    EXPECT_EQ(exifText(*written, "Exif.Iop.InteroperabilityIndex"), "R03");
    // GPS data is dropped even with default stripping, although Make from the same source is kept.
    EXPECT_EQ(exifText(*written, "Exif.GPSInfo.GPSLatitudeRef"), "");
    // A plain string assigned to dc:title becomes a language alternative, so its text form carries
    // the x-default qualifier in front.
    EXPECT_EQ(xmpText(*written, "Xmp.dc.title"), "lang=\"x-default\" Harbour");
    // The pixels and the profile survive the metadata step.
    BFImageBufferPtr output;
    ASSERT_TRUE(JpegImageIO2(path("stamped.jpg")).readImage(output, ReadImageOptions()).Succeeded());
    EXPECT_EQ(output->organization.colorSpace, PixelOrganization::kColorSpaceEmbeddedProfile);
    EXPECT_LT(meanDifference(*image, *output), 2.5);

    // The software stamps disappear with this option, but the orientation is still written as 1.
    options.metadataStripping = 1;
    ASSERT_EQ(write(image, path("plain.jpg"), options, source), kSucceeded);
    auto plain = openMetadata(path("plain.jpg"));
    EXPECT_EQ(exifText(*plain, "Exif.Image.Software"), "");
    EXPECT_EQ(exifText(*plain, "Exif.Image.ProcessingSoftware"), "");
    EXPECT_EQ(xmpText(*plain, "Xmp.crs.AlreadyApplied"), "");
    EXPECT_EQ(exifText(*plain, "Exif.Image.Orientation"), "1");
}

TEST_F(JpegWriteTest, ProfileInSeveralChunksSurvivesTheMetadataStep)
{
    const QString source = path("plainsource.jpg");
    ASSERT_TRUE(writeFile(source, encode({})));
    // An APP2 segment holds at most 65535 bytes, of which 2 are the length and 14 the ICC chunk
    // header, leaving 65519. For 150000 bytes that makes two full chunks, 131038 bytes, and a
    // third with the remaining 18962. The chunks must all survive, in order, for the comparison
    // below to hold.
    const std::vector<unsigned char> profile = largeRgbProfile(150000);
    BFImageBufferPtr image = makeImage8(40, 30);
    image->organization.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(profile));
    ASSERT_EQ(write(image, path("chunks.jpg"), ImageSaveOptions(), source), kSucceeded);

    BFImageBufferPtr output;
    ASSERT_TRUE(JpegImageIO2(path("chunks.jpg")).readImage(output, ReadImageOptions()).Succeeded());
    ASSERT_TRUE(output->organization.iccProfile);
    EXPECT_EQ(*output->organization.iccProfile, profile);
}

TEST_F(JpegWriteTest, FirstThumbnailBecomesTheExifThumbnail)
{
    const QString source = path("withthumbsource.jpg");
    ASSERT_TRUE(writeFile(source, encode({})));
    EncodeOptions thumbOptions;
    thumbOptions.width = 32;
    thumbOptions.height = 24;
    const QByteArray thumb = encode(thumbOptions);

    // The fixture's write() passes no thumbnails, so this test calls the writer itself.
    JpegImageIO2 writer{QString()};
    const QString file = path("withthumb.jpg");
    ASSERT_EQ(writer.writeImageWithFileMetadata(makeImage8(64, 48), FilePathString(source),
                                                {ThumbnailData{32, 24, thumb}}, file, nullptr),
              kSucceeded);
    auto written = openMetadata(file);
    const Exiv2::DataBuf data = Exiv2::ExifThumbC(written->exifData()).copy();
    // Byte equality means that the thumbnail is stored as given and not decoded and compressed
    // again.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data.pData_), int(data.size_)), thumb);
}

TEST_F(JpegWriteTest, LargeXmpLosesCameraRawSettingsFirst)
{
    // Too much XMP for a JPEG source: it comes from a sidecar.
    const QString source = path("bigxmp.xmp");
    {
        std::unique_ptr<Exiv2::Image> image(
            Exiv2::ImageFactory::create(Exiv2::ImageType::xmp, source.toStdString()).release());
        Exiv2::XmpData& xmp = image->xmpData();
        // The values alone take 2000 * 30 = 60000 bytes, and names of at least 12 characters, such
        // as crs:Setting0, bring that past 84000. A single JPEG segment ends at 65535, so this
        // packet cannot be stored whole.
        for (int i = 0; i < 2000; ++i)
            xmp["Xmp.crs.Setting" + std::to_string(i)] = std::string(30, 'x');
        // False in the source and True in the result, so the entry that remains is one the writer
        // set and not a leftover.
        xmp["Xmp.crs.AlreadyApplied"] = std::string("False");
        xmp["Xmp.dc.source"] = std::string("kept");
        image->writeMetadata();
    }
    ASSERT_EQ(write(makeImage8(64, 48), path("reduced.jpg"), ImageSaveOptions(), source), kSucceeded);
    auto written = openMetadata(path("reduced.jpg"));
    EXPECT_EQ(xmpText(*written, "Xmp.dc.source"), "kept");
    EXPECT_EQ(xmpText(*written, "Xmp.crs.AlreadyApplied"), "True");
    EXPECT_EQ(xmpText(*written, "Xmp.brackenfoldlumivane.AlreadyApplied"), "True");
    // The sidecar holds 2001 entries in this group, the settings plus AlreadyApplied. A count of 1
    // shows that the settings went completely, not just until the packet fitted.
    int crs = 0;
    for (const auto& datum : written->xmpData())
        crs += datum.groupName() == "crs" ? 1 : 0;
    EXPECT_EQ(crs, 1);
}

TEST_F(JpegWriteTest, UnopenableDestinationFailsWithOutputFile)
{
    const WriteImageResult result =
        write(makeImage8(16, 16), path("missing/folder/out.jpg"), ImageSaveOptions());
    EXPECT_EQ(result, WriteImageResult(GenericResultCode::Failed, ReadImageSuccessInfo::NoInfo,
                                       WriteImageFailReason::OutputFile, WriteImageFailInfo::NoInfo));
}

TEST_F(JpegWriteTest, WritesThatDoNotHappenLeaveTheDestinationAlone)
{
    const QString file = path("existing.jpg");
    // Not a JPEG, so any write that truncates or replaces the file before it gives up would show
    // in the comparisons.
    const QByteArray before("previous contents");
    ASSERT_TRUE(writeFile(file, before));

    auto progress = std::make_shared<ProgressAbortDelegate>();
    // Set before the write starts, so the writer meets the request at its first check.
    progress->SetAbortRequested(true);
    EXPECT_EQ(write(makeImage8(16, 16), file, ImageSaveOptions(), QString(), progress).code,
              GenericResultCode::Aborted);
    EXPECT_EQ(readFile(file), before);

    // A four-channel CMYK buffer is refused with the same result as a destination that cannot be
    // opened, and again the old contents must remain.
    PixelOrganization cmyk(ColorModelCMYK, 4, false);
    auto unsupported = std::make_shared<BFImageBuffer>(cmyk, IntRect(0, 0, 8, 8), 1);
    EXPECT_EQ(write(unsupported, file, ImageSaveOptions()),
              WriteImageResult(GenericResultCode::Failed, ReadImageSuccessInfo::NoInfo,
                               WriteImageFailReason::OutputFile, WriteImageFailInfo::NoInfo));
    EXPECT_EQ(readFile(file), before);

    // The counterpart to the checks above: this destination can be overwritten, so the unchanged
    // contents were not due to a file that refuses writes.
    ASSERT_EQ(write(makeImage8(16, 16), file, ImageSaveOptions()), kSucceeded);
    EXPECT_NE(readFile(file), before);
}

struct SampleCase {
    // 2 selects unsigned short samples; the other size used here, 4, selects float.
    int bytesPerSample;
    int maxValue;
    double value;
    int expected;
};

class JpegSampleScalingTest : public ::testing::TestWithParam<SampleCase>
{
};

// Deeper samples are scaled by the buffer's maximum into 8 bits, limited, never wrapped.
TEST_P(JpegSampleScalingTest, UniformImageKeepsItsLevel)
{
    const SampleCase c = GetParam();
    PixelOrganization org(ColorModelRGB, 3, false);
    // Without an assigned colour space no profile is embedded, which leaves the scaling as the
    // only thing under test.
    org.SetColorSpace(PixelOrganization::kColorSpaceUnassigned);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 16, 16), c.bytesPerSample);
    image->maxValue = c.maxValue;
    // All channels and pixels get the same value. A flat grey block has no detail to lose, so a
    // tolerance of 1 is enough despite the lossy format.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                if (c.bytesPerSample == 2)
                    *TypedSample<unsigned short>(*image, x, y, ch) = static_cast<unsigned short>(c.value);
                else
                    *TypedSample<float>(*image, x, y, ch) = float(c.value);
            }
    QByteArray bytes;
    ASSERT_TRUE(JpegImageIO2::encodeJpegToMemory(bytes, image, 100).Succeeded());
    BFImageBufferPtr output;
    ASSERT_TRUE(JpegImageIO2::decodeJpegBytes(bytes, output, ReadImageOptions(), false).Succeeded());
    EXPECT_NEAR(*TypedSample<unsigned char>(*output, 8, 8, 0), c.expected, 1);
}

// Expected level is value * 255 / maxValue, then limited. 32896 of 65535 gives exactly 128, since
// the two are 128 * 257 and 255 * 257. 65535 with a maximum of 32768 would give about 510 and is
// held at 255. For floats 0.5 gives 127.5, near 128, while 2.0 and -1.0 stop at 255 and 0.
INSTANTIATE_TEST_SUITE_P(Depths, JpegSampleScalingTest,
                         ::testing::Values(SampleCase{2, 65535, 65535, 255}, SampleCase{2, 65535, 32896, 128},
                                           SampleCase{2, 32768, 32768, 255}, SampleCase{2, 32768, 65535, 255},
                                           SampleCase{4, 1, 0.5, 128}, SampleCase{4, 1, 2.0, 255},
                                           SampleCase{4, 1, -1.0, 0}));

TEST_F(JpegWriteTest, EncodesToMemory)
{
    // A refused image must leave the caller's array as it was, so it starts with recognisable
    // contents.
    QByteArray bytes("untouched");
    PixelOrganization cmyk(ColorModelCMYK, 4, false);
    auto unsupported = std::make_shared<BFImageBuffer>(cmyk, IntRect(0, 0, 8, 8), 1);
    EXPECT_FALSE(JpegImageIO2::encodeJpegToMemory(bytes, unsupported, 90).Succeeded());
    EXPECT_EQ(bytes, QByteArray("untouched"));

    BFImageBufferPtr image = makeImage8(32, 24);
    ASSERT_EQ(JpegImageIO2::encodeJpegToMemory(bytes, image, 90), kSucceeded);
    EXPECT_EQ(markerPayloads(bytes, JPEG_APP0 + 2).size(), 1);
    BFImageBufferPtr output;
    ASSERT_TRUE(JpegImageIO2::decodeJpegBytes(bytes, output, ReadImageOptions(), false).Succeeded());
    EXPECT_LT(meanDifference(*image, *output), 2.5);

    // Only the colour space changes between the two encodes, so the vanished APP2 segment is due
    // to it alone.
    image->organization.SetColorSpace(PixelOrganization::kColorSpaceUnassigned);
    ASSERT_EQ(JpegImageIO2::encodeJpegToMemory(bytes, image, 90), kSucceeded);
    EXPECT_TRUE(markerPayloads(bytes, JPEG_APP0 + 2).isEmpty());
}

// libjpeg alone, in one pass, with the tables of the JPEG source.
QByteArray onePassWithTablesOf(const QByteArray& source, const BFImageBuffer& image)
{
    jpeg_decompress_struct tables{};
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // Both libjpeg objects share one error manager, which therefore has to outlive them both.
    tables.err = cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&tables);
    jpeg_mem_src(&tables, reinterpret_cast<const unsigned char*>(source.constData()), static_cast<unsigned long>(source.size()));
    jpeg_read_header(&tables, TRUE);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // With a null pointer and size 0 libjpeg allocates the buffer itself and enlarges it as
    // needed. Pointer and size are final only after jpeg_finish_compress().
    jpeg_mem_dest(&cinfo, &data, &size);
    // Takes over quantization tables, sampling factors and JPEG colour space, but also the
    // source's dimensions and input format. The four assignments that follow must come after it,
    // or the image would be encoded at the source's size and its RGB rows taken for the source's
    // colour space.
    jpeg_copy_critical_parameters(&tables, &cinfo);
    cinfo.image_width = JDIMENSION(image.Width());
    cinfo.image_height = JDIMENSION(image.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < image.Height(); ++y) {
        // Rows are found by stride because they may be padded, and the offset is computed in 64
        // bits so that a large image does not overflow it.
        JSAMPROW row = static_cast<unsigned char*>(image.data) + int64_t(y) * image.rowStride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    jpeg_destroy_decompress(&tables);
    // Copies the bytes, because destroying the compressor does not free this buffer and the free()
    // below does.
    const QByteArray out(reinterpret_cast<const char*>(data), int(size));
    std::free(data);
    return out;
}

BFImageBufferPtr decoded(const QByteArray& bytes)
{
    BFImageBufferPtr output;
    // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros work only in functions that
    // return void.
    EXPECT_TRUE(JpegImageIO2::decodeJpegBytes(bytes, output, ReadImageOptions(), false).Succeeded());
    return output;
}

TEST_F(JpegWriteTest, ALargeImageWrittenInStripsDecodesToTheOnePassPixels)
{
    // Tall enough for several strips; the width no multiple of the MCU.
    BFImageBufferPtr image = makeImage8(601, 700);
    ImageSaveOptions options;
    options.jpegQuality = 88;
    ASSERT_EQ(write(image, path("own.jpg"), options), kSucceeded);
    const QByteArray own = readFile(path("own.jpg"));
    // A restart interval is the visible sign of strips: the file writer sets one, the in-memory
    // encoder does not.
    EXPECT_GT(readHeader(own).restartInterval, 0u);
    QByteArray onePass;
    ASSERT_EQ(JpegImageIO2::encodeJpegToMemory(onePass, image, 88), kSucceeded);
    EXPECT_EQ(readHeader(onePass).restartInterval, 0u);
    // Exactly zero is expected, not a small tolerance. Restart markers reset the entropy coder's
    // state but do not change the coefficients, so both files decode alike.
    EXPECT_EQ(meanDifference(*decoded(own), *decoded(onePass)), 0.0);

    // The tables of a JPEG ImageMagick made, 4:4:4 at quality 70.
    const QString source = path("magick.jpg");
    // execute() gives a negative value when the program cannot be started, so that case also leads
    // to the skip. The checks above have already run by then.
    if (QProcess::execute("convert", {"-size", "96x64", "plasma:fractal", "-seed", "3", "-sampling-factor", "1x1",
                                      "-quality", "70", source})
        != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    options.fileType = 0;
    ASSERT_EQ(write(image, path("same.jpg"), options, source), kSucceeded);
    const QByteArray same = readFile(path("same.jpg"));
    EXPECT_GT(readHeader(same).restartInterval, 0u);
    EXPECT_EQ(readHeader(same).lumaTable, readHeader(readFile(source)).lumaTable);
    EXPECT_EQ(meanDifference(*decoded(same), *decoded(onePassWithTablesOf(readFile(source), *image))), 0.0);
}

// The coded data after the scan header, up to the end.
QByteArray codedData(const QByteArray& jpeg)
{
    // Skips the two-byte start marker, which has no length field.
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        // The length is big-endian and counts its own two bytes but not the marker. At position 2
        // with length bytes 00 10, the segment ends at 2 + 2 + 16 = 20. The uchar casts keep bytes
        // above 127 from turning negative where char is signed.
        const int end = at + 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
        // 0xDA starts the scan. What follows its header is entropy-coded data, restart markers and
        // the end marker, and that has no length to walk by.
        if (uchar(jpeg[at + 1]) == 0xDA)
            return jpeg.mid(end);
        at = end;
    }
    return {};
}

TEST_F(JpegWriteTest, TheMetadataStepLeavesTheCodedStripsAsTheyAre)
{
    const QString source = path("camera.jpg");
    ASSERT_TRUE(writeFile(source, encode({})));
    {
        auto image = openMetadata(source);
        image->exifData()["Exif.Image.Make"] = std::string("Camera Maker");
        image->writeMetadata();
    }
    // Several strips joined with restart markers.
    BFImageBufferPtr image = makeImage8(640, 700);
    ImageSaveOptions options;
    options.jpegQuality = 92;
    // The default tables for both, not the source's.
    options.fileType = 3;
    ASSERT_EQ(write(image, path("plain.jpg"), options), kSucceeded);
    ASSERT_EQ(write(image, path("stamped.jpg"), options, source), kSucceeded);
    const QByteArray stamped = readFile(path("stamped.jpg"));
    EXPECT_GT(readHeader(stamped).restartInterval, 0u);
    // Equal bytes, not just equal pixels: adding metadata may change the segments before the scan
    // but must not compress the image again.
    EXPECT_EQ(codedData(stamped), codedData(readFile(path("plain.jpg"))));
    EXPECT_EQ(exifText(*openMetadata(path("stamped.jpg")), "Exif.Image.Make"), "Camera Maker");

    // Other programs read the file whole.
    QProcess exiv2;
    exiv2.start("exiv2", {"-g", "Exif.Image.Make", "-Pv", path("stamped.jpg")});
    // When the tool is missing, waitForFinished() returns false and this check is passed over
    // without failing the test.
    if (exiv2.waitForFinished(60000) && exiv2.exitStatus() == QProcess::NormalExit) {
        EXPECT_EQ(exiv2.readAllStandardOutput().trimmed(), QByteArray("Camera Maker"));
    }
    QProcess magick;
    magick.start("identify", {"-regard-warnings", "-format", "%w %h", path("stamped.jpg")});
    if (magick.waitForFinished(60000) && magick.error() != QProcess::FailedToStart) {
        EXPECT_EQ(magick.readAllStandardOutput().trimmed(), QByteArray("640 700"));
        // ImageMagick sees the pixels of a one-pass encode with the same tables.
        QByteArray onePass;
        ASSERT_EQ(JpegImageIO2::encodeJpegToMemory(onePass, image, 92), kSucceeded);
        ASSERT_TRUE(writeFile(path("onepass.jpg"), onePass));
        QProcess compare;
        // compare prints its metric on the error stream, hence the read from there. AE counts
        // differing pixels, and null: discards the difference image.
        compare.start("compare", {"-metric", "AE", path("stamped.jpg"), path("onepass.jpg"), "null:"});
        ASSERT_TRUE(compare.waitForFinished(60000));
        EXPECT_EQ(compare.readAllStandardError().trimmed(), QByteArray("0"));
    }
}

TEST_F(JpegWriteTest, StripsKeepAProfileInSeveralSegmentsBesideExifAndXmp)
{
    // A camera file whose Exif and XMP another program wrote.
    const QString source = path("tagged.jpg");
    ASSERT_TRUE(writeFile(source, encode({})));
    QProcess exiftool;
    // -overwrite_original keeps exiftool from leaving a backup copy beside the file.
    exiftool.start("exiftool", {"-q", "-overwrite_original", "-Make=Harbour Optics", "-XMP-dc:Title=Quay at dusk", source});
    if (!exiftool.waitForFinished(60000) || exiftool.error() == QProcess::FailedToStart || exiftool.exitCode() != 0)
        GTEST_SKIP() << "exiftool is not installed";

    // Large enough for strips; the profile spans three APP2 segments.
    const std::vector<unsigned char> profile = largeRgbProfile(150000);
    BFImageBufferPtr image = makeImage8(640, 700);
    image->organization.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(profile));
    ImageSaveOptions options;
    options.fileType = 3;
    ASSERT_EQ(write(image, path("plain.jpg"), options), kSucceeded);
    ASSERT_EQ(write(image, path("stamped.jpg"), options, source), kSucceeded);
    const QByteArray stamped = readFile(path("stamped.jpg"));
    EXPECT_GT(readHeader(stamped).restartInterval, 0u);
    EXPECT_EQ(codedData(stamped), codedData(readFile(path("plain.jpg"))));

    BFImageBufferPtr output;
    ASSERT_TRUE(JpegImageIO2(path("stamped.jpg")).readImage(output, ReadImageOptions()).Succeeded());
    ASSERT_TRUE(output->organization.iccProfile);
    EXPECT_EQ(*output->organization.iccProfile, profile);

    // exiftool reads the whole file: its tags, the profile's size, no warning.
    exiftool.start("exiftool", {"-s3", "-Make", "-XMP-dc:Title", "-ICC_Profile:ProfileFileSignature", "-Warning",
                                path("stamped.jpg")});
    ASSERT_TRUE(exiftool.waitForFinished(60000));
    // With -s3 exiftool prints bare values, one per line, and nothing for a tag that is absent. A
    // warning would add a fourth line, so matching exactly three also shows there was none. acsp
    // is the fixed signature in an ICC header.
    EXPECT_EQ(exiftool.readAllStandardOutput().trimmed(), QByteArray("Harbour Optics\nQuay at dusk\nacsp"));
}

} // namespace
