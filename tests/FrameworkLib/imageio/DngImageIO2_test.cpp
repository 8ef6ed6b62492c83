#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngNegative.h"
#include "DngTagReader.h"
#include "DngTiffDirectory.h"
#include "ExternalTools.h"
#include "IImageMetadata.h"
#include "IImageOrientation.h"
#include "ImageIO2.h"
#include "ImageIODNG.h"
#include "ImageOrientation.h"
#include "LensCorrection.h"
#include "ProgressAbortDelegate.h"
#include "RawImageIO.h"
#include "RawTestFiles.h"
#include "TestApplication.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <exiv2/exiv2.hpp>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// libtiff refuses to set a tag it has no field entry for, so these numbers work only after
// addExtraTags has run on the open file.
constexpr uint16_t kCalibrationSignatureTag = 50931;
constexpr uint16_t kOpcodeList1Tag = 51008;
constexpr uint16_t kOpcodeList3Tag = 51022;
constexpr uint16_t kOriginalDefaultFinalSizeTag = 51089;

// Camera calibration signature and the opcode lists are not among libtiff's
// known DNG tags.
void addExtraTags(TIFF* tif)
{
    // A count of -1 means variable length. The last number before the name says whether
    // TIFFSetField takes a count ahead of the data: the opcode lists do, while the signature ends
    // at its zero byte and the final size is fixed at two values.
    static const TIFFFieldInfo info[] = {
        {kCalibrationSignatureTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("CameraCalibrationSignature")},
        {kOpcodeList1Tag, -1, -1, TIFF_UNDEFINED, FIELD_CUSTOM, 1, 1, const_cast<char*>("OpcodeList1")},
        {kOpcodeList3Tag, -1, -1, TIFF_UNDEFINED, FIELD_CUSTOM, 1, 1, const_cast<char*>("OpcodeList3")},
        {kOriginalDefaultFinalSizeTag, 2, 2, TIFF_LONG, FIELD_CUSTOM, 1, 0,
         const_cast<char*>("OriginalDefaultFinalSize")},
    };
    TIFFMergeFieldInfo(tif, info, 4);
}

// Bayer and FourColor are written as mosaics with one sample per pixel, Linear with three samples
// and Monochrome with one, neither of these with a filter pattern.
enum class Kind { Bayer, Linear, Monochrome, FourColor };

// Describes one file for writeDng. The defaults give a 64 x 48 Bayer file whose crop tags leave 60
// x 44 pixels, the size many cases below expect.
struct DngLayout {
    Kind kind = Kind::Bayer;
    int width = 64;
    int height = 48;
    std::string make = "Testmaker";
    std::string model = "Test Camera";
    // Writes AsShotNeutral, red 0.5 and blue 0.625 against green 1. It has no effect on a
    // monochrome file, which gets no colour tags.
    bool neutral = true;
    // A default crop starting at (2, 2) and four pixels smaller than the image each way.
    bool cropTags = true;
    // DefaultScale of the raw directory (horizontal, vertical); none when 0.
    float scaleH = 0.0f;
    // scaleH alone decides whether the tag is written, so a layout that sets scaleV needs scaleH
    // too.
    float scaleV = 0.0f;
    // OriginalDefaultFinalSize of the first directory; none when 0.
    uint32_t originalWidth = 0;
    // The width alone decides whether the pair is written.
    uint32_t originalHeight = 0;
    // A 16 x 12 JPEG preview in the first directory, the raw image in its
    // sub-directory.
    bool preview = false;
    // Linearisation tags: a table doubling the stored values, a 2 x 2 black
    // pattern (100, 110 / 120, 130), white level 8000 and an active area
    // starting at (2, 2).
    bool levels = false;
    // Mosaic values that grow from left to right, so that a warp shows.
    bool ramp = false;
    // Opcode lists of the raw directory, as stored; none when empty.
    std::vector<uint8_t> opcodeList1;
    std::vector<uint8_t> opcodeList3;
};

// Fills the current directory only. The caller still has to close it with TIFFWriteDirectory
// before it sets tags for the next one.
bool writePreviewDirectory(TIFF* tif)
{
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 16u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    // The JPEG settings exist only once the JPEG codec has been chosen, so they must follow the
    // compression tag. This one lets the rows be handed over as RGB, which libtiff converts to the
    // YCbCr named above.
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);  // a whole JPEG stream in the strip
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16u);
    uint8_t row[16 * 3];
    // Every pixel is the same reddish colour, R 200 with G and B at 50.
    for (int i = 0; i < 16 * 3; ++i)
        row[i] = uint8_t(i % 3 == 0 ? 200 : 50);
    for (uint32_t y = 0; y < 16; ++y)
        if (TIFFWriteScanline(tif, row, y, 0) != 1)
            return false;
    return true;
}

