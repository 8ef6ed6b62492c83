#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "CarriedMetadata.h"
#include "ExivFaultingMap.h"
#include "ImageIO.h"
#include "ImageIOException.h"
#include "InkRelationProfile.h"
#include "ParameterKeys.h"
#include "PlantedLinks.h"
#include "ProductIdentity.h"
#include "ShellTestFiles.h"
#include "TiffFile.h"

using namespace amplon;
using namespace amplon::test;

namespace {

QString MessageOfRead(QString const& path)
{
    try
    {
        ImageIO io;
        io.read(path);
    }
    catch (ImageIOException const& e)
    {
        return e.message;
    }
    return QStringLiteral("(read)");
}

std::shared_ptr<BFImageBuffer> Rgb16(int width, int height)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, width, height), 2);
}

// Left half red, right half blue: a layout whose turn is plain to see after
// JPEG's losses.
QString MakeHalvesJpeg(QString const& path, int width, int height)
{
    RunTool(QStringLiteral("convert"),
            {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width / 2).arg(height), QStringLiteral("xc:red"),
             QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width / 2).arg(height), QStringLiteral("xc:blue"),
             QStringLiteral("+append"), QStringLiteral("-quality"), QStringLiteral("95"), path});
    return path;
}

bool IsRed(std::vector<int> const& p)
{
    return p[0] > 200 && p[2] < 60;
}

class ImageIOTest : public ::testing::Test
{
protected:
    QString file(QString const& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

// File samples map onto 0 .. 32768 and back: 65535 -> 32768, 32767 -> 16384,
// 1 -> 1 on reading; 32768 -> 65535, 16384 -> 32768 on writing; and every
// working value 0 .. 32768 comes back exactly.
TEST_F(ImageIOTest, SixteenBitSamplesMapBothWaysAndRoundTripExactly)
{
    ASSERT_TRUE(WriteRawTiff16(file("vectors.tif"), 2, 1, {65535, 32767, 1, 0, 32768, 16384}));
    ImageIO in;
    in.read(file("vectors.tif"));
    EXPECT_EQ(in.image->bytesPerSample, 2);
    EXPECT_EQ(PixelOf<uint16_t>(*in.image, 0, 0), (std::vector<int>{32768, 16384, 1}));
    EXPECT_EQ(PixelOf<uint16_t>(*in.image, 1, 0), (std::vector<int>{0, 16384, 8192}));

    int const width = 10923; // 3 x 10923 = 32769 samples: every working value once
    auto all = Rgb16(width, 2);
    for (int y = 0; y < 2; ++y)
    {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<char*>(all->data) + y * all->rowStride);
        for (int i = 0; i < width * 3; ++i)
            row[i] = uint16_t(y == 0 ? i : 32768 - i);
    }
    std::vector<uint16_t> const before(static_cast<uint16_t*>(all->data),
                                       static_cast<uint16_t*>(all->data) + all->rowStride);
    auto handed = all;
    in.write(QString(), file("all.tif"), {}, handed, 1.0f);
    EXPECT_FALSE(handed);
    // The caller's pixels are untouched by the conversion to file samples.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), static_cast<uint16_t*>(all->data)));
    std::vector<uint16_t> const raw = ReadRawTiff16(file("all.tif"));
    ASSERT_EQ(raw.size(), size_t(width) * 6);
    EXPECT_EQ(raw[32768], 65535);
    EXPECT_EQ(raw[16384], 32768);
    EXPECT_EQ(raw[0], 0);

    ImageIO back;
    back.read(file("all.tif"));
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < width * 3; ++i)
        {
            auto const* row = reinterpret_cast<uint16_t const*>(static_cast<char const*>(back.image->data) +
                                                                y * back.image->rowStride);
            ASSERT_EQ(row[i], y == 0 ? i : 32768 - i) << i;
        }
}

