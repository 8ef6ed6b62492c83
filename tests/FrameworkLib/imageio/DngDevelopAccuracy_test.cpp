// End to end: DNG files written from a known full-colour picture, read and
// developed by the DNG reader with its own raw pipeline and default Bayer
// demosaic, compared with the picture they came from.

#include "BFImageBuffer.h"
#include "BuiltInTestPicture.h"
#include "ImageIO2.h"
#include "ImageIODNG.h"
#include "RawTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kBlack = 256;
constexpr uint32_t kWhite = 16383;

// The stored raw value of a picture sample (0..65535) between black and white.
uint16_t Stored(double v)
{
    return uint16_t(std::lround(kBlack + v / 65535.0 * double(kWhite - kBlack)));
}

// What the reader makes of a stored value: black taken off, white scaled to
// 65535, no white balance and no colour matrix.
double Developed(double stored)
{
    return (stored - kBlack) / double(kWhite - kBlack) * 65535.0;
}

uint16_t At(BFImageBuffer const& b, int x, int y, int c)
{
    return *TypedSample<uint16_t>(b, b.area.left + x, b.area.top + y, c);
}

class DngDevelopAccuracy : public ::testing::Test
{
protected:
    BFImageBufferPtr develop(RawTestFiles::RawFileSpec const& spec, const char* name)
    {
        QString const path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(RawTestFiles::writeRawFile(path, spec));
        ImageIODNG reader(path);
        BFImageBufferPtr out;
        EXPECT_TRUE(reader.readImage(out, ReadImageOptions()).Succeeded());
        return out;
    }
    QTemporaryDir dir;
};

}  // namespace

// A flat field of three levels comes back at those levels on the linear
// scale, to within float rounding, everywhere but the outer ring.
TEST_F(DngDevelopAccuracy, FlatFieldKeepsItsLevels)
{
    RawTestFiles::RawFileSpec spec;
    spec.width = 96;
    spec.height = 64;
    spec.blackLevel = kBlack;
    spec.whiteLevel = kWhite;
    spec.asShotNeutral = {1.0f, 1.0f, 1.0f};
    uint16_t const levels[3] = {4000, 9000, 6500};
    spec.sample = [&](int x, int y, int) { return levels[spec.cfa[size_t((y % 2) * 2 + x % 2)]]; };
    BFImageBufferPtr const out = develop(spec, "flat.dng");
    ASSERT_TRUE(out);
    ASSERT_EQ(out->Width(), 96);
    ASSERT_EQ(out->Height(), 64);
    for (int y = 2; y < 62; ++y)
        for (int x = 2; x < 94; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(At(*out, x, y, c), Developed(levels[c]), 2.0) << x << "," << y << " " << c;
}

// A photograph mosaiced in each of the four Bayer phases, stored between
// black 256 and white 16383: the development lines up with the picture
// (no shift does better than none), keeps its levels (each channel's mean
// within half a per cent), and every channel is closer to the picture than
// plain bilinear interpolation of the same mosaic (the mean of the
// same-colour pixels of the 3 x 3 neighbourhood).
TEST_F(DngDevelopAccuracy, PhotographInEveryPhaseBeatsBilinear)
{
    BuiltInTestPicture const picture = ConvertBuiltInPicture();
    if (picture.rgb.empty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    std::vector<std::vector<uint8_t>> const phases = {{0, 1, 1, 2}, {1, 0, 2, 1}, {1, 2, 0, 1}, {2, 1, 1, 0}};
    int index = 0;
    for (auto const& cfa : phases)
    {
        SCOPED_TRACE(index);
        auto colour = [&cfa](int x, int y) { return int(cfa[size_t((y % 2) * 2 + x % 2)]); };
        RawTestFiles::RawFileSpec spec;
        spec.width = picture.width;
        spec.height = picture.height;
        spec.cfa = cfa;
        spec.blackLevel = kBlack;
        spec.whiteLevel = kWhite;
        spec.asShotNeutral = {1.0f, 1.0f, 1.0f};
        spec.sample = [&](int x, int y, int) { return Stored(picture.at(x, y, colour(x, y))); };
        std::string const name = "phase" + std::to_string(index++) + ".dng";
        BFImageBufferPtr const out = develop(spec, name.c_str());
        ASSERT_TRUE(out);
        ASSERT_EQ(out->Width(), picture.width);
        ASSERT_EQ(out->Height(), picture.height);

        int const margin = 8;
        auto squaredError = [&](int dx, int dy, int c) {
            double e = 0;
            for (int y = margin; y < picture.height - margin; ++y)
                for (int x = margin; x < picture.width - margin; ++x)
                {
                    double const d = At(*out, x + dx, y + dy, c) - picture.at(x, y, c);
                    e += d * d;
                }
            return e;
        };
        for (int c = 0; c < 3; ++c)
        {
            double const aligned = squaredError(0, 0, c);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                    {
                        EXPECT_LT(aligned, squaredError(dx, dy, c)) << "channel " << c << " shift " << dx << "," << dy;
                    }

            double got = 0, want = 0, bilinear = 0;
            for (int y = margin; y < picture.height - margin; ++y)
                for (int x = margin; x < picture.width - margin; ++x)
                {
                    got += At(*out, x, y, c);
                    want += picture.at(x, y, c);
                    double sum = 0;
                    int count = 0;
                    for (int j = -1; j <= 1; ++j)
                        for (int i = -1; i <= 1; ++i)
                            if (colour(x + i, y + j) == c)
                            {
                                sum += Developed(Stored(picture.at(x + i, y + j, c)));
                                ++count;
                            }
                    double const d = sum / count - picture.at(x, y, c);
                    bilinear += d * d;
                }
            EXPECT_NEAR(got / want, 1.0, 0.005) << "channel " << c;
            EXPECT_LT(aligned, bilinear) << "channel " << c;
        }
    }
}