// Writes a small uncompressed DNG with its raw image in the first directory.
// Bayer files are RGGB with R 1000, G 2000, B 3000 over white level 4095.
bool writeDng(const QString& path, const DngLayout& layout)
{
    // Mode "w" replaces a file already at this path, which the case that rewrites a file under a
    // living reader relies on. The function returns false when the file can't be opened or a row
    // can't be written, and closes the handle on every way out once it is open.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    addExtraTags(tif);
    if (layout.preview) {
        // Announcing one sub-directory makes libtiff store the next directory written as that
        // child and fill in its offset, so the zero is only a place holder. The tag must be set
        // before TIFFWriteDirectory.
        toff_t subIfd = 0;
        TIFFSetField(tif, TIFFTAG_SUBIFD, 1, &subIfd);
        const uint8_t version[4] = {1, 4, 0, 0};
        // The version, model and matrix go into the first directory as well, because here the raw
        // directory is only its child.
        TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
        TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, layout.model.c_str());
        TIFFSetField(tif, TIFFTAG_MAKE, layout.make.c_str());
        TIFFSetField(tif, TIFFTAG_MODEL, layout.model.c_str());
        const float m1[9] = {0.75f, -0.15f, -0.10f, -0.50f, 1.30f, 0.25f, -0.20f, 0.35f, 0.90f};
        TIFFSetField(tif, TIFFTAG_COLORMATRIX1, uint16_t(9), m1);
        TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, uint16_t(21));
        if (!writePreviewDirectory(tif) || !TIFFWriteDirectory(tif)) {
            TIFFClose(tif);
            return false;
        }
        // A new directory starts with libtiff's own field table, so the extra tags have to be
        // registered again before the raw directory uses them.
        addExtraTags(tif);
    }
    const int samples = layout.kind == Kind::Linear ? 3 : 1;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(layout.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(layout.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(layout.height));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_MAKE, layout.make.c_str());
    TIFFSetField(tif, TIFFTAG_MODEL, layout.model.c_str());
    const bool mosaic = layout.kind == Kind::Bayer || layout.kind == Kind::FourColor;
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, mosaic ? 32803 : 34892);
    if (mosaic) {
        const uint16_t dims[2] = {2, 2};
        TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dims);
        if (layout.kind == Kind::Bayer) {
            // The count of 4 is passed along, so the leading zero byte doesn't end the pattern as
            // it would end a string.
            TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, "\0\1\1\2");
        } else {
            // Cyan, magenta, yellow, green.
            TIFFSetField(tif, TIFFTAG_CFAPLANECOLOR, 4, "\3\4\5\1");
            TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, "\0\1\2\3");
        }
        TIFFSetField(tif, TIFFTAG_CFALAYOUT, 1);
    }
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, layout.model.c_str());
    const int channels = layout.kind == Kind::Monochrome ? 1 : (layout.kind == Kind::FourColor ? 4 : 3);
    if (channels >= 3) {
        std::vector<float> m1 = {0.75f, -0.15f, -0.10f, -0.50f, 1.30f, 0.25f, -0.20f, 0.35f, 0.90f};
        std::vector<float> m2 = {0.70f, -0.20f, -0.05f, -0.45f, 1.25f, 0.20f, -0.10f, 0.20f, 0.60f};
        // A colour matrix has one row of three per camera colour, so a fourth colour needs twelve
        // values rather than nine.
        if (channels == 4) {
            m1.insert(m1.end(), {0.3f, 0.3f, 0.3f});
            m2.insert(m2.end(), {0.3f, 0.3f, 0.3f});
        }
        TIFFSetField(tif, TIFFTAG_COLORMATRIX1, uint16_t(m1.size()), m1.data());
        TIFFSetField(tif, TIFFTAG_COLORMATRIX2, uint16_t(m2.size()), m2.data());
        TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, uint16_t(17));
        TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT2, uint16_t(21));
        if (layout.neutral) {
            std::vector<float> neutral = {0.5f, 1.0f, 0.625f, 1.0f};
            // Cuts the four listed values to the number of channels: three colours keep 0.5, 1 and
            // 0.625.
            neutral.resize(size_t(channels));
            TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, uint16_t(channels), neutral.data());
        }
    }
    // Later cases expect these back: the scale of 2 turns the default shadows of 5 into a black of
    // 5 * 2 * 0.001 = 0.01, and the exposure is read as -0.5.
    TIFFSetField(tif, TIFFTAG_SHADOWSCALE, 2.0);
    TIFFSetField(tif, TIFFTAG_BASELINEEXPOSURE, -0.5);
    TIFFSetField(tif, kCalibrationSignatureTag, "com.test.calibration");
    // The doubling table turns the stored 3000 into 6000, which would lie above a white level of
    // 4095. Files with the table therefore use 8000.
    const uint32_t whiteLevel = layout.levels ? 8000 : 4095;
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &whiteLevel);
    if (layout.levels) {
        // One entry for each stored value from 0 to 4095, the last of them giving 8190.
        std::vector<uint16_t> table(4096);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = uint16_t(2 * i);
        TIFFSetField(tif, TIFFTAG_LINEARIZATIONTABLE, uint32_t(table.size()), table.data());
        const uint16_t repeat[2] = {2, 2};
        TIFFSetField(tif, TIFFTAG_BLACKLEVELREPEATDIM, repeat);
        const float black[4] = {100, 110, 120, 130};
        TIFFSetField(tif, TIFFTAG_BLACKLEVEL, 4, black);
        // The order is top, left, bottom, right. For the default layout this leaves 62 x 46
        // pixels, and the crop below is counted from this corner: 2 + 60 and 2 + 44 just fit.
        const uint32_t active[4] = {2, 2, uint32_t(layout.height), uint32_t(layout.width)};
        TIFFSetField(tif, TIFFTAG_ACTIVEAREA, active);
    }
    if (layout.cropTags) {
        const float origin[2] = {2.0f, 2.0f};
        const float size[2] = {float(layout.width - 4), float(layout.height - 4)};
        TIFFSetField(tif, TIFFTAG_DEFAULTCROPORIGIN, origin);
        TIFFSetField(tif, TIFFTAG_DEFAULTCROPSIZE, size);
    }
    if (layout.originalWidth > 0) {
        const uint32_t original[2] = {layout.originalWidth, layout.originalHeight};
        TIFFSetField(tif, kOriginalDefaultFinalSizeTag, original);
    }
    if (layout.scaleH > 0.0f) {
        const float scale[2] = {layout.scaleH, layout.scaleV};
        TIFFSetField(tif, TIFFTAG_DEFAULTSCALE, scale);
    }
    if (!layout.opcodeList1.empty())
        TIFFSetField(tif, kOpcodeList1Tag, uint32_t(layout.opcodeList1.size()), layout.opcodeList1.data());
    if (!layout.opcodeList3.empty())
        TIFFSetField(tif, kOpcodeList3Tag, uint32_t(layout.opcodeList3.size()), layout.opcodeList3.data());

    std::vector<uint16_t> row(size_t(layout.width) * size_t(samples));
    bool ok = true;
    for (int y = 0; y < layout.height && ok; ++y) {
        for (int x = 0; x < layout.width; ++x) {
            if (mosaic) {
                // The position within the 2 x 2 cell, row parity first: pixel (3, 1) is cell 3,
                // blue with 3000, and pixel (2, 1) is cell 2, green with 2000.
                const int cell = (y % 2) * 2 + (x % 2);
                static const uint16_t bayer[4] = {1000, 2000, 2000, 3000};
                static const uint16_t four[4] = {1000, 1500, 2500, 3000};
                row[size_t(x)] = layout.kind == Kind::Bayer ? bayer[cell] : four[cell];
                // The filter colours stay distinct while the values grow by 8 a column. At a width
                // of 160 the largest is 3000 / 4 + 159 * 8 = 2022, well below the white level, so
                // nothing clips.
                if (layout.ramp)
                    row[size_t(x)] = uint16_t(row[size_t(x)] / 4 + x * 8);
            } else {
                // Linear pixels hold 1000, 2000 and 3000, monochrome ones just 1000. With the ramp
                // they start at 250, 500 and 750 and grow as the mosaic does.
                for (int s = 0; s < samples; ++s)
                    row[size_t(x * samples + s)] = uint16_t(layout.ramp ? 250 * (s + 1) + x * 8 : 1000 * (s + 1));
            }
        }
        // A row that can't be written ends the loop through ok, so the file is still closed before
        // the failure is returned.
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

uint16_t sample(const BFImageBuffer& b, int x, int y, int c)
{
    // The stride is in bytes, so the row is found with a byte pointer before the cast. Coordinates
    // count from the first stored pixel, not from the buffer's area, and the pixels must be three
    // interleaved 16-bit channels.
    const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(b.data) + y * b.rowStride);
    return row[x * 3 + c];
}

class DngImageIO2Test : public ::testing::Test
{
protected:
    QString file(const QString& name, const DngLayout& layout)
    {
        // A write that fails is recorded here but the path is still returned, so the test goes on
        // and its later checks fail too.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeDng(path, layout));
        return path;
    }
    // Each test gets its own folder, which is why several of them can use a name such as
    // "bayer.dng".
    QTemporaryDir dir;
};

} // namespace

TEST_F(DngImageIO2Test, FactoryMakesTheDngReader)
{
    // No such file has been written, so what picks the reader can't be the contents.
    auto reader = ImageIO2::create(dir.filePath("a.dng"));
    ASSERT_TRUE(reader);
    EXPECT_NE(dynamic_cast<ImageIODNG*>(reader.get()), nullptr);
    EXPECT_FALSE(reader->hasMask());
}

TEST_F(DngImageIO2Test, OurTagReaderReadsTheLibtiffFile)
{
    DngTagReader tags;
    // libtiff wrote the file and the project's own tag reader reads it, so an error in the reader
    // isn't hidden by a matching one in the writer.
    ASSERT_TRUE(tags.readFile(QFile::encodeName(file("a.dng", DngLayout())).toStdString()));
    DngNegative negative;
    tags.fillNegative(negative);
    EXPECT_EQ(negative.colorChannels, 3);
    EXPECT_EQ(negative.cameraCalibrationSignature, "com.test.calibration");
    EXPECT_NEAR(negative.shadowScale, 2.0, 1e-6);
    EXPECT_NEAR(negative.baselineExposure(), -0.5, 1e-6);
    ASSERT_EQ(negative.cameraNeutral().size(), 3u);
    EXPECT_NEAR(negative.cameraNeutral()[2], 0.625, 1e-6);
    DngCameraProfile profile;
    ASSERT_TRUE(tags.fillCameraProfile(profile));
    EXPECT_EQ(profile.calibrationIlluminant2, 21);
    // Row 1, column 1 is the middle one of the nine numbers that writeDng stores row by row.
    EXPECT_NEAR(profile.colorMatrix1(1, 1), 1.30, 1e-4);
}