// Rotations are applied and the output says 1; a mirrored orientation is
// carried unapplied. XMP wins over EXIF.
TEST_F(ImageIOTest, RotationsAreAppliedAndWrittenAsUpright)
{
    // The source is 32 x 16, its left half red. Turning by 90 degrees
    // clockwise (6) puts that half on top, counter-clockwise (8) at the
    // bottom; 180 degrees (3) on the right; 2 stays as read.
    struct Case
    {
        char const* tags;
        int width, height; // after reading
        int redX, redY;    // a pixel that is red
        int otherX, otherY; // one that is not
        int written;
    } const cases[] = {
        {"-EXIF:Orientation=6", 16, 32, 8, 4, 8, 28, 1},
        {"-EXIF:Orientation=8", 16, 32, 8, 28, 8, 4, 1},
        {"-EXIF:Orientation=3", 32, 16, 28, 8, 4, 8, 1},
        {"-EXIF:Orientation=2", 32, 16, 4, 8, 28, 8, 2},
        {"-XMP-tiff:Orientation=6", 16, 32, 8, 4, 8, 28, 1},
    };
    for (Case const& c : cases)
    {
        QString const path = MakeHalvesJpeg(file("turn.jpg"), 32, 16);
        RunTool(QStringLiteral("exiftool"), {QStringLiteral("-n"), QStringLiteral("-overwrite_original"),
                                             QString::fromLatin1(c.tags), path});
        ImageIO io;
        io.read(path);
        ASSERT_EQ(io.image->Width(), c.width) << c.tags;
        ASSERT_EQ(io.image->Height(), c.height) << c.tags;
        EXPECT_TRUE(IsRed(PixelOf<uint8_t>(*io.image, c.redX, c.redY))) << c.tags;
        EXPECT_FALSE(IsRed(PixelOf<uint8_t>(*io.image, c.otherX, c.otherY))) << c.tags;
        auto pixels = io.image;
        io.write(path, file("out.jpg"), {}, pixels, 0.9f);
        EXPECT_EQ(ToolTag(file("out.jpg"), QStringLiteral("-XMP-tiff:Orientation")), QString::number(c.written))
            << c.tags;
        EXPECT_EQ(ToolTag(file("out.jpg"), QStringLiteral("-EXIF:Orientation")), QString::number(c.written)) << c.tags;
    }
}

// A file read before is taken as it was read, its pixels shared and its
// turn applied, only while it is that file still: another file, the same
// one written again (even with the same bytes) or one put in its place is
// read anew.
TEST_F(ImageIOTest, AFileReadBeforeIsTakenAsReadOnlyWhileItIsUnchanged)
{
    struct Case
    {
        char const* change;
        bool taken;
    } const cases[] = {{"none", true}, {"other file", false}, {"rewritten", false}, {"replaced", false}};
    for (Case const& c : cases)
    {
        QString const path = MakeHalvesJpeg(file("held.jpg"), 32, 16);
        RunTool(QStringLiteral("exiftool"), {QStringLiteral("-n"), QStringLiteral("-overwrite_original"),
                                             QStringLiteral("-EXIF:Orientation=6"), path});
        ImageIO held;
        held.read(path);
        QString asked = path;
        QByteArray const bytes = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // File times count in milliseconds: a change comes in a later one.
        usleep(20 * 1000);
        if (QLatin1String(c.change) == QLatin1String("other file"))
        {
            asked = file("other.jpg");
            ASSERT_TRUE(QFile::copy(path, asked));
        }
        else if (QLatin1String(c.change) == QLatin1String("rewritten"))
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        else if (QLatin1String(c.change) == QLatin1String("replaced"))
        {
            QString const next = file("next.jpg");
            MakeHalvesJpeg(next, 32, 16);
            ASSERT_EQ(std::rename(next.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
        }
        ImageIO io;
        EXPECT_EQ(io.readAsHeld(asked, held), c.taken) << c.change;
        if (c.taken)
        {
            EXPECT_EQ(io.image, held.image) << c.change;
            EXPECT_EQ(io.orientation, held.orientation) << c.change;
            EXPECT_EQ(io.image->Width(), 16) << c.change;
        }
        else
        {
            EXPECT_FALSE(io.image) << c.change;
        }
        QFile::remove(path);
        QFile::remove(file("other.jpg"));
    }
}

// The profile, the capture's EXIF and the IPTC reach the output; the writer
// adds its creator tool and, from "SSrr" 240, the resolution 2400000/10000
// per inch.
TEST_F(ImageIOTest, ProfileAndMetadataTravelToBothFormats)
{
    QByteArray const profile = TestProfile();
    {
        QFile icc(file("p.icc"));
        ASSERT_TRUE(icc.open(QIODevice::WriteOnly));
        icc.write(profile);
    }
    for (char const* name : {"jpg", "tif"})
    {
        QString const suffix = QString::fromLatin1(name);
        QString const source = file("source." + suffix);
        RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("40x30"), QStringLiteral("xc:#804020"),
                                            QStringLiteral("-profile"), file("p.icc"), source});
        RunTool(QStringLiteral("exiftool"), {QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:Model=Testcam"),
                                             QStringLiteral("-IPTC:Keywords=harbour"), source});
        ImageIO io;
        io.read(source);
        EXPECT_EQ(io.iccProfile, profile) << suffix.toStdString();
        auto pixels = io.image;
        FilterParameters parameters{{keys::ResizedResolution, 240.0}};
        QString const out = file("out." + suffix);
        io.write(source, out, parameters, pixels, 0.9f);
        ImageIO again;
        again.read(out);
        EXPECT_EQ(again.iccProfile, profile) << suffix.toStdString();
        EXPECT_EQ(ToolTag(out, QStringLiteral("-EXIF:Model")), QStringLiteral("Testcam"));
        EXPECT_EQ(ToolTag(out, QStringLiteral("-IPTC:Keywords")), QStringLiteral("harbour"));
        EXPECT_EQ(ToolTag(out, QStringLiteral("-XMP-xmp:CreatorTool")), QStringLiteral("Lumivane Software Amplon 3"));
        EXPECT_EQ(ToolTag(out, QStringLiteral("-XMP-tiff:XResolution")), QStringLiteral("240"));
        EXPECT_EQ(ToolTag(out, QStringLiteral("-XMP-tiff:ResolutionUnit")), QStringLiteral("2"));
        EXPECT_NE(FileBytes(out).indexOf("2400000/10000"), -1) << suffix.toStdString();
    }
}

