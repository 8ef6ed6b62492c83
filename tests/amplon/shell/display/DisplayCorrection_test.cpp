// A display correction taken from the host: its own copies of the profiles,
// applied the same on any thread, in place or into the pixmap's 32-bit
// layout.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QtConcurrent>

#include <cstring>
#include <iterator>
#include <numeric>

#include "DisplayCorrection.h"
#include "Image.h"
#include "InkRelationProfile.h"
#include "ShellTestFiles.h"

using namespace amplon;

namespace {

Image<unsigned char> Grey188()
{
    Image<unsigned char> pixels(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 3, 2));
    pixels.Fill(static_cast<unsigned char>(188), pixels.area);
    return pixels;
}

} // namespace

// sRGB 188 is 128 on a linear-light screen; sRGB to sRGB changes nothing.
// Into 32 bits the samples come blue, green, red, then alpha 255.
TEST(DisplayCorrection, InPlaceAndIntoThirtyTwoBitsOnAnyThread)
{
    struct Case
    {
        char const* what;
        QByteArray screen;
        int grey;
    } const cases[] = {{"sRGB", QByteArray(), 188}, {"a linear screen", test::LinearLightProfile(), 128}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        QByteArray screen = c.screen;
        DisplayCorrection const correction(QByteArray(), screen, 0);
        // The correction holds its own copy: the caller's bytes may go.
        screen.fill('\0');
        Image<unsigned char> here = Grey188();
        correction.apply(here, nullptr);
        EXPECT_EQ(*here.PixelAt(2, 1), c.grey);

        Image<unsigned char> there = Grey188();
        std::vector<unsigned char> out32(3 * 2 * 4, 0);
        QtConcurrent::run([&] { correction.apply(there, out32.data()); }).waitForFinished();
        for (int pixel = 0; pixel < 6; ++pixel)
        {
            EXPECT_EQ(out32[size_t(pixel) * 4], c.grey);
            EXPECT_EQ(out32[size_t(pixel) * 4 + 1], c.grey);
            EXPECT_EQ(out32[size_t(pixel) * 4 + 2], c.grey);
            EXPECT_EQ(out32[size_t(pixel) * 4 + 3], 255);
        }
    }
}

// A CMYK TIFF as ImageMagick writes it (plain inks, no profile) is shown
// through the standard CMYK profile as the sRGB colours it was made from.
// ImageMagick rounds each ink to 8 bits (half a level of ink moves a
// channel by up to one level), the profile's 17-point table and Lab
// encoding add at most one more: 2 levels either way.
TEST(DisplayCorrection, ACmykTiffWithoutAProfileShowsItsSrgbColours)
{
    struct Colour
    {
        int r, g, b;
    } const made[] = {{200, 40, 90}, {30, 160, 220}, {250, 250, 250}, {10, 10, 10}, {0, 255, 0}};
    int const count = int(std::size(made));
    QStringList arguments{QStringLiteral("-size"), QStringLiteral("1x1")};
    for (Colour const& c : made)
        arguments << QStringLiteral("xc:rgb(%1,%2,%3)").arg(c.r).arg(c.g).arg(c.b);
    QString const path = QDir::temp().filePath(QStringLiteral("display-correction-cmyk-%1.tif").arg(QCoreApplication::applicationPid()));
    arguments << QStringLiteral("+append") << QStringLiteral("-colorspace") << QStringLiteral("CMYK")
              << QStringLiteral("-depth") << QStringLiteral("8") << path;
    test::RunTool(QStringLiteral("convert"), arguments);
    ASSERT_EQ(test::ToolTag(path, QStringLiteral("-PhotometricInterpretation")), QStringLiteral("5"));
    QByteArray const inks =
        test::RunTool(QStringLiteral("convert"), {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("cmyk:-")});
    QFile::remove(path);
    ASSERT_EQ(inks.size(), count * 4);

    // As the host's CMYK holds them: full scale less the ink.
    QByteArray held = inks;
    for (char& v : held)
        v = char(255 - static_cast<unsigned char>(v));
    Image<unsigned char> pixels(PixelOrganization(ColorModelCMYK, 4, false), IntRect(0, 0, count, 1));
    for (int x = 0; x < count; ++x)
        std::memcpy(pixels.PixelAt(x, 0), held.constData() + x * 4, 4);
    std::vector<unsigned char> out32(size_t(count) * 4, 0);
    DisplayCorrection(QByteArray(), QByteArray(), 0).apply(pixels, out32.data());
    for (int x = 0; x < count; ++x)
    {
        SCOPED_TRACE(x);
        EXPECT_NEAR(out32[size_t(x) * 4 + 2], made[x].r, 2);
        EXPECT_NEAR(out32[size_t(x) * 4 + 1], made[x].g, 2);
        EXPECT_NEAR(out32[size_t(x) * 4], made[x].b, 2);
        EXPECT_EQ(out32[size_t(x) * 4 + 3], 255);
    }

    // Four inks have no place in three samples: in place changes nothing.
    DisplayCorrection(QByteArray(), QByteArray(), 0).apply(pixels, nullptr);
    for (int x = 0; x < count; ++x)
        EXPECT_EQ(0, std::memcmp(pixels.PixelAt(x, 0), held.constData() + x * 4, 4));
}