TEST_F(DngImageIO2Test, BayerIsDevelopedInCameraColour)
{
    ImageIODNG reader(file("bayer.dng", DngLayout()));
    BFImageBufferPtr out;
    const ReadImageResult result = reader.readImage(out, ReadImageOptions());
    ASSERT_EQ(result, ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode));
    ASSERT_TRUE(out);
    // Camera colour developed by this reader. Files it renders instead are expected in 1003
    // further down.
    EXPECT_EQ(out->organization.colorSpace, 1006);
    EXPECT_EQ(out->organization.colorChannels, 3);
    EXPECT_EQ(out->bytesPerSample, 2);
    EXPECT_EQ(out->maxValue, 65535);
    EXPECT_EQ(out->Width(), 60);
    EXPECT_EQ(out->Height(), 44);
    // No white balance and no colour matrix: the filter values keep their
    // ratios, scaled from the white level to 65535.
    const int x = 30, y = 22;
    // The factor is 65535 / 4095, about 16, so red comes to roughly 16004. Dividing by the neutral
    // of 0.5 would have doubled it to 32007, far outside the tolerance of 200.
    EXPECT_NEAR(sample(*out, x, y, 0), 1000.0 * 65535 / 4095, 200);
    EXPECT_NEAR(sample(*out, x, y, 1), 2000.0 * 65535 / 4095, 200);
    EXPECT_NEAR(sample(*out, x, y, 2), 3000.0 * 65535 / 4095, 200);

    // The colour-render state travels in the organisation's byte vector.
    const std::vector<char> form(out->organization.auxData.begin(), out->organization.auxData.end());
    // The version is checked before deserialize is called on the same bytes.
    ASSERT_TRUE(DngColorRender::isSupportedVersion(form));
    DngColorRender state;
    state.deserialize(form);
    for (const char* key : {"Nega", "CaPr", "WhXY", "BBlk", "BExp", "ISO"})
        EXPECT_TRUE(state.properties().contains(key)) << key;
    EXPECT_NEAR(state.doubleValue("BBlk"), 5.0 * 2.0 * 0.001, 1e-9);
    EXPECT_NEAR(state.doubleValue("BExp"), -0.5, 1e-9);
    ASSERT_TRUE(state.dngSdkInfo);
    EXPECT_DOUBLE_EQ(state.dngSdkInfo->shadows, 5.0);
    // The negative is itself stored in the state, so a tag read from the file, the signature, can
    // be recovered from the image alone.
    DngNegative negative;
    state.negative(negative);
    EXPECT_EQ(negative.cameraCalibrationSignature, "com.test.calibration");
    const QPointF white = state.whiteXY();
    // The white point is worked out from the neutral and the matrices. The check asks only for a
    // plausible range, not an exact value.
    EXPECT_GT(white.x(), 0.2);
    EXPECT_LT(white.x(), 0.5);
}

TEST_F(DngImageIO2Test, OwnDevelopmentUsesTheLinearisationTags)
{
    DngLayout layout;
    layout.levels = true;
    ImageIODNG reader(file("levels.dng", layout));
    BFImageBufferPtr out;
    ASSERT_TRUE(reader.readImage(out, ReadImageOptions()).Succeeded());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->organization.colorSpace, 1006);
    // The crop (2, 2) + 60 x 44 of the active area, which is 62 x 46.
    EXPECT_EQ(out->Width(), 60);
    EXPECT_EQ(out->Height(), 44);
    // Stored 1000 / 2000 / 3000, doubled by the table, less each site's
    // black, over white 8000 less the largest black (130).
    const double range = 8000.0 - 130.0;
    const int x = 30, y = 22;
    // Red gives 1900 / 7870 of full scale, about 15822. Green subtracts 115, the mean of the
    // blacks 110 and 120 at its two sites, because a developed green pixel draws on both. The
    // active area starts at an even corner, so the filter pattern reads the same from there.
    EXPECT_NEAR(sample(*out, x, y, 0), (2000.0 - 100.0) / range * 65535, 250);
    EXPECT_NEAR(sample(*out, x, y, 1), (4000.0 - 115.0) / range * 65535, 250);
    EXPECT_NEAR(sample(*out, x, y, 2), (6000.0 - 130.0) / range * 65535, 250);
    QSize size;
    ASSERT_TRUE(reader.readImageSize(size, false).Succeeded());
    EXPECT_EQ(size, QSize(60, 44));
}

// The size of a file is its square-pixel size: the default crop (60 x 44
// here) stretched by the default scale, or the size the file records.
TEST_F(DngImageIO2Test, SizeIsTheOriginalDefaultFinalSize)
{
    struct Case {
        const char* name;
        float scaleH, scaleV;
        uint32_t originalWidth, originalHeight;
        QSize expected;
    };
    // Only the scaled side is stretched: 60 * 2 = 120 and 44 * 1.5 = 66. The last row has both a
    // scale and a recorded size, and the recorded one must win over the 120 x 44 the scale alone
    // would give.
    const Case cases[] = {
        {"unscaled.dng", 0.0f, 0.0f, 0, 0, QSize(60, 44)},
        {"wide-pixels.dng", 2.0f, 1.0f, 0, 0, QSize(120, 44)},
        {"tall-pixels.dng", 1.0f, 1.5f, 0, 0, QSize(60, 66)},
        {"recorded.dng", 2.0f, 1.0f, 300, 200, QSize(300, 200)},
    };
    for (const Case& c : cases) {
        DngLayout layout;
        layout.scaleH = c.scaleH;
        layout.scaleV = c.scaleV;
        layout.originalWidth = c.originalWidth;
        layout.originalHeight = c.originalHeight;
        ImageIODNG reader(file(c.name, layout));
        QSize size;
        ASSERT_TRUE(reader.readImageSize(size, false).Succeeded()) << c.name;
        EXPECT_EQ(size, c.expected) << c.name;
    }
}

TEST_F(DngImageIO2Test, SmallRequestsGiveOnePixelPerCell)
{
    const QString path = file("bayer.dng", DngLayout());
    struct Case {
        int w, h, orientation;
        int expectedW, expectedH;
    };
    // The default crop is 60 x 44, so a request must be under 30 x 22 to get one pixel per 2 x 2
    // cell. The last row asks for 21 x 29 in the turned picture, which is 29 x 21 as stored; that
    // yields 30 x 22, and turning it upright gives 22 x 30. A size of -1 sets no limit.
    const Case cases[] = {
        {29, 21, 0, 30, 22},   // under half the crop: one pixel per cell
        {20, 10, 1, 30, 22},
        {30, 22, 0, 60, 44},   // half or more: full size
        {-1, -1, 0, 60, 44},
        {21, 29, 6, 22, 30},   // swapped for orientation 6, then turned upright
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w * 1000 + c.orientation);
        ImageIODNG reader(path);
        ReadImageOptions options;
        options.requestedWidth = c.w;
        options.requestedHeight = c.h;
        options.orientation = c.orientation;
        BFImageBufferPtr out;
        ASSERT_TRUE(reader.readImage(out, options).Succeeded());
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Width(), c.expectedW);
        EXPECT_EQ(out->Height(), c.expectedH);
        // Code 1 means upright: the pixels have been turned already, so nobody must turn them
        // again.
        EXPECT_EQ(imageOrientationCode(out->organization), 1);
    }
}