// Columns of pure red and pure blue in turn: from quality 0.9 up the colour
// is kept at full resolution (4:4:4), so each column stays its own colour;
// below, halved chroma (4:2:0) blends neighbours towards purple.
TEST_F(ImageIOTest, HighQualityJpegsKeepTheColourOfEveryPixel)
{
    int const width = 32, height = 16;
    struct Case
    {
        float quality;
        char const* subsampling;  // exiftool's YCbCrSubSampling, horizontal and vertical
        bool columnsKept;
    };
    for (Case const& c : {Case{0.95f, "1 1", true}, Case{0.9f, "1 1", true}, Case{0.89f, "2 2", false},
                          Case{0.6f, "2 2", false}})
    {
        auto pixels = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false),
                                                      IntRect(0, 0, width, height), 1);
        for (int y = 0; y < height; ++y)
        {
            auto* row = static_cast<unsigned char*>(pixels->data) + int64_t(y) * pixels->rowStride;
            for (int x = 0; x < width; ++x)
            {
                row[x * 3] = x % 2 ? 0 : 255;
                row[x * 3 + 1] = 0;
                row[x * 3 + 2] = x % 2 ? 255 : 0;
            }
        }
        QString const out = file(QStringLiteral("columns%1.jpg").arg(int(c.quality * 100)));
        ImageIO io;
        io.write(QString(), out, FilterParameters(), pixels, c.quality);
        EXPECT_EQ(ToolTag(out, QStringLiteral("-YCbCrSubSampling")), QString::fromLatin1(c.subsampling)) << c.quality;
        ImageIO back;
        back.read(out);
        bool kept = true;
        for (int x = 8; x < 24; ++x)
        {
            std::vector<int> const p = PixelOf<uint8_t>(*back.image, x, height / 2);
            int const redOverBlue = x % 2 ? p[2] - p[0] : p[0] - p[2];
            kept = kept && redOverBlue > 150;
        }
        EXPECT_EQ(kept, c.columnsKept) << c.quality;
    }
}

namespace {

// The refusals of files by their colours.
char const* const kGreyRefused = "Unsupported image format. It is a greyscale image; only RGB images can be enlarged.";
char const* const kCmykRefused = "Unsupported image format. It is a CMYK image; only RGB images can be enlarged.";
char const* const kOtherRefused = "Unsupported image format. Its colours are not RGB; only RGB images can be enlarged.";

} // namespace