// A grey file's profile describes one sample: the display pixels hold the
// grey spread into three colours, and a grey of 128 in a linear-light grey
// profile shows as sRGB 188 in place and into 32 bits (the transform was
// refused for three samples, and the 32-bit buffer stayed unwritten). A
// profile of another kind than the pixels (CMYK on RGB) shows them as they
// are, and a one-sample grey image cannot be corrected in place: it is left
// as it is.
TEST(DisplayCorrection, GreyProfilesApplyAndMismatchedOnesShowThePixelsAsTheyAre)
{
    auto spread = [](int level) {
        Image<unsigned char> pixels(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 3, 2));
        pixels.Fill(static_cast<unsigned char>(level), pixels.area);
        return pixels;
    };
    struct Case
    {
        char const* what;
        QByteArray profile;
        int shown;
    } const cases[] = {
        {"linear grey", test::GreyProfile(1.0), 188},
        {"CMYK profile on RGB", InkRelationProfile::Make(1.0), 128},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        DisplayCorrection const correction(c.profile, QByteArray(), 0);
        Image<unsigned char> here = spread(128);
        correction.apply(here, nullptr);
        EXPECT_NEAR(*here.PixelAt(1, 1), c.shown, 1);
        Image<unsigned char> there = spread(128);
        std::vector<unsigned char> out32(3 * 2 * 4, 7);
        correction.apply(there, out32.data());
        for (int pixel = 0; pixel < 6; ++pixel)
        {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(out32[size_t(pixel) * 4 + i], c.shown, 1) << pixel;
            EXPECT_EQ(out32[size_t(pixel) * 4 + 3], 255);
        }
    }

    Image<unsigned char> one(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, 3, 2));
    one.Fill(static_cast<unsigned char>(128), one.area);
    DisplayCorrection(test::GreyProfile(1.0), QByteArray(), 0).apply(one, nullptr);
    EXPECT_EQ(*one.PixelAt(2, 1), 128);
}

// A CMYK image whose own profile Little CMS cannot convert from (a device
// link, CMYK to CMYK) is shown through the standard one, not left as an
// unwritten buffer: no ink (full scale) is white, full black ink (0) black.
TEST(DisplayCorrection, ACmykProfileThatCannotConvertFallsBackToTheStandardOne)
{
    QByteArray const link = test::ProfileBytes(cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 300.0));
    ASSERT_FALSE(link.isEmpty());
    Image<unsigned char> pixels(PixelOrganization(ColorModelCMYK, 4, false), IntRect(0, 0, 2, 1));
    unsigned char const held[8] = {255, 255, 255, 255, 255, 255, 255, 0};
    std::memcpy(pixels.PixelAt(0, 0), held, 4);
    std::memcpy(pixels.PixelAt(1, 0), held + 4, 4);
    std::vector<unsigned char> out32(2 * 4, 7);
    DisplayCorrection(link, QByteArray(), 0).apply(pixels, out32.data());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(out32[size_t(i)], 255, 2) << i;
        EXPECT_NEAR(out32[size_t(4 + i)], 0, 2) << i;
    }
}

// One correction serves every tile of a pass from many threads at once,
// in both layouts and for both kinds of pixels, each tile as if alone.
TEST(DisplayCorrection, ManyTilesAtOnceEachComeOutAsOneAlone)
{
    DisplayCorrection const correction(QByteArray(), test::LinearLightProfile(), 0);
    Image<unsigned char> inks(PixelOrganization(ColorModelCMYK, 4, false), IntRect(0, 0, 2, 1));
    unsigned char const held[8] = {255, 255, 255, 255, 255, 255, 255, 0};
    std::memcpy(inks.PixelAt(0, 0), held, 8);
    std::vector<unsigned char> inksAlone(2 * 4);
    {
        Image<unsigned char> copy = inks;
        DisplayCorrection(QByteArray(), test::LinearLightProfile(), 0).apply(copy, inksAlone.data());
    }
    QVector<int> tiles(64);
    std::iota(tiles.begin(), tiles.end(), 0);
    QtConcurrent::blockingMap(tiles, [&](int& tile) {
        if (tile % 3 == 0)
        {
            Image<unsigned char> here = Grey188();
            correction.apply(here, nullptr);
            tile = *here.PixelAt(1, 1) == 128 ? -1 : tile;
        }
        else if (tile % 3 == 1)
        {
            Image<unsigned char> there = Grey188();
            std::vector<unsigned char> out32(3 * 2 * 4, 0);
            correction.apply(there, out32.data());
            tile = out32[8] == 128 && out32[11] == 255 ? -1 : tile;
        }
        else
        {
            Image<unsigned char> copy = inks;
            std::vector<unsigned char> out32(2 * 4, 7);
            correction.apply(copy, out32.data());
            tile = out32 == inksAlone ? -1 : tile;
        }
    });
    for (int tile : tiles)
        EXPECT_EQ(tile, -1);
}