TEST_F(DngImageIO2Test, PatternStartsAtTheActiveAreaCorner)
{
    // BGGR from an active area at an odd corner: read from the stored
    // image's own corner instead, the filter colours would swap.
    struct Case {
        const char* name;
        std::vector<uint8_t> cfa;
        int period;
        QSize requested;
        QSize expected;
    };
    const std::vector<uint8_t> xtrans = {1, 2, 1, 1, 0, 1, 0, 1, 0, 2, 1, 2, 1, 2, 1, 1, 0, 1,
                                         1, 0, 1, 1, 2, 1, 2, 1, 2, 0, 1, 0, 1, 0, 1, 1, 2, 1};
    // The active area below is 60 x 42 and has no crop tags to shrink it. One pixel per 2 x 2 cell
    // makes that 30 x 21, and one per 6 x 6 cell makes it 10 x 7. The small requests lie below
    // those sizes, so they select the reduced form.
    const Case cases[] = {
        {"bggr.dng", {2, 1, 1, 0}, 2, QSize(-1, -1), QSize(60, 42)},
        {"bggr-small.dng", {2, 1, 1, 0}, 2, QSize(20, 20), QSize(30, 21)},
        {"xtrans.dng", xtrans, 6, QSize(-1, -1), QSize(60, 42)},
        {"xtrans-small.dng", xtrans, 6, QSize(5, 5), QSize(10, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawTestFiles::RawFileSpec spec;
        spec.width = 63;
        spec.height = 47;
        spec.cfa = c.cfa;
        // Both the top, 5, and the left, 3, are odd. In a 2 x 2 pattern that shift exchanges red
        // and blue and leaves green in place, so the flat field checked below would show it at
        // once.
        spec.activeArea = {5, 3, 47, 63};  // top, left, bottom, right
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(RawTestFiles::writeRawFile(path, spec));
        ImageIODNG reader(path);
        ReadImageOptions options;
        options.requestedWidth = c.requested.width();
        options.requestedHeight = c.requested.height();
        BFImageBufferPtr out;
        // The reduced and the full-size reads both count as a full decode.
        ASSERT_EQ(reader.readImage(out, options),
                  ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->organization.colorSpace, 1006);
        EXPECT_EQ(QSize(out->Width(), out->Height()), c.expected);
        EXPECT_FALSE(out->organization.auxData.empty());
        // A flat field of 1000 / 2000 / 3000 over white 4095, away from the
        // edges a demosaic may treat differently.
        const int x = out->Width() / 2, y = out->Height() / 2;
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(sample(*out, x, y, ch), RawTestFiles::defaultSampleOfColour(ch) * 65535.0 / 4095, 200)
                << ch;
    }
}

// A camera that records white with red at half and blue at three quarters of
// green (the file's AsShotNeutral): its grey scene's sharp edges develop as
// grey, in its own colours, as the same scene of a sensor that records white
// as grey. Demosaiced as recorded they would carry false colour.
TEST_F(DngImageIO2Test, AGreySceneDevelopsAsGreyAsOnASensorThatSeesWhiteAsGrey)
{
    // Blocks of 12 x 16 pixels crossed by diagonal bands.
    auto level = [](int x, int y) {
        // At (0, 0) block and band are both false, which gives the dark 0.08. At (12, 0) the block
        // is true while the band, 36 / 40, is still 0, which gives 0.85. The scene has edges both
        // along the pixel grid and across it.
        const bool block = (x / 12 + y / 16) % 2 == 1;
        const bool band = ((x * 3 + y * 2) / 40) % 2 == 1;
        return block != band ? 0.85 : 0.08;
    };
    // Develops the scene as a sensor with this neutral would record it, and measures how far the
    // result is from grey.
    auto spreadOf = [&](const std::vector<float>& neutral, const char* name) {
        RawTestFiles::RawFileSpec spec;
        spec.width = 128;
        spec.height = 96;
        spec.asShotNeutral = neutral;
        spec.sample = [&](int x, int y, int) {
            const int colour = spec.cfa[size_t((y % 2) * 2 + x % 2)];
            // White is recorded as the neutral: a bright red site with neutral 0.5 stores 0.85 *
            // 0.5 * 4095, about 1740, where a green one stores about 3481.
            return uint16_t(std::lround(level(x, y) * neutral[size_t(colour)] * 4095));
        };
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(RawTestFiles::writeRawFile(path, spec));
        ImageIODNG reader(path);
        BFImageBufferPtr out;
        if (!reader.readImage(out, ReadImageOptions()).Succeeded() || !out)
            return -1.0;
        // The mean spread of the three channels, each over its response to
        // white, a border in.
        double sum = 0.0;
        int n = 0;
        for (int y = 8; y < out->Height() - 8; ++y)
            for (int x = 8; x < out->Width() - 8; ++x, ++n) {
                double v[3];
                // Dividing by the neutral brings each channel back to the scene's own level, so a
                // pixel developed without false colour has three equal values and a spread of
                // zero.
                for (int c = 0; c < 3; ++c)
                    v[c] = sample(*out, x, y, c) / 65535.0 / double(neutral[size_t(c)]);
                sum += *std::max_element(v, v + 3) - *std::min_element(v, v + 3);
            }
        return sum / n;
    };
    const double grey = spreadOf({1.0f, 1.0f, 1.0f}, "grey.dng");
    const double camera = spreadOf({0.5f, 1.0f, 0.75f}, "camera.dng");
    // Even the sensor that sees white as grey shows some colour at the sharp edges. That amount is
    // the yardstick, and it must be above zero for the comparison below to mean anything.
    ASSERT_GT(grey, 0.0);
    EXPECT_LT(camera, 1.15 * grey);
}

TEST_F(DngImageIO2Test, OtherFilesAreRenderedToProPhoto)
{
    struct Case {
        const char* name;
        DngLayout layout;
    };
    // An ordinary Bayer file apart from its model name, which alone keeps it from being developed
    // by the reader's own pipeline.
    DngLayout f700;
    f700.model = "FUJIFILM finepix F700";
    DngLayout linear;
    linear.kind = Kind::Linear;
    DngLayout mono;
    mono.kind = Kind::Monochrome;
    const Case cases[] = {{"f700.dng", f700}, {"linear.dng", linear}, {"mono.dng", mono}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageIODNG reader(file(c.name, c.layout));
        BFImageBufferPtr out;
        ASSERT_TRUE(reader.readImage(out, ReadImageOptions()).Succeeded());
        ASSERT_TRUE(out);
        EXPECT_EQ(out->organization.colorSpace, 1003);
        EXPECT_EQ(out->organization.colorChannels, 3);
        EXPECT_EQ(out->bytesPerSample, 2);
        EXPECT_EQ(out->maxValue, 65535);
        // The rendered image covers all 64 x 48 stored pixels, not the 60 x 44 default crop that
        // the reader's own development cuts out.
        EXPECT_EQ(out->Width(), 64);
        EXPECT_EQ(out->Height(), 48);
        // The colours are final here, so no colour-render state travels with the image.
        EXPECT_TRUE(out->organization.auxData.empty());
    }
}

TEST_F(DngImageIO2Test, FilesThatAreNoDngFail)
{
    const QString jpeg = dir.filePath("x.dng");
    QFile f(jpeg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xff\xd8\xff\xe0 not really a jpeg");
    f.close();
    // A well-formed TIFF that lacks the DNG tags, so the file parses but must still be refused.
    const QString tiff = dir.filePath("plain.dng");
    TIFF* tif = TIFFOpen(QFile::encodeName(tiff).constData(), "w");
    ASSERT_TRUE(tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    uint8_t row[4] = {1, 2, 3, 4};
    TIFFWriteScanline(tif, row, 0, 0);
    TIFFClose(tif);

    for (const QString& path : {jpeg, tiff, dir.filePath("missing.dng")}) {
        SCOPED_TRACE(path.toStdString());
        ImageIODNG reader(path);
        // The pointer starts out holding an image, which shows that a failed read clears it and
        // the caller isn't left with an old picture.
        BFImageBufferPtr out = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 1, 1), 1);
        EXPECT_EQ(reader.readImage(out, ReadImageOptions()), ReadImageResult());
        EXPECT_FALSE(out);
        double x = 0, y = 0;
        // A failed white point still fills in a default pair, while the neutral and the size below
        // leave the caller's values as they were. Callers must go by the return value.
        EXPECT_FALSE(reader.readWhiteXY(x, y));
        EXPECT_DOUBLE_EQ(x, 0.3457);
        EXPECT_DOUBLE_EQ(y, 0.3585);
        double r = -1, g = -1, b = -1;
        EXPECT_FALSE(reader.readCameraNeutral(r, g, b));
        EXPECT_EQ(r, -1);
        QSize size(7, 7);
        EXPECT_FALSE(reader.readImageSize(size, false).Succeeded());
        EXPECT_EQ(size, QSize(7, 7));
    }
}

namespace {

// The file offset of a tag's 4-byte value field in the first directory.
uint32_t valueFieldOffset(const QByteArray& bytes, uint16_t tag)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    std::vector<DngTiffDirectory> chain;
    DngTiffDirectory::readChain(data, size_t(bytes.size()), chain);
    if (chain.empty())
        return 0;
    // A classic little-endian directory is a 2-byte entry count followed by 12-byte entries: tag,
    // type, count, then the value or its offset 8 bytes in. The entry with index 3 thus begins 2 +
    // 36 = 38 bytes after the directory. The result is 0 when there is no directory or the tag
    // isn't in it.
    uint32_t count = data[chain[0].offset()] | (data[chain[0].offset() + 1] << 8);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = chain[0].offset() + 2 + 12 * i;
        if ((data[at] | (data[at + 1] << 8)) == tag)
            return uint32_t(at + 8);
    }
    return 0;
}

void put32(QByteArray& bytes, uint32_t at, uint32_t value)
{
    // Lowest byte first, to match the files these cases patch. The four bytes from the offset on
    // must already exist in the array.
    for (int i = 0; i < 4; ++i)
        bytes[int(at) + i] = char((value >> (8 * i)) & 0xff);
}

} // namespace