// Grey and CMYK TIFFs, as ImageMagick makes them from known samples, are
// refused as "Unsupported image format." whatever their depth, polarity,
// tiling, profile or orientation: the application works on RGB only.
TEST_F(ImageIOTest, GreyAndCmykTiffsAreRefusedAsUnsupported)
{
    WriteBytes(file("grey.icc"), GreyProfile(1.8));
    WriteBytes(file("ink.icc"), InkRelationProfile::Make(0.5));
    QStringList const lzwTiles{"-compress", "lzw", "-define", "tiff:tile-geometry=16x16"};
    QString const turned = RawSamplesTiff(file("turned.tif"), "gray", 4, 1, 8, QByteArray("\x00\x33\xc8\xff", 4));
    RunTool(QStringLiteral("exiftool"), {"-n", "-overwrite_original", "-Orientation=6", turned});
    struct Case
    {
        char const* name;
        QString path;
        int photometric;  // as the file says
    } const cases[] = {
        {"grey 8 with a profile",
         RawSamplesTiff(file("g8.tif"), "gray", 4, 1, 8, QByteArray("\x00\x33\xc8\xff", 4), {"-profile", file("grey.icc")}), 1},
        {"grey 16", RawSamplesTiff(file("g16.tif"), "gray", 4, 1, 16, BigEndian16({0, 1, 32767, 65535})), 1},
        {"white is zero", RawSamplesTiff(file("w8.tif"), "gray", 4, 1, 8, QByteArray("\x00\x33\xc8\xff", 4),
                                         {"-define", "quantum:polarity=min-is-white"}), 0},
        {"grey turned", turned, 1},
        {"CMYK 8", RawSamplesTiff(file("c8.tif"), "cmyk", 2, 1, 8, QByteArray("\x0a\x14\x1e\x28\xfa\x00\x80\xff", 8)), 5},
        {"CMYK 16 with a profile",
         RawSamplesTiff(file("c16.tif"), "cmyk", 1, 1, 16, BigEndian16({65535, 32767, 1, 0}), {"-profile", file("ink.icc")}), 5},
        {"CMYK 8 tiled", RawSamplesTiff(file("ct.tif"), "cmyk", 40, 40, 8, QByteArray(40 * 40 * 4, '\x40'), lzwTiles), 5},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ToolTag(c.path, QStringLiteral("-PhotometricInterpretation")), QString::number(c.photometric));
        // Refused by what it is.
        EXPECT_EQ(MessageOfRead(c.path).toStdString(), c.photometric == 5 ? kCmykRefused : kGreyRefused);
    }
}

// A host's grey or CMYK pixels (the plug-in's photo-sharing upload renders
// them) become an sRGB JPEG: grey through the profile set on the writer (90
// at gamma 1.8 is 0.153 of full light, sRGB 109) or, without one, as it is in
// all three colours; CMYK, held as the host holds it (full scale less the
// ink), through the profile (the half-strength one: full cyan is sRGB 128,
// 255, 255) or, without one, the plain ink relation (full magenta and half
// black: 128, 0, 128). As a TIFF they are refused and no file is left.
TEST_F(ImageIOTest, HostGreyAndCmykBecomeRgbJpegsAndAreRefusedAsTiffs)
{
    struct Case
    {
        char const* name;
        ColorModel model;
        int bytes;
        std::vector<int> samples;  // every pixel's, in the host's convention
        QByteArray profile;
        std::vector<int> jpegColour;  // the JPEG's centre pixel
    } const cases[] = {
        {"grey 8 with a profile", ColorModelGray, 1, {90}, GreyProfile(1.8), {109, 109, 109}},
        {"grey 16", ColorModelGray, 2, {24576}, {}, {191, 191, 191}},
        {"CMYK 8 with a profile", ColorModelCMYK, 1, {0, 255, 255, 255}, InkRelationProfile::Make(0.5), {128, 255, 255}},
        {"CMYK 16 without", ColorModelCMYK, 2, {32768, 0, 32768, 16384}, {}, {127, 0, 127}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        int const channels = int(c.samples.size());
        auto const source = std::make_shared<BFImageBuffer>(PixelOrganization(c.model, channels, false),
                                                            IntRect(0, 0, 16, 16), c.bytes);
        for (int y = 0; y < 16; ++y)
        {
            auto* row = static_cast<unsigned char*>(source->data) + y * source->rowStride;
            for (int i = 0; i < 16 * channels; ++i)
            {
                int const v = c.samples[size_t(i % channels)];
                if (c.bytes == 1)
                    row[i] = static_cast<unsigned char>(v);
                else
                    reinterpret_cast<uint16_t*>(row)[i] = static_cast<uint16_t>(v);
            }
        }
        ImageIO io;
        io.iccProfile = c.profile;
        auto pixels = source;
        io.write(QString(), file("out.jpg"), {}, pixels, 0.9f);
        EXPECT_EQ(ToolTag(file("out.jpg"), QStringLiteral("-ColorComponents")), QStringLiteral("3"));
        ImageIO jpeg;
        jpeg.read(file("out.jpg"));
        EXPECT_TRUE(jpeg.iccProfile.isEmpty());
        std::vector<int> const shown = PixelOf<uint8_t>(*jpeg.image, 8, 8);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(shown[size_t(i)], c.jpegColour[size_t(i)], 3) << i;

        pixels = source;
        try
        {
            io.write(QString(), file("out.tif"), {}, pixels, 0.9f);
            ADD_FAILURE() << "written as a TIFF";
        }
        catch (ImageIOException const& e)
        {
            EXPECT_TRUE(e.message.startsWith(QStringLiteral("Unable to write image."))) << e.message.toStdString();
        }
        EXPECT_FALSE(QFile::exists(file("out.tif")));
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.tif*")}, QDir::Files), QStringList());
    }
}

// Formats, layouts and depths outside 8/16-bit RGB are refused with their
// messages (a kind other than RGB before its depth, alpha before the kind); broken files throw instead of ending or hanging the process.
TEST_F(ImageIOTest, RefusalsAndBrokenFilesThrowTheirMessages)
{
    auto make = [&](QString const& name, QStringList arguments) {
        arguments.append(file(name));
        RunTool(QStringLiteral("convert"), arguments);
        return file(name);
    };
    QString const greyAlpha = make("grey-alpha.tif", {"-size", "8x8", "gradient:", "-colorspace", "Gray", "-alpha", "on",
                                                      "-channel", "A", "-fx", "0.5"});
    QString const cmykAlpha = make("cmyk-alpha.tif", {"-size", "8x8", "xc:red", "-alpha", "on", "-channel", "A", "-fx",
                                                      "0.5", "+channel", "-colorspace", "CMYK"});
    QString const palette = make("palette.tif", {"-size", "8x8", "xc:red", "-type", "Palette"});
    QString const bilevel = make("bilevel.tif", {"-size", "8x8", "pattern:checkerboard", "-monochrome", "-depth", "1"});
    QString const nibbles = make("grey4.tif", {"-size", "8x8", "gradient:", "-colorspace", "Gray", "-depth", "4"});
    QString const lab = make("lab.tif", {"-size", "8x8", "xc:red", "-colorspace", "Lab"});
    QString const planar = make("planar.tif", {"-size", "8x8", "xc:red", "-interlace", "plane"});
    QString const greyFloat = make("grey-float.tif", {"-size", "8x8", "gradient:", "-colorspace", "Gray", "-depth", "32",
                                                      "-define", "quantum:format=floating-point"});
    QString const rgba = make("rgba.tif", {"-size", "8x8", "xc:red", "-alpha", "on", "-channel", "A", "-fx", "0.5"});
    QString const cmyk = make("cmyk.jpg", {"-size", "8x8", "xc:red", "-colorspace", "CMYK"});
    QString const greyJpeg = make("grey.jpg", {"-size", "8x8", "gradient:", "-colorspace", "Gray"});
    QString const floats = make("float.tif", {"-size", "8x8", "xc:red", "-depth", "32", "-define", "quantum:format=floating-point"});
    QString const good = make("good.jpg", {"-size", "64x64", "plasma:", "-quality", "90"});
    QString const goodTiff = make("good.tif", {"-size", "64x64", "xc:red", "-depth", "16"});
    QByteArray const jpeg = FileBytes(good), tiff = FileBytes(goodTiff);
    // A 20 x 20 tiled RGB TIFF whose tiles are said to be 65520 pixels a
    // side: 25 GB a tile for three 16-bit samples (a fuzzer's find).
    QByteArray hugeTiles = FileBytes(make("tiled.tif", {"-size", "20x20", "xc:red", "-depth", "16",
                                                         "-define", "tiff:tile-geometry=16x16"}));
    {
        auto* b = reinterpret_cast<unsigned char*>(hugeTiles.data());
        uint32_t const directory = uint32_t(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24);
        int const count = b[directory] | b[directory + 1] << 8;
        for (int i = 0; i < count; ++i)
        {
            unsigned char* entry = b + directory + 2 + i * 12;
            int const tag = entry[0] | entry[1] << 8;
            if (tag == TIFFTAG_TILEWIDTH || tag == TIFFTAG_TILELENGTH)
            {
                entry[8] = 0xf0;
                entry[9] = 0xff;
            }
        }
    }
    auto write = [&](QString const& name, QByteArray const& bytes) {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return file(name);
    };
    // A TIFF header announcing 100000 x 100000 pixels: refused before any
    // pixel memory is taken.
    QByteArray huge = tiff;
    {
        TIFF* t = TIFFOpen(QFile::encodeName(file("huge.tif")).constData(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 100000u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 100000u);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1u);
        std::vector<uint16_t> row(300000);
        TIFFWriteScanline(t, row.data(), 0, 0);
        TIFFClose(t);
    }
    struct Case
    {
        QString path;
        QString message;   // the whole message, or its start
    } const cases[] = {
        {file("photo.png"), "Unsupported image format."},
        {cmyk, kCmykRefused},
        {greyJpeg, kGreyRefused},
        {rgba, "Alpha channel images not supported"},
        {greyAlpha, "Alpha channel images not supported"},
        {cmykAlpha, "Alpha channel images not supported"},
        {palette, kOtherRefused},
        {lab, kOtherRefused},
        {planar, "Unsupported image format."},
        {bilevel, kGreyRefused},
        {nibbles, kGreyRefused},
        {greyFloat, kGreyRefused},
        {floats, "Unsupported bit depth: 96 bits per pixel"},
        {file("missing.jpg"), "Please check the filename and permissions."},
        {write("cut.jpg", jpeg.left(jpeg.size() / 2)), "The image may be corrupt."},
        {write("cut.tif", tiff.left(tiff.size() / 2)), "The image may be corrupt."},
        {write("noise.jpg", QByteArray(4000, '\x5a')), "The image may be corrupt."},
        {write("tiff-named.jpg", tiff), "The image may be corrupt."},
        {write("empty.tif", QByteArray()), "The image may be corrupt."},
        {file("huge.tif"), "The image is too large: 100000 x 100000 pixels."},
        {write("huge-tiles.tif", hugeTiles), "The image may be corrupt."},
    };
    for (Case const& c : cases)
        EXPECT_TRUE(MessageOfRead(c.path).startsWith(c.message))
            << c.path.toStdString() << ": " << MessageOfRead(c.path).toStdString();
    EXPECT_EQ(MessageOfRead(good), QStringLiteral("(read)"));
}

// An 8 x 8 RGB TIFF whose orientation entry is damaged (a fuzzer's find):
// Exiv2 throws a range error of the standard library, not one of its own,
// which ended the reading (and the fuzzer's process). The pixels load; the
// metadata is left out and the orientation is 1.
TEST_F(ImageIOTest, MetadataExiv2CannotReadLeavesThePixelsReadable)
{
    QByteArray const bytes = QByteArray::fromBase64(
        "SUkqACwAAACAP8AQOCQWDQeBwKEQuEQqGQ+ExCJQ6JQuKRWDxeMQWNRuBwEQAAABAwABAAAACAAAAAEBAwABAAAACAAAAAIBAwAD"
        "AAAA8gAAAAMBAwABAAAABQAAAAYBAwABAAAAAgAAAAoBAwABAAAAAQAAABEBBAABAAAACAAAABIBAwABIwAAAQAAABUBAwABAAAA"
        "AwAAABYBAwABAAAACAAAABcBBAABAAAAJAAAABwBAwABAAAAAQAAACkBAwACAAAAAAABAD0BAwABAAAAAgAAAD4BBQACAAAAKAEA"
        "AD8BBQAGAQAA+AAAAAAAAAAIAAgACACF61EAAACAAMP3qAAAAAACzcxMAAAAAAFNzEwAAACAAM3MTAAAAAACj8L1AAAAABA3GqAA"
        "AAAAAiuHCgAAACAA");
    QString const path = WriteBytes(file("damaged-entry.tif"), bytes);
    ImageIO io;
    ASSERT_NO_THROW(io.read(path));
    ASSERT_TRUE(io.image);
    EXPECT_EQ(io.image->Width(), 8);
    EXPECT_EQ(io.image->Height(), 8);
    EXPECT_EQ(io.orientation, 1);
}

// A memory fault inside Exiv2 while it reads a TIFF's metadata (its mapping
// of the file unreadable) fails that metadata read only: the pixels still
// load, a later write leaves the metadata alone, and the next file's metadata
// reads as ever.
TEST_F(ImageIOTest, AFaultInsideExiv2FailsOnlyThatMetadataRead)
{
    QString const faulting = file(QStringLiteral("%1.tif").arg(QLatin1String(kExivFaultMarker)));
    QString const plain = file("plain.tif");
    for (QString const& path : {faulting, plain})
        RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("12x8"), QStringLiteral("xc:red"),
                                            QStringLiteral("-orient"), QStringLiteral("RightTop"), path});
    CarriedMetadata carried;
    EXPECT_FALSE(carried.Read(faulting));
    EXPECT_EQ(carried.Orientation(), 1);
    EXPECT_FALSE(carried.Write(faulting, 1, Vector2<int>(12, 8), 300.0, ProductIdentity::creatorTool()));
    ImageIO io;
    ASSERT_NO_THROW(io.read(faulting));
    ASSERT_TRUE(io.image);
    EXPECT_EQ(io.image->Width(), 12);
    ASSERT_TRUE(carried.Read(plain));
    EXPECT_EQ(carried.Orientation(), 6);
}