TEST_F(DngImageIO2Test, HostileDngsFailWithoutImage)
{
    QFile in(file("good.dng", DngLayout()));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    in.close();
    const auto* data = reinterpret_cast<const uint8_t*>(good.constData());
    std::vector<DngTiffDirectory> chain;
    ASSERT_EQ(DngTiffDirectory::readChain(data, size_t(good.size()), chain), DngTiffDirectory::NoError);
    const uint32_t first = uint32_t(chain[0].offset());
    const uint32_t entries = data[first] | (data[first + 1] << 8);
    // The 4-byte link to the next directory comes right after the last entry.
    const uint32_t nextSlot = first + 2 + 12 * entries;

    struct Case {
        const char* name;
        QByteArray data;
        ReadImageResult expected;
    };
    // The default result means the file wasn't accepted as a DNG at all. Damage that leaves the
    // directory readable but the image data unusable must be reported as corrupt data from the
    // decoder instead.
    const ReadImageResult notDng;
    const ReadImageResult decoderError(GenericResultCode::Failed, ReadImageSuccessInfo::NoInfo,
                                       ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
    std::vector<Case> cases;
    {
        QByteArray loop = good;
        // The first directory now names itself as its successor, so a reader that just followed
        // the links would never finish.
        put32(loop, nextSlot, first);
        cases.push_back({"directory loop", loop, notDng});
    }
    {
        QByteArray past = good;
        // Bytes 4 to 7 of the header hold the offset of the first directory.
        put32(past, 4, uint32_t(good.size()) + 100);
        cases.push_back({"first directory past the end", past, notDng});
    }
    {
        QByteArray huge = good;
        // The count sits 4 bytes before the value field of the same entry. Multiplying it by the
        // size of a value would overflow 32 bits.
        put32(huge, valueFieldOffset(good, TIFFTAG_COLORMATRIX1) - 4, 0xfffffff0u);
        cases.push_back({"huge value count", huge, notDng});
    }
    {
        QByteArray strip = good;
        // All rows lie in one strip, so the value field holds the strip's offset itself rather
        // than a pointer to a table of offsets.
        put32(strip, valueFieldOffset(good, TIFFTAG_STRIPOFFSETS), 0x7ffffff0u);
        cases.push_back({"strip past the end", strip, decoderError});
    }
    {
        QByteArray width = good;
        put32(width, valueFieldOffset(good, TIFFTAG_IMAGEWIDTH), 0x7fffffffu);
        cases.push_back({"huge width", width, decoderError});
    }
    {
        QByteArray cut = good;
        // One byte short of the 8-byte TIFF header.
        cut.truncate(7);
        cases.push_back({"header only", cut, notDng});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".dng");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.data);
        out.close();
        ImageIODNG reader(path);
        BFImageBufferPtr image;
        const ReadImageResult result = reader.readImage(image, ReadImageOptions());
        EXPECT_FALSE(result.Succeeded());
        EXPECT_EQ(result.failReason, c.expected.failReason);
        EXPECT_EQ(result.failInfo, c.expected.failInfo);
        EXPECT_FALSE(image);
        // The answers aren't compared. These calls only have to come back for every one of the
        // damaged files, whichever way they decide.
        QSize size;
        reader.readImageSize(size, false);
        double x = 0, y = 0, z = 0;
        reader.readWhiteXY(x, y);
        reader.readCameraNeutral(x, y, z);
    }
}

TEST_F(DngImageIO2Test, SizedReadsMayUseThePreview)
{
    DngLayout layout;
    layout.preview = true;
    const QString path = file("preview.dng", layout);
    struct Case {
        bool allowThumbnail;
        int w, h;
        ReadImageSuccessInfo::Info info;
        int width;
    };
    // The preview serves only a read that allows it, names a size and asks for no more than the
    // preview holds. A request for 20 is above the preview's 16 pixels, so the raw image is
    // decoded, and being under half the crop it comes out 30 wide.
    const Case cases[] = {
        {true, 8, 8, ReadImageSuccessInfo::FromThumbnail, 8},  // scaled while decoding
        {false, 8, 8, ReadImageSuccessInfo::FullDecode, 30},
        {true, -1, -1, ReadImageSuccessInfo::FullDecode, 60},
        {true, 20, 20, ReadImageSuccessInfo::FullDecode, 30},  // the preview is too small
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w * 10 + int(c.allowThumbnail));
        ImageIODNG reader(path);
        ReadImageOptions options;
        options.allowThumbnail = c.allowThumbnail;
        options.requestedWidth = c.w;
        options.requestedHeight = c.h;
        BFImageBufferPtr out;
        const ReadImageResult result = reader.readImage(out, options);
        // A preview is a plain success; only a decode says how it was made.
        const bool fromPreview = c.info == ReadImageSuccessInfo::FromThumbnail;
        ASSERT_EQ(result, fromPreview ? ReadImageResult(GenericResultCode::Succeeded)
                                      : ReadImageResult(GenericResultCode::SucceededWithInfo, c.info));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Width(), c.width);
        // The flag on the buffer is how a caller can tell a preview from a decoded image.
        EXPECT_EQ(out->userFlag, fromPreview);
    }
}

TEST_F(DngImageIO2Test, AbortGivesNoImage)
{
    // One kind for each route: Bayer is developed by the reader itself, Linear is rendered.
    for (const Kind kind : {Kind::Bayer, Kind::Linear}) {
        DngLayout layout;
        layout.kind = kind;
        ImageIODNG reader(file("abort.dng", layout));
        ReadImageOptions options;
        auto progress = std::make_shared<ProgressAbortDelegate>();
        // Raised before the read starts, so any step that looks at the flag finds it set.
        progress->SetAbortRequested(true);
        options.progress = progress;
        BFImageBufferPtr out;
        const ReadImageResult result = reader.readImage(out, options);
        EXPECT_FALSE(result.Succeeded());
        // Stopping on request isn't a fault of the file, so no reason such as corrupt data may be
        // given.
        EXPECT_EQ(result.failReason, ReadImageFailReason::NoReason);
        EXPECT_FALSE(out);
    }
}

// The metadata layer with previews for every file: a 4 x 3 one; the rest is
// the installed layer's.
class MetadataWithPreviews : public IImageMetadata
{
public:
    // Shares ownership of the layer it wraps, which keeps the forwarded calls valid while this one
    // is installed in its place.
    explicit MetadataWithPreviews(std::shared_ptr<const IImageMetadata> real) : m_real(std::move(real)) {}
    bool readEmbeddedPreview(const QString& path, BFImageBufferPtr& image, const ReadImageOptions& request) const override
    {
        // Records each request so that a test can tell whether and how often the reader asked.
        asked << path;
        tiffPreviewAllowed = request.allowTiffPreview;
        image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 4, 3), 1);
        image->userFlag = true;
        return true;
    }
    ImagePtr openExiv(const QString& path) const override { return m_real->openExiv(path); }
    ImagePtr openExivFromMemory(const unsigned char* data, long size) const override
    {
        return m_real->openExivFromMemory(data, size);
    }
    FilePathString sourceFileOfItem(const MediaItem& item) const override { return m_real->sourceFileOfItem(item); }
    ImagePtr prepareOutputMetadataFromFile(const FilePathString& file, const ImageSaveOptions& options, int flags,
                                           QString* failure) const override
    {
        return m_real->prepareOutputMetadataFromFile(file, options, flags, failure);
    }
    ImagePtr prepareOutputMetadataForItem(const MediaItem& item, const ImageSaveOptions& options, int flags,
                                          QString* failure) const override
    {
        return m_real->prepareOutputMetadataForItem(item, options, flags, failure);
    }
    void finishOutputMetadata(Exiv2::Image* image, const ThumbnailDataList& thumbnails, bool resources) const override
    {
        m_real->finishOutputMetadata(image, thumbnails, resources);
    }

    // Mutable because the interface makes readEmbeddedPreview const while the test needs it to
    // keep notes.
    mutable QStringList asked;
    mutable bool tiffPreviewAllowed = false;

private:
    std::shared_ptr<const IImageMetadata> m_real;
};

// A sized read that permits previews asks the metadata layer first, before
// the file is looked at as a DNG; the preview is a plain success.
TEST_F(DngImageIO2Test, ThePreviewIsAskedForBeforeTheFileIsParsed)
{
    const QString notDng = dir.filePath("renamed.dng");
    QFile f(notDng);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xff\xd8\xff\xe0 not a dng");
    f.close();
    // The installed layer is shared by the whole process, so the former one is kept to be put
    // back.
    const std::shared_ptr<const IImageMetadata> before = IImageMetadata::installed();
    auto previews = std::make_shared<MetadataWithPreviews>(before);
    IImageMetadata::install(previews);
    ImageIODNG reader(notDng);
    ReadImageOptions options;
    options.allowThumbnail = true;
    options.requestedWidth = 8;
    options.requestedHeight = 6;
    BFImageBufferPtr out;
    const ReadImageResult result = reader.readImage(out, options);
    // Without previews the file is no DNG.
    options.allowThumbnail = false;
    BFImageBufferPtr plain;
    const ReadImageResult refused = reader.readImage(plain, options);
    IImageMetadata::install(before);
    EXPECT_EQ(result, ReadImageResult(GenericResultCode::Succeeded));
    ASSERT_TRUE(out);
    // The request was for 8 x 6, yet the layer's 4 x 3 picture is handed on unchanged.
    EXPECT_EQ(out->Width(), 4);
    EXPECT_TRUE(out->userFlag);
    // Exactly one entry: the second read, which forbids previews, must not have asked the layer.
    EXPECT_EQ(previews->asked, QStringList{notDng});
    EXPECT_TRUE(previews->tiffPreviewAllowed);
    EXPECT_EQ(refused, ReadImageResult());
    EXPECT_FALSE(plain);
}

// An orientation step that gives no buffer: aborted by the user while it
// runs, or failing on its own.
class OrientationGivingNothing : public IImageOrientation
{
public:
    explicit OrientationGivingNothing(bool abort) : m_abort(abort) {}
    BFImageBufferPtr orient(const BFImageBufferPtr&, const std::shared_ptr<ProgressAbortDelegate>& progress) const override
    {
        // Raises the flag from inside the step, after the decode is done, which an abort requested
        // before the read can't imitate.
        if (m_abort && progress)
            progress->SetAbortRequested(true);
        return nullptr;
    }

private:
    bool m_abort;
};

// The decode was whole: only the code tells what became of the step.
TEST_F(DngImageIO2Test, AnOrientationStepWithoutBufferKeepsTheFullDecode)
{
    const std::shared_ptr<const IImageOrientation> before = IImageOrientation::installed();
    for (const Kind kind : {Kind::Bayer, Kind::Linear}) {
        for (const bool abort : {true, false}) {
            SCOPED_TRACE(int(kind) * 10 + int(abort));
            DngLayout layout;
            layout.kind = kind;
            ImageIODNG reader(file("orient.dng", layout));
            ReadImageOptions options;
            options.progress = std::make_shared<ProgressAbortDelegate>();
            // Installed only around the read and taken out again before the checks, so neither the
            // writing of the file nor a later round uses it.
            IImageOrientation::install(std::make_shared<OrientationGivingNothing>(abort));
            BFImageBufferPtr out;
            const ReadImageResult result = reader.readImage(out, options);
            IImageOrientation::install(before);
            // The information stays FullDecode in both cases, and the code alone separates a
            // user's abort from a step that failed.
            EXPECT_EQ(result, ReadImageResult(abort ? GenericResultCode::Aborted : GenericResultCode::Failed,
                                              ReadImageSuccessInfo::FullDecode));
            EXPECT_FALSE(out);
        }
    }
}

// One opcode in the stored form of an opcode list (big-endian): count 1, the
// id, DNG version 1.3.0.0, flags 0 and the parameter bytes.
std::vector<uint8_t> opcodeList(uint32_t id, const std::vector<uint8_t>& parameters)
{
    std::vector<uint8_t> bytes;
    // Appends a number highest byte first, whatever the byte order of the machine.
    const auto put = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(v >> shift));
    };
    put(1);
    put(id);
    put(0x01030000);
    put(0);
    // The length counts the parameter bytes alone. Eight of them make a list of 5 * 4 + 8 = 28
    // bytes.
    put(uint32_t(parameters.size()));
    bytes.insert(bytes.end(), parameters.begin(), parameters.end());
    return bytes;
}