// A memory fault inside Exiv2 while it writes the metadata fails the whole
// write: the photograph it was to replace keeps its bytes, no temporary is
// left beside it, and the next write goes through.
TEST_F(ImageIOTest, AFaultInsideExiv2WhileWritingLeavesTheFileAsItWas)
{
    QString const target = file("photo.tif");
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("20x20"), QStringLiteral("xc:green"), target});
    QByteArray const original = FileBytes(target);
    ASSERT_FALSE(original.isEmpty());
    ImageIO io;
    auto pixels = Rgb16(12, 8);
    {
        ExivWritesFault const faulting;
        EXPECT_THROW(io.write(QString(), target, {}, pixels, 1.0f), ImageIOException);
    }
    EXPECT_EQ(FileBytes(target), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(target).fileName()});

    QString const plain = file("plain.tif");
    auto more = Rgb16(12, 8);
    ASSERT_NO_THROW(io.write(QString(), plain, {}, more, 1.0f));
    ImageIO back;
    ASSERT_NO_THROW(back.read(plain));
    ASSERT_TRUE(back.image);
    EXPECT_EQ(back.image->Width(), 12);
}

// Enlargements saved beside photographs in a folder another local user may
// write in: they swap each fresh temporary for a link to the user's private
// file the moment it appears. The private file never changes and no link is
// ever renamed into place.
TEST_F(ImageIOTest, ATemporarySwappedForALinkIsNeverWrittenThrough)
{
    QTemporaryDir victimHome;
    QString const secret = WriteBytes(victimHome.filePath("secret.txt"), "SECRET");
    ::chmod(QFile::encodeName(secret).constData(), 0600);
    PlantedLinks other(secret);
    other.swapNewFilesIn(dir.path());
    other.start();
    for (int i = 0; i < 20; ++i)
    {
        QString const target = file(QStringLiteral("photo%1_enlarged.%2").arg(i).arg(i % 2 ? "jpg" : "tif"));
        ImageIO io;
        auto pixels = Rgb16(64, 48);
        try
        {
            io.write(QString(), target, {}, pixels, 0.9f);
        }
        catch (ImageIOException const&)
        {
            // A swapped temporary fails the save; that is all it may do.
        }
        ASSERT_FALSE(PlantedLinks::isLink(target)) << i;
    }
    other.stop();
    EXPECT_EQ(FileBytes(secret), QByteArray("SECRET"));
    EXPECT_GT(other.swaps(), 0);
}