TEST_F(DngImageIO2Test, BuiltInTableCamerasAreCorrectedUnlessTheFilesOpcodesWarp)
{
    if (!ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "exiftool is needed to record the focal length";
    // The RX100 at 10.4 mm has a calibration of its own in the built-in table.
    DngLayout layout;
    layout.width = 160;
    layout.height = 120;
    layout.make = "SONY";
    layout.model = "DSC-RX100";
    // On a flat field a warp would leave nearly every value as it was, and corrected and
    // uncorrected images couldn't be told apart.
    layout.ramp = true;
    // WarpRectilinear (id 1) for one plane: radial 1, 0, 0, 0, tangential 0,
    // 0, centre (0.5, 0.5); the parameters as big-endian doubles.
    std::vector<uint8_t> warp = {0, 0, 0, 1};
    for (double v : {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0.5}) {
        uint64_t bits = 0;
        // Copying the bytes is the defined way to get at the bits of a double. The shifts then
        // store them highest byte first.
        std::memcpy(&bits, &v, sizeof bits);
        for (int shift = 56; shift >= 0; shift -= 8)
            warp.push_back(uint8_t(bits >> shift));
    }
    const auto read = [&](const QString& name, const DngLayout& l) {
        const QString path = file(name, l);
        // The built-in table is looked up by focal length, which writeDng doesn't record, so it is
        // added to the finished file.
        EXPECT_TRUE(ExternalTools::exiftoolWrite(path, {QStringLiteral("-ExifIFD:FocalLength=10.4")}));
        ImageIODNG reader(path);
        BFImageBufferPtr out;
        reader.readImage(out, ReadImageOptions());
        return out;
    };
    DngLayout warped = layout;
    // These parameters leave every pixel where it is, but the file now has a warp of its own and
    // the built-in correction must stay away. The result is the uncorrected picture that the
    // expectation is computed from.
    warped.opcodeList3 = opcodeList(1, warp);
    const BFImageBufferPtr uncorrected = read("warped.dng", warped);
    ASSERT_TRUE(uncorrected);
    // A correction warps once (it keeps the geometry of its first warp).
    const auto builtIn = [](const BFImageBuffer& image) {
        return RawImageIO::BuiltInLensCorrection("Sony", "DSC-RX100", QString(), 10.4f,
                                                 QSize(image.Width(), image.Height()));
    };
    // Made by name here to show that the table knows the camera. Without an entry the comparisons
    // below would have nothing to compare.
    const auto correction = builtIn(*uncorrected);
    ASSERT_TRUE(correction);
    // The develop corrects over the active area (160 x 120); the default
    // crop starts 2 pixels into it.
    const IntRect crop(2, 2, 2 + uncorrected->Width(), 2 + uncorrected->Height());
    BFImageBuffer placed(uncorrected->organization, crop, 2);
    placed.maxValue = uncorrected->maxValue;
    // Copied row by row, since the strides of the two buffers need not agree. The target is
    // addressed from (2, 2), the corner of its area, the source from 0.
    for (int y = 0; y < uncorrected->Height(); ++y)
        std::memcpy(TypedSample<uint16_t>(placed, 2, 2 + y, 0), TypedSample<uint16_t>(*uncorrected, 0, y, 0),
                    size_t(uncorrected->Width()) * 3 * sizeof(uint16_t));
    BFImageBuffer expected(uncorrected->organization, crop, 2);
    expected.maxValue = uncorrected->maxValue;
    // The geometry comes from the whole 160 x 120 active area, not from the 156 x 116 crop. Taking
    // the crop would set a different scale for the distance from the centre and shift the samples.
    correction->Warp(placed, expected, IntRect(0, 0, layout.width, layout.height));

    DngLayout badPixels = layout;
    // An opcode list by itself must not switch the built-in correction off, only a warp in it.
    // This file is therefore held to the same expectation as the one without opcodes.
    badPixels.opcodeList1 = opcodeList(4, {0, 0, 0, 0, 0, 0, 0, 0});  // FixBadPixelsConstant: no warp
    for (const auto& [name, l] : {std::make_pair("plain.dng", layout), std::make_pair("bad-pixels.dng", badPixels)}) {
        SCOPED_TRACE(name);
        const BFImageBufferPtr corrected = read(name, l);
        ASSERT_TRUE(corrected);
        ASSERT_EQ(corrected->area, uncorrected->area);
        // The outermost pixels may take samples from the active area beyond
        // the crop, which only the develop holds.
        int changed = 0;
        for (int y = 1; y + 1 < corrected->Height(); ++y)
            for (int x = 1; x + 1 < corrected->Width(); ++x)
                for (int c = 0; c < 3; ++c) {
                    // The expected buffer keeps the coordinates of the active area, so pixel (x,
                    // y) of the crop is found at (x + 2, y + 2). A difference of 1 is left for
                    // rounding.
                    ASSERT_NEAR(sample(*corrected, x, y, c), *TypedSample<uint16_t>(expected, x + 2, y + 2, c), 1)
                        << x << "," << y;
                    changed += sample(*corrected, x, y, c) != sample(*uncorrected, x, y, c);
                }
        // Each pixel counts up to three times, once a channel. Requiring more changes than there
        // are pixels proves that the correction really moved the picture and didn't just match an
        // unwarped one.
        EXPECT_GT(changed, corrected->Width() * corrected->Height());
    }

    // A linear DNG is rendered whole and corrected on the rendered image by
    // the same rule.
    DngLayout linear = layout;
    linear.kind = Kind::Linear;
    DngLayout linearWarped = linear;
    linearWarped.opcodeList3 = warped.opcodeList3;
    const BFImageBufferPtr renderedAsIs = read("linear-warped.dng", linearWarped);
    const BFImageBufferPtr renderedCorrected = read("linear.dng", linear);
    ASSERT_TRUE(renderedAsIs && renderedCorrected);
    BFImageBuffer renderedExpected(renderedAsIs->organization, renderedAsIs->area, 2);
    renderedExpected.maxValue = renderedAsIs->maxValue;
    // A fresh correction is needed, as the first one is fixed to the geometry of its own warp.
    // Here the whole rendered image is the area to correct, so no offset is involved.
    builtIn(*renderedAsIs)->Warp(*renderedAsIs, renderedExpected, renderedAsIs->area);
    int renderedChanged = 0;
    for (int y = 0; y < renderedAsIs->Height(); ++y)
        for (int x = 0; x < renderedAsIs->Width(); ++x) {
            ASSERT_EQ(sample(*renderedCorrected, x, y, 1), sample(renderedExpected, x, y, 1)) << x << "," << y;
            renderedChanged += sample(*renderedCorrected, x, y, 1) != sample(*renderedAsIs, x, y, 1);
        }
    // Only green is counted here, once a pixel, so more than half of the pixels must have changed.
    EXPECT_GT(renderedChanged, renderedAsIs->Width() * renderedAsIs->Height() / 2);
}

TEST_F(DngImageIO2Test, FourColourMosaicIsRendered)
{
    DngLayout layout;
    // Four filter colours rule out the reader's own development, even though the file is a mosaic.
    // It must therefore come back rendered, without a colour-render state.
    layout.kind = Kind::FourColor;
    ImageIODNG reader(file("cmyg.dng", layout));
    BFImageBufferPtr out;
    const ReadImageResult result = reader.readImage(out, ReadImageOptions());
    ASSERT_TRUE(result.Succeeded());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->organization.colorSpace, 1003);
    EXPECT_EQ(out->organization.colorChannels, 3);
    EXPECT_TRUE(out->organization.auxData.empty());
}

TEST_F(DngImageIO2Test, ColourFacts)
{
    ImageIODNG bayer(file("bayer.dng", DngLayout()));
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(bayer.readCameraNeutral(r, g, b));
    EXPECT_NEAR(r, 0.5, 1e-6);
    EXPECT_NEAR(b, 0.625, 1e-6);
    double x = 0, y = 0;
    ASSERT_TRUE(bayer.readWhiteXY(x, y));
    EXPECT_GT(x, 0.2);
    EXPECT_LT(x, 0.5);
    QSize size;
    EXPECT_TRUE(bayer.readImageSize(size, false).Succeeded());
    EXPECT_EQ(size, QSize(60, 44));

    DngLayout noNeutral;
    noNeutral.neutral = false;
    ImageIODNG without(file("noneutral.dng", noNeutral));
    // Set to -1, a value no neutral takes, so that a failed call which wrote to its arguments
    // would be noticed.
    r = g = b = -1;
    EXPECT_FALSE(without.readCameraNeutral(r, g, b));
    EXPECT_EQ(r, -1);

    DngLayout mono;
    mono.kind = Kind::Monochrome;
    ImageIODNG grey(file("mono.dng", mono));
    // A monochrome file has no matrices to work a white point from. The call still succeeds and
    // gives the default, whereas a file that is no DNG makes it fail.
    ASSERT_TRUE(grey.readWhiteXY(x, y));
    EXPECT_DOUBLE_EQ(x, 0.3324);
    EXPECT_DOUBLE_EQ(y, 0.3474);
}

// One reader asked for the neutral, then the white point, as a metadata read
// does: both come from one reading of the file, and a file rewritten under
// the same reader is read again.
TEST_F(DngImageIO2Test, ColourFactsFollowTheFileWhenItChanges)
{
    const QString path = file("changing.dng", DngLayout());
    ImageIODNG reader(path);
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(reader.readCameraNeutral(r, g, b));
    EXPECT_NEAR(r, 0.5, 1e-6);
    double x = 0, y = 0;
    ASSERT_TRUE(reader.readWhiteXY(x, y));

    // The same path, now without a neutral and a day older.
    DngLayout noNeutral;
    noNeutral.neutral = false;
    ASSERT_TRUE(writeDng(path, noNeutral));
    QFile touched(path);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // The time goes backwards so that a check for a newer file isn't enough: any other
    // modification time must lead to a new reading. Setting it also keeps the case from depending
    // on how finely the file system records time.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    touched.close();
    r = g = b = -1;
    // An answer of true would mean that the neutral of the former file was still being handed out.
    EXPECT_FALSE(reader.readCameraNeutral(r, g, b));
    EXPECT_EQ(r, -1);

    // And then no DNG at all.
    ASSERT_TRUE(QFile::remove(path));
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a tiff at all");
    other.close();
    // The white point succeeded earlier on this same reader, so the remembered facts must be
    // dropped when the new contents can't be read as a DNG.
    EXPECT_FALSE(reader.readWhiteXY(x, y));
}

TEST(ImageIODNGRules, RenderColorStateValues)
{
    DngNegative negative;
    negative.colorChannels = 3;
    negative.shadowScale = 2.0;
    negative.setBaselineExposure(-0.5);
    DngCameraProfile profile;
    profile.colorMatrix1 = DngMatrix::identity(3);
    DngColorRender state;
    ImageIODNG::renderColorState(negative, &profile, 0.25, 400, ImageIODNG::kDefaultExposure,
                                 ImageIODNG::kDefaultShadows, state);
    EXPECT_DOUBLE_EQ(state.doubleValue("BBlk"), 5.0 * 2.0 * 0.001);
    // The baseline exposure of the negative, -0.5, plus the 0.25 passed in.
    EXPECT_DOUBLE_EQ(state.doubleValue("BExp"), -0.25);
    EXPECT_EQ(state.intValue("ISO"), 400);
    for (const char* key : {"Nega", "CaPr", "WhXY"})
        EXPECT_TRUE(state.properties().contains(key)) << key;
    // No neutral, no white point recorded: the default.
    EXPECT_DOUBLE_EQ(state.whiteXY().x(), 0.3324);

    DngColorRender noProfile;
    // A null profile is allowed, and then simply no profile entry is stored.
    ImageIODNG::renderColorState(negative, nullptr, 0.0, 0, 0.0, 5.0, noProfile);
    EXPECT_FALSE(noProfile.properties().contains("CaPr"));
}

TEST(ImageIODNGRules, PathChoice)
{
    struct Case {
        int colors;
        bool mosaic;
        const char* cells;
        const char* model;
        bool own;
    };
    // Own development needs three colours, a mosaic and cells of R, G and B only, whatever the
    // length of the pattern. The model is searched for the F700's name anywhere and in any case,
    // which the row with "X" and "Y" around it shows, while the F710 must not match.
    const Case cases[] = {
        {3, true, "RGGB", "Cam", true},
        {3, true, "RGBGGRGB", "Cam", true},
        {3, false, "", "Cam", false},
        {4, true, "CMYG", "Cam", false},
        {3, true, "RGEB", "Cam", false},
        {1, true, "RGGB", "Cam", false},
        {3, true, "RGGB", "Fujifilm FinePix F700", false},
        {3, true, "RGGB", "X fujiFILM finepix f700 Y", false},
        {3, true, "RGGB", "Fujifilm FinePix F710", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageIODNG::developsOwn(c.colors, c.mosaic, c.cells, c.model), c.own) << c.cells << " " << c.model;

}

// A metadata read holds the file's bytes already: the facts taken from them
// are those of the file, and the file is not looked at again (here it is
// gone before the reader is asked). Bytes that are no DNG give no facts.
TEST_F(DngImageIO2Test, ColourFactsFromBytesInMemoryMatchTheFileAndNeedNoSecondRead)
{
    const QString path = file("inmemory.dng", DngLayout());
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    source.close();
    ASSERT_TRUE(QFile::remove(path));

    ImageIODNG reader(path);
    // The facts must come from this call, since the path given to the reader no longer leads to a
    // file.
    reader.takeColourFactsFrom(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(reader.readCameraNeutral(r, g, b));
    EXPECT_NEAR(r, 0.5, 1e-6);
    EXPECT_NEAR(b, 0.625, 1e-6);
    double x = 0, y = 0;
    ASSERT_TRUE(reader.readWhiteXY(x, y));
    // The same layout written again and read from disk. Both ways must agree to the last bit, not
    // just closely.
    ImageIODNG fromFile(file("again.dng", DngLayout()));
    double fx = 0, fy = 0;
    ASSERT_TRUE(fromFile.readWhiteXY(fx, fy));
    EXPECT_DOUBLE_EQ(x, fx);
    EXPECT_DOUBLE_EQ(y, fy);

    // The length is given because the text holds zero bytes, at the first of which it would
    // otherwise end. It is a valid little-endian header pointing to offset 8, where the directory
    // has no entries.
    const QByteArray notDng("II*\0\x08\0\0\0\0\0\0\0", 12);
    ImageIODNG other(path);
    other.takeColourFactsFrom(reinterpret_cast<const uint8_t*>(notDng.constData()), size_t(notDng.size()));
    r = -1;
    EXPECT_FALSE(other.readCameraNeutral(r, g, b));
    EXPECT_EQ(r, -1);
    EXPECT_FALSE(other.readWhiteXY(x, y));
}