// A write that is killed part-way, or that fails, leaves the file it was to
// replace as it was, and leaves no partial file under the target's name.
TEST_F(ImageIOTest, AKilledOrFailedWriteLeavesTheOriginalIntact)
{
    QString const target = file("photo.tif");
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("20x20"), QStringLiteral("xc:green"), target});
    QByteArray const original = FileBytes(target);
    ASSERT_FALSE(original.isEmpty());

    pid_t const child = fork();
    if (child == 0)
    {
        // A 10000 x 6000 16-bit result takes long enough to be caught writing.
        ImageIO io;
        auto pixels = Rgb16(10000, 6000);
        for (int i = 0; i < 5; ++i)
            io.write(QString(), target, {}, pixels = Rgb16(10000, 6000), 1.0f);
        _exit(0);
    }
    QElapsedTimer clock;
    clock.start();
    bool writing = false;
    while (!writing && clock.elapsed() < 20000)
    {
        for (QFileInfo const& entry : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
            if (entry.fileName().startsWith(QLatin1String(".photo.")) && entry.size() > 1000000)
                writing = true;
        usleep(2000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(writing);
    EXPECT_EQ(FileBytes(target), original);

    // A failing write: the folder is gone.
    ImageIO io;
    auto pixels = Rgb16(4, 4);
    EXPECT_THROW(io.write(QString(), file("no/such/folder/x.jpg"), {}, pixels, 0.9f), ImageIOException);
    auto more = Rgb16(4, 4);
    EXPECT_THROW(io.write(QString(), file("x.png"), {}, more, 0.9f), ImageIOException);
    EXPECT_FALSE(QFile::exists(file("x.png")));
}

// A TIFF gets its metadata while it holds one row and its rows after: the
// file must say all that a TIFF written whole and then given the metadata
// says, and hold the same pixels, in both depths.
TEST_F(ImageIOTest, ATiffWrittenInTwoStepsCarriesTheSameMetadataAndPixels)
{
    QString const source = file("rich.jpg");
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("130x170"), QStringLiteral("plasma:"),
                                        QStringLiteral("-quality"), QStringLiteral("95"), source});
    RunTool(QStringLiteral("exiftool"),
            {QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:Make=Brackenfold"), QStringLiteral("-EXIF:Model=Testcam"),
             QStringLiteral("-EXIF:ExposureTime=1/250"), QStringLiteral("-EXIF:FNumber=5.6"), QStringLiteral("-EXIF:ISO=400"),
             QStringLiteral("-EXIF:DateTimeOriginal=2026:05:04 10:11:12"), QStringLiteral("-EXIF:LensModel=Zoom 24-70"),
             QStringLiteral("-EXIF:ExifImageWidth=130"), QStringLiteral("-EXIF:ExifImageHeight=170"),
             QStringLiteral("-GPSLatitude=51.501234"), QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=0.141234"),
             QStringLiteral("-GPSLongitudeRef=W"), QStringLiteral("-IPTC:Keywords=harbour"), QStringLiteral("-IPTC:City=Leith"),
             QStringLiteral("-XMP-dc:Title=Quay"), QStringLiteral("-Orientation#=6"), source});
    // Everything but the file's own layout and name.
    auto metadata = [](QString const& path) {
        QByteArray const all = RunTool(QStringLiteral("exiftool"),
                                       {QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-n"), QStringLiteral("-s"),
                                        QStringLiteral("--System:all"), QStringLiteral("--File:all"), QStringLiteral("--ExifTool:all"),
                                        QStringLiteral("--StripOffsets"), QStringLiteral("--StripByteCounts"),
                                        QStringLiteral("--RowsPerStrip"), path});
        return QString::fromUtf8(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    for (int depth : {1, 2})
    {
        ImageIO io;
        io.read(source);
        std::shared_ptr<BFImageBuffer> pixels = io.image;
        if (depth == 2)
        {
            pixels = Rgb16(io.image->Width(), io.image->Height());
            for (int y = 0; y < pixels->Height(); ++y)
                for (int x = 0; x < pixels->Width() * 3; ++x)
                    reinterpret_cast<uint16_t*>(static_cast<char*>(pixels->data) + y * pixels->rowStride)[x] =
                        uint16_t((x * 97 + y * 31) % 32769);
        }
        FilterParameters const parameters{{keys::ResizedResolution, 300.0}};
        auto handed = pixels;
        io.write(source, file("two.tif"), parameters, handed, 1.0f);

        // The same, the old way: all rows, then the metadata.
        TiffFile::Write(file("whole.tif"), *pixels, io.iccProfile, 300.0);
        CarriedMetadata carried;
        ASSERT_TRUE(carried.Read(source));
        ASSERT_TRUE(carried.Write(file("whole.tif"), 1, Vector2<int>(pixels->Width(), pixels->Height()), 300.0,
                                  ProductIdentity::creatorTool()));

        QStringList const two = metadata(file("two.tif")), whole = metadata(file("whole.tif"));
        EXPECT_EQ(two, whole) << depth;
        EXPECT_TRUE(two.contains(QStringLiteral("[GPS]           GPSLatitude                     : 51.501234"))) << two.join('\n').toStdString();
        EXPECT_TRUE(two.contains(QStringLiteral("[ExifIFD]       ExposureTime                    : 0.004"))) << depth;
        EXPECT_TRUE(two.contains(QStringLiteral("[IFD0]          ImageHeight                     : 130"))) << "the turned height";
        EXPECT_EQ(ToolTag(file("two.tif"), QStringLiteral("-Warning")), QString()) << depth;

        ImageIO a, b;
        a.read(file("two.tif"));
        b.read(file("whole.tif"));
        ASSERT_EQ(a.image->Height(), 130);
        ASSERT_EQ(a.image->Width(), 170);
        for (int y = 0; y < a.image->Height(); ++y)
            ASSERT_EQ(std::memcmp(static_cast<char*>(a.image->data) + y * a.image->rowStride,
                                  static_cast<char*>(b.image->data) + y * b.image->rowStride,
                                  size_t(a.image->Width()) * a.image->pixelStride),
                      0)
                << "row " << y << ", depth " << depth;
    }
}

// The rows are only appended to a file laid out as the first step leaves
// it: a file of several strips, or not a TIFF, is refused untouched (the
// caller then writes the file whole).
TEST_F(ImageIOTest, RowsAreAppendedOnlyToAOneRowFirstStep)
{
    auto image = Rgb16(64, 40);
    std::memset(image->data, 0x40, size_t(image->rowStride) * 40);
    TiffFile::Write(file("strips.tif"), *image, QByteArray(), 0.0);
    {
        QFile text(file("text.tif"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("II*\0 not a directory at all");
    }
    for (char const* name : {"strips.tif", "text.tif"})
    {
        QByteArray const before = FileBytes(file(name));
        EXPECT_FALSE(TiffFile::AppendRows(file(name), *image)) << name;
        EXPECT_EQ(FileBytes(file(name)), before) << name;
    }
    TiffFile::WriteFirstRow(file("first.tif"), *image, QByteArray(), 0.0);
    ASSERT_TRUE(TiffFile::AppendRows(file("first.tif"), *image));
    ImageIO io;
    io.read(file("first.tif"));
    EXPECT_EQ(io.image->Height(), 40);
    EXPECT_EQ(ToolTag(file("first.tif"), QStringLiteral("-RowsPerStrip")), QStringLiteral("40"));
}
