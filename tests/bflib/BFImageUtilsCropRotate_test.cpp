/*
 * Checks the rendering of a cropped, turned and scaled source into a destination tile, and the
 * companion call that says which source area a tile needs. Upright crops are compared with plain
 * scaling, turned ones with positions worked out from the rotation. RenderTiled shows the order of
 * calls: ask for the input area, make a view of the source limited to it, then render the tile
 * with the same crop, reference and destination rectangle. Further tests cover empty and extreme
 * crops, tiny sources, stray tiles and the helper that splits rows.
 */
#include "BFImageUtilsCropRotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "BFImageBuffer.h"
#include "BFImageUtilsScaling.h"
#include "CropAndRotationParameters.h"
#include "Image.h"
#include "PixelOrganization.h"

namespace
{

using BFImageUtils::Interpolation;
using BFImageUtils::ScaleCropAndRotateImage;
using BFImageUtils::ScaleCropAndRotateImageInputAreaDesired;

// Three samples without alpha; the comparison helpers below loop over exactly these three.
PixelOrganization Rgb()
{
    return PixelOrganization(ColorModelRGB, 3, false);
}

// The angle is in degrees and the edges are fractions of the reference's width and height: 0.1 of
// a 1000-pixel reference is x = 100. Fractions outside 0 to 1 put the crop beyond the source.
CropAndRotationParameters Crop(float angle, float l, float t, float r, float b)
{
    CropAndRotationParameters p;
    p.angle = angle;
    p.topLeft = Vector2<float>(l, t);
    p.bottomRight = Vector2<float>(r, b);
    return p;
}

// Calls value for each sample with image coordinates and the channel. Callers write T out, because
// it cannot be deduced from a lambda passed as std::function.
template <typename T>
Image<T> MakeImage(PixelOrganization const& org, IntRect const& area, std::function<T(int, int, int)> const& value)
{
    Image<T> image(org, area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < org.totalChannels; ++c)
                image.PixelAt(x, y)[c] = value(x, y, c);
    return image;
}

// Smooth content with some texture, in 16 bits.
Image<unsigned short> Textured(int width, int height)
{
    // The result stays between 7000 and 31600, since the waves add at most 9000 either way and the
    // texture 0 to 6600, so neither the cast nor the 16-bit full scale of 32768 is overrun.
    return MakeImage<unsigned short>(Rgb(), IntRect(0, 0, width, height), [](int x, int y, int c) {
        double const v = 16000.0 + 9000.0 * std::sin(x * 0.07 + c) * std::cos(y * 0.05) + ((x * 7 + y * 13 + c * 5) % 23) * 300.0;
        return static_cast<unsigned short>(v);
    });
}

// 0.1 + 0.0005 x + 0.0003 y + 0.01 c: linear, so bilinear reads and symmetric
// normalised kernels reproduce it exactly away from the frame's edges.
float Ramp(double x, double y, int c)
{
    return static_cast<float>(0.1 + 0.0005 * x + 0.0003 * y + 0.01 * c);
}

// The preset 77 marks samples that a render leaves alone. Tests of empty results expect 0 instead,
// so the call has to clear the tile itself.
template <typename T>
Image<T> Blank(IntRect const& area, T value = T(77))
{
    Image<T> image(Rgb(), area);
    image.Fill(value, area);
    return image;
}

// The largest difference of two images over area; where it lies goes to *at.
template <typename T>
int MaxDifference(Image<T> const& a, Image<T> const& b, IntRect const& area, Vector2<int>* at = nullptr)
{
    double worst = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double const d = std::fabs(double(a.PixelAt(x, y)[c]) - double(b.PixelAt(x, y)[c]));
                // Has to come before worst is raised, or the position would never be stored.
                if (d > worst && at)
                    *at = Vector2<int>(x, y);
                worst = std::max(worst, d);
            }
    // Rounded up, so that a float difference below 1 does not vanish: 0.001 is reported as 1.
    return static_cast<int>(std::ceil(worst));
}

template <typename T>
bool AllEqual(Image<T> const& image, T value)
{
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                if (image.PixelAt(x, y)[c] != value)
                    return false;
    return true;
}

// Renders destinationRect tile by tile, each tile from a view of the source
// limited to the input area the tile asks for.
template <typename T>
Image<T> RenderTiled(Image<T> const& source, IntRect const& destinationRect, Interpolation interpolation,
                     CropAndRotationParameters const& crop, IntRect const& reference, std::vector<int> const& xCuts,
                     std::vector<int> const& yCuts)
{
    // xCuts and yCuts are rising edges in destination coordinates, from the first edge of
    // destinationRect to its last; parts they leave out keep the preset 77.
    Image<T> result = Blank<T>(destinationRect);
    for (size_t j = 0; j + 1 < yCuts.size(); ++j)
        for (size_t i = 0; i + 1 < xCuts.size(); ++i)
        {
            IntRect const tileArea(xCuts[i], yCuts[j], xCuts[i + 1], yCuts[j + 1]);
            IntRect input;
            // The input area is asked for with the full destinationRect beside the tile, since
            // that rectangle fixes the scale.
            ScaleCropAndRotateImageInputAreaDesired(tileArea, IntRect(), destinationRect, interpolation, input, crop,
                                                    reference);
            EXPECT_TRUE(input.EnclosedBy(reference));
            Image<T> view(BFImageBuffer(source, input));
            // A view into result, so the render writes straight into the tile's place in the whole
            // image.
            Image<T> tile(BFImageBuffer(result, tileArea));
            ScaleCropAndRotateImage<T>(tile, view, IntRect(), destinationRect, interpolation, crop, reference);
        }
    return result;
}

}  // namespace

TEST(ScaleCropAndRotate, UprightCropIsScaleImageOfTheRoundedCrop)
{
    IntRect const reference(0, 0, 1000, 500);
    Image<unsigned short> source = Textured(1000, 500);
    // -0.0 compares equal to 0 and must take the upright path. The fractions of 1000 x 500 give
    // the rectangle (100, 100, 600, 350) passed to ScaleImage, and the two results must match in
    // each sample.
    CropAndRotationParameters const crop = Crop(-0.0f, 0.1f, 0.2f, 0.6f, 0.7f);
    IntRect const destinationRect(0, 0, 120, 70);
    for (Interpolation const method :
         {BFImageUtils::NearestNeighbor, BFImageUtils::Bicubic, BFImageUtils::Lanczos, BFImageUtils::LanczosAdapt})
    {
        Image<unsigned short> result = Blank<unsigned short>(destinationRect);
        ScaleCropAndRotateImage<unsigned short>(result, source, IntRect(), destinationRect, method, crop, reference);
        Image<unsigned short> expected = Blank<unsigned short>(destinationRect);
        BFImageUtils::ScaleImage<unsigned short>(expected, source, IntRect(100, 100, 600, 350), destinationRect,
                                                 method);
        EXPECT_EQ(MaxDifference(result, expected, destinationRect), 0) << "method " << int(method);
    }
}

TEST(ScaleCropAndRotate, TurnedCropReadsTheSourceAlongTheTurnedGrid)
{
    // Unscaled (s = 1, 4 taps) and reduced by 2 (8 taps), in float so that the
    // geometry shows without rounding.
    IntRect const reference(0, 0, 400, 300);
    Image<float> source = MakeImage<float>(Rgb(), reference, [](int x, int y, int c) { return Ramp(x, y, c); });
    CropAndRotationParameters const crop = Crop(12.0f, 0.2f, 0.15f, 0.8f, 0.85f);
    IntRect const frame = crop.getFinalRect(reference);
    ASSERT_FALSE(frame.IsEmpty());
    double const theta = 12.0 * M_PI / 180.0;
    // The turn is about the middle of the crop, here (200, 150).
    Vector2<double> const centre((0.2 + 0.8) * 0.5 * 400, (0.15 + 0.85) * 0.5 * 300);

    for (int reduction : {1, 2})
    {
        // The division drops a remainder, so the true scale is worked out from both sizes below
        // instead of being taken as reduction.
        IntRect const destinationRect(0, 0, frame.Width() / reduction, frame.Height() / reduction);
        Image<float> result = Blank<float>(destinationRect, 0.0f);
        ScaleCropAndRotateImage<float>(result, source, IntRect(), destinationRect, BFImageUtils::LanczosAdapt, crop,
                                       reference);
        double const sx = double(frame.Width()) / destinationRect.Width();
        double const sy = double(frame.Height()) / destinationRect.Height();
        int const border = 4;  // kernels mirror at the frame's edges
        for (int y = border; y < destinationRect.bottom - border; ++y)
            for (int x = border; x < destinationRect.right - border; ++x)
            {
                // Destination pixel centre -> final frame position -> source position.
                double const u = (x - (destinationRect.Width() - 1) * 0.5) * sx + (frame.Width() - 1) * 0.5;
                double const v = (y - (destinationRect.Height() - 1) * 0.5) * sy + (frame.Height() - 1) * 0.5;
                // For reduction 1, u is simply x. The offsets a and b are taken from half the
                // frame size, so frame position (width / 2, height / 2) falls on the crop's
                // centre; the turn then gives the source position.
                double const a = u - frame.Width() * 0.5, b = v - frame.Height() * 0.5;
                double const px = centre.x + a * std::cos(theta) + b * std::sin(theta);
                double const py = centre.y - a * std::sin(theta) + b * std::cos(theta);
                // The ramp rises by 0.0005 per pixel in x, so a tolerance of 2e-4 is 0.4 pixel,
                // and a grid off by half a pixel in x fails.
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(result.PixelAt(x, y)[c], Ramp(px, py, c), 2e-4)
                        << "reduction " << reduction << " at " << x << "," << y;
            }
    }
}

TEST(ScaleCropAndRotate, UnscaledTurnedCropIsFilteredNotCopied)
{
    // A quarter turn maps source row 30 onto final-frame column 15. Unscaled,
    // each axis still runs the normalised 4-tap kernel (about -0.1850, 1.3701,
    // -0.1850 around the pixel), so the bright line is sharpened, not copied.
    IntRect const reference(0, 0, 60, 60);
    Image<float> source =
        MakeImage<float>(Rgb(), reference, [](int, int y, int) { return y == 30 ? 0.6f : 0.2f; });
    // The crop is columns and rows 15 to 44, turned about (30, 30). With cos = 0 and sin = 1 the
    // source row is 30 - (column - 15), so column 15 reads row 30 and column 14 reads row 31.
    CropAndRotationParameters const crop = Crop(90.0f, 0.25f, 0.25f, 0.75f, 0.75f);
    IntRect const frame = crop.getFinalRect(reference);
    ASSERT_EQ(frame, IntRect(0, 0, 30, 30));
    Image<float> result = Blank<float>(frame, 0.0f);
    ScaleCropAndRotateImage<float>(result, source, IntRect(), frame, BFImageUtils::LanczosAdapt, crop, reference);
    for (int y = 3; y < 27; ++y)
    {
        EXPECT_NEAR(result.PixelAt(15, y)[0], 0.2f + 0.4f * 1.3701f, 1e-3f);
        EXPECT_NEAR(result.PixelAt(14, y)[1], 0.2f - 0.4f * 0.1850f, 1e-3f);
        EXPECT_NEAR(result.PixelAt(16, y)[2], 0.2f - 0.4f * 0.1850f, 1e-3f);
        EXPECT_NEAR(result.PixelAt(10, y)[0], 0.2f, 1e-5f);
    }
}

TEST(ScaleCropAndRotate, InterpolationValueDoesNotChangeATurnedCrop)
{
    IntRect const reference(0, 0, 200, 150);
    Image<unsigned short> source = Textured(200, 150);
    CropAndRotationParameters const crop = Crop(-7.5f, 0.1f, 0.1f, 0.9f, 0.9f);
    IntRect const destinationRect(0, 0, 61, 37);
    Image<unsigned short> adaptive = Blank<unsigned short>(destinationRect);
    ScaleCropAndRotateImage<unsigned short>(adaptive, source, IntRect(), destinationRect, BFImageUtils::LanczosAdapt,
                                            crop, reference);
    IntRect adaptiveArea;
    ScaleCropAndRotateImageInputAreaDesired(IntRect(10, 10, 30, 20), IntRect(), destinationRect,
                                            BFImageUtils::LanczosAdapt, adaptiveArea, crop, reference);
    // A turned crop takes no notice of the method, not even of a value given only as the number 6;
    // both the samples and the input area must be equal.
    for (Interpolation const method : {BFImageUtils::NearestNeighbor, BFImageUtils::Bicubic, BFImageUtils::Lanczos,
                                       static_cast<Interpolation>(6)})
    {
        Image<unsigned short> other = Blank<unsigned short>(destinationRect);
        ScaleCropAndRotateImage<unsigned short>(other, source, IntRect(), destinationRect, method, crop, reference);
        EXPECT_EQ(MaxDifference(adaptive, other, destinationRect), 0);
        // The input area is sized for the kernels the turned crop really uses.
        IntRect area;
        ScaleCropAndRotateImageInputAreaDesired(IntRect(10, 10, 30, 20), IntRect(), destinationRect, method, area,
                                                crop, reference);
        EXPECT_EQ(area, adaptiveArea);
    }
}

// Renders the destination whole and in tiles and compares the two. destinationRect has to start at
// (0, 0), since the cuts do, and be wide enough for the cuts to rise: a width of 47 gives 0, 1,
// 15, 28, 47.
template <typename T>
void ExpectTilesEqualWhole(Image<T> const& source, CropAndRotationParameters const& crop,
                           IntRect const& destinationRect, Interpolation method)
{
    IntRect const reference = source.area;
    Image<T> whole = Blank<T>(destinationRect);
    ScaleCropAndRotateImage<T>(whole, source, IntRect(), destinationRect, method, crop, reference);
    int const w = destinationRect.Width(), h = destinationRect.Height();
    Image<T> tiled = RenderTiled(source, destinationRect, method, crop, reference, {0, 1, w / 3, w / 2 + 5, w},
                                 {0, h / 4, h / 2, h - 1, h});
    double worst = 0;
    Vector2<int> at;
    for (int y = destinationRect.top; y < destinationRect.bottom; ++y)
        for (int x = destinationRect.left; x < destinationRect.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double const d = std::fabs(double(whole.PixelAt(x, y)[c]) - double(tiled.PixelAt(x, y)[c]));
                if (d > worst)
                    at = Vector2<int>(x, y);
                worst = std::max(worst, d);
            }
    // A turned crop's grid starts at each tile's input area: its steps round
    // apart from the whole frame's by at most two 8-bit levels.
    double const fullScale = std::is_same<T, float>::value ? 1.0 : std::is_same<T, unsigned short>::value ? 32768.0 : 255.0;
    // Two levels are 2 in bytes, about 257 in 16 bits and about 0.0078 in float.
    double const allowed = crop.angle == 0.0f ? 0.0 : 2.0 / 255.0 * fullScale;
    EXPECT_LE(worst, allowed) << "angle " << crop.angle << " method " << int(method) << " at " << at.x << ","
                              << at.y;
    // Two empty results would match as well, so the whole one must hold something other than 0.
    EXPECT_FALSE(AllEqual(whole, T(0)));
}

// Tiles rendered from the input areas they ask for equal the same part of the
// whole result, in every sample type: exactly for upright crops, and within
// the rounding of the turned grid's steps for turned ones; each column's and
// row's kernel comes from its own position, whichever tile asks for it.
TEST(ScaleCropAndRotate, TilesEqualTheWholeResult)
{
    Image<unsigned short> wide = Textured(320, 240);
    // Source values stay below 32768, so dividing by 128 fits a byte and dividing by 32768 stays
    // below 1: the three images show the same content, each on its own scale.
    Image<unsigned char> bytes = MakeImage<unsigned char>(Rgb(), wide.area, [&](int x, int y, int c) {
        return static_cast<unsigned char>(wide.PixelAt(x, y)[c] / 128);
    });
    Image<float> floats = MakeImage<float>(Rgb(), wide.area, [&](int x, int y, int c) {
        return static_cast<float>(wide.PixelAt(x, y)[c]) / 32768.0f;
    });
    struct Case
    {
        CropAndRotationParameters crop;
        IntRect destinationRect;
        Interpolation method;
    };
    // Upright and turned crops, turned both ways, and reduced as well as enlarged: 272 x 204
    // source pixels go into 101 x 77, and 320 x 240 into 500 x 380. The sixth crop reaches beyond
    // the source.
    std::vector<Case> const cases = {
        {Crop(0.0f, 0.1f, 0.05f, 0.95f, 0.9f), IntRect(0, 0, 101, 77), BFImageUtils::LanczosAdapt},
        {Crop(0.0f, 0.1f, 0.05f, 0.95f, 0.9f), IntRect(0, 0, 101, 77), BFImageUtils::Bicubic},
        {Crop(0.0f, 0.0f, 0.0f, 1.0f, 1.0f), IntRect(0, 0, 500, 380), BFImageUtils::LanczosAdapt},
        {Crop(15.0f, 0.15f, 0.1f, 0.85f, 0.9f), IntRect(0, 0, 90, 110), BFImageUtils::LanczosAdapt},
        {Crop(-33.0f, 0.2f, 0.2f, 0.9f, 0.8f), IntRect(0, 0, 210, 150), BFImageUtils::LanczosAdapt},
        {Crop(8.0f, -0.1f, -0.1f, 1.1f, 1.05f), IntRect(0, 0, 64, 48), BFImageUtils::Bicubic},
        {Crop(-4.0f, 0.0f, 0.0f, 1.0f, 1.0f), IntRect(0, 0, 400, 300), BFImageUtils::LanczosAdapt},
        {Crop(27.0f, 0.05f, 0.1f, 0.95f, 0.95f), IntRect(0, 0, 47, 29), BFImageUtils::LanczosAdapt},
        {Crop(-61.0f, 0.3f, 0.25f, 0.7f, 0.75f), IntRect(0, 0, 333, 257), BFImageUtils::LanczosAdapt},
    };
    for (Case const& c : cases)
    {
        ExpectTilesEqualWhole(bytes, c.crop, c.destinationRect, c.method);
        ExpectTilesEqualWhole(wide, c.crop, c.destinationRect, c.method);
        ExpectTilesEqualWhole(floats, c.crop, c.destinationRect, c.method);
    }
}

TEST(ScaleCropAndRotate, TilesBeyondTheSourceGetItsEdgeCells)
{
    // The frame's lower left corner lies outside the source: that tile's input
    // area is the 2 x 2 cells at the source's edge it extrapolates from.
    IntRect const reference(0, 0, 320, 240);
    CropAndRotationParameters const crop = Crop(15.0f, 0.15f, 0.1f, 0.85f, 0.9f);
    IntRect area;
    ScaleCropAndRotateImageInputAreaDesired(IntRect(0, 109, 1, 110), IntRect(), IntRect(0, 0, 90, 110),
                                            BFImageUtils::LanczosAdapt, area, crop, reference);
    // Two rows, 238 and 239, are the least from which a slope can be continued past the edge.
    EXPECT_EQ(area.Height(), 2);
    EXPECT_EQ(area.bottom, 240);
    EXPECT_TRUE(area.EnclosedBy(reference));
}

TEST(ScaleCropAndRotate, UntypedEntryDispatchesBySampleSize)
{
    IntRect const reference(0, 0, 80, 60);
    CropAndRotationParameters const crop = Crop(5.0f, 0.1f, 0.1f, 0.9f, 0.9f);
    IntRect const destinationRect(0, 0, 30, 20);
    Image<unsigned char> source = MakeImage<unsigned char>(Rgb(), reference, [](int x, int y, int c) {
        return static_cast<unsigned char>((x * 3 + y * 2 + c * 40) % 256);
    });
    Image<unsigned char> typed = Blank<unsigned char>(destinationRect);
    ScaleCropAndRotateImage<unsigned char>(typed, source, IntRect(), destinationRect, BFImageUtils::LanczosAdapt,
                                           crop, reference);
    BFImageBuffer untyped(Rgb(), destinationRect, 1);
    // Without a template argument the overload for plain buffers is chosen, which picks the sample
    // type from the bytes per sample, 1 here, and must give the same samples as the typed call.
    ScaleCropAndRotateImage(untyped, source, IntRect(), destinationRect, BFImageUtils::LanczosAdapt, crop, reference);
    EXPECT_EQ(MaxDifference(typed, Image<unsigned char>(untyped), destinationRect), 0);

    // Three bytes per sample: nothing is written.
    BFImageBuffer odd(Rgb(), destinationRect, 3);
    // Filled by row stride, so padding at the row ends is covered too. The pattern has to survive:
    // with an unsupported sample size the tile is not even cleared to 0, unlike with an empty
    // crop.
    std::memset(odd.data, 0x5a, size_t(odd.rowStride) * size_t(destinationRect.Height()));
    BFImageBuffer oddSource(Rgb(), reference, 3);
    ScaleCropAndRotateImage(odd, oddSource, IntRect(), destinationRect, BFImageUtils::LanczosAdapt, crop, reference);
    unsigned char const* bytes = static_cast<unsigned char const*>(odd.data);
    for (int64_t i = 0; i < odd.rowStride * destinationRect.Height(); ++i)
        ASSERT_EQ(bytes[i], 0x5a);
}

TEST(ScaleCropAndRotate, CropBeyondTheSourceExtrapolatesAndClamps)
{
    IntRect const reference(0, 0, 100, 80);
    // Float ramp: extrapolation beyond the edge continues the ramp exactly.
    Image<float> ramp = MakeImage<float>(Rgb(), reference, [](int x, int y, int c) { return Ramp(x, y, c); });
    CropAndRotationParameters const crop = Crop(10.0f, -0.2f, -0.2f, 1.2f, 1.2f);
    IntRect const frame = crop.getFinalRect(reference);
    Image<float> result = Blank<float>(frame, 0.0f);
    ScaleCropAndRotateImage<float>(result, ramp, IntRect(), frame, BFImageUtils::LanczosAdapt, crop, reference);
    // Frame pixel (6, 6) lies outside the source.
    double const theta = 10.0 * M_PI / 180.0;
    // The centre of the crop is (50, 40), and the frame is not scaled, so frame pixel (6, 6) maps
    // straight to a source position.
    double const a = 6 - frame.Width() * 0.5, b = 6 - frame.Height() * 0.5;
    double const px = 50 + a * std::cos(theta) + b * std::sin(theta);
    double const py = 40 - a * std::sin(theta) + b * std::cos(theta);
    // Makes sure the chosen pixel really lies more than 2 pixels outside, so the check below
    // cannot pass on an ordinary read.
    ASSERT_TRUE(px < -2.0 || py < -2.0);
    EXPECT_NEAR(result.PixelAt(6, 6)[2], Ramp(px, py, 2), 2e-4);

    // 8 bits: ramps extrapolated past 255 and below 0 clamp instead of wrapping.
    Image<unsigned char> ramps = MakeImage<unsigned char>(Rgb(), reference, [](int x, int, int c) {
        // At x = 99, the last column, the first channel is 249 and the second 0. Continuing the
        // slopes reaches 255 at x = 105 and -1 at x = 100, so both have to be clamped; the third
        // channel is flat and shows that a constant is kept.
        return static_cast<unsigned char>(c == 0 ? 150 + x : c == 1 ? 99 - x : 100);
    });
    Image<unsigned char> bytes = Blank<unsigned char>(frame);
    ScaleCropAndRotateImage<unsigned char>(bytes, ramps, IntRect(), frame, BFImageUtils::LanczosAdapt, crop,
                                           reference);
    unsigned char const* right = bytes.PixelAt(frame.right - 3, frame.Height() / 2);
    EXPECT_EQ(right[0], 255);
    EXPECT_EQ(right[1], 0);
    EXPECT_EQ(right[2], 100);
}

TEST(ScaleCropAndRotate, HostileOrEmptyCropsGiveAnEmptyResult)
{
    IntRect const reference(0, 0, 100, 100);
    // The source holds 200 and the tile 77, so a result of 0 means that the call cleared the tile.
    Image<unsigned char> source = MakeImage<unsigned char>(Rgb(), reference, [](int, int, int) { return 200; });
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        CropAndRotationParameters crop;
        IntRect reference;
        IntRect destinationRect;
    };
    // NaN, infinite and huge edges, a crop far too large, crops without width, an empty reference
    // and empty destination rectangles all have to end in the same way.
    std::vector<Case> const cases = {
        {Crop(nan, 0.1f, 0.1f, 0.9f, 0.9f), reference, IntRect(0, 0, 20, 20)},
        {Crop(10.0f, -inf, 0.1f, 0.9f, 0.9f), reference, IntRect(0, 0, 20, 20)},
        {Crop(0.0f, 0.1f, nan, 0.9f, 0.9f), reference, IntRect(0, 0, 20, 20)},
        {Crop(10.0f, 0.1f, 0.1f, 1e30f, 0.9f), reference, IntRect(0, 0, 20, 20)},
        {Crop(-20.0f, -5.0f, -5.0f, 6.0f, 6.0f), reference, IntRect(0, 0, 20, 20)},  // far beyond the reference
        {Crop(45.0f, 0.25f, 0.25f, 0.75f, 0.75f), reference, IntRect(0, 0, 20, 20)},  // collapses to zero width
        {Crop(0.0f, 0.5f, 0.5f, 0.5f, 0.9f), reference, IntRect(0, 0, 20, 20)},       // zero-width upright crop
        {Crop(10.0f, 0.1f, 0.1f, 0.9f, 0.9f), IntRect(0, 0, 0, 100), IntRect(0, 0, 20, 20)},
        {Crop(10.0f, 0.1f, 0.1f, 0.9f, 0.9f), reference, IntRect(0, 0, 0, 20)},
        {Crop(0.0f, 0.1f, 0.1f, 0.9f, 0.9f), reference, IntRect(0, 0, 20, 0)},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Case const& c = cases[i];
        Image<unsigned char> tile = Blank<unsigned char>(IntRect(0, 0, 20, 20));
        ScaleCropAndRotateImage<unsigned char>(tile, source, IntRect(), c.destinationRect,
                                               BFImageUtils::LanczosAdapt, c.crop, c.reference);
        EXPECT_TRUE(AllEqual(tile, static_cast<unsigned char>(0))) << "case " << i;
        // Not empty beforehand, so the call must write an empty area rather than return without
        // setting it.
        IntRect area(1, 2, 3, 4);
        ScaleCropAndRotateImageInputAreaDesired(IntRect(0, 0, 20, 20), IntRect(), c.destinationRect,
                                                BFImageUtils::LanczosAdapt, area, c.crop, c.reference);
        EXPECT_TRUE(area.IsEmpty()) << "case " << i;
    }
}

TEST(ScaleCropAndRotate, TinySourcesAndStrayTilesStaySafe)
{
    IntRect const reference(0, 0, 50, 40);
    CropAndRotationParameters const crop = Crop(20.0f, 0.1f, 0.1f, 0.9f, 0.9f);
    IntRect const destinationRect(0, 0, 12, 9);
    // A source of one pixel (or one row, or one column) repeats its edge.
    for (IntRect const area : {IntRect(20, 20, 21, 21), IntRect(0, 20, 50, 21), IntRect(20, 0, 21, 40)})
    {
        // The source covers only part of the reference, so reads fall outside it. All samples are
        // equal, so repeating the edge with weights that sum to 1 gives 123 everywhere.
        Image<unsigned char> tiny = MakeImage<unsigned char>(Rgb(), area, [](int, int, int) { return 123; });
        Image<unsigned char> tile = Blank<unsigned char>(destinationRect);
        ScaleCropAndRotateImage<unsigned char>(tile, tiny, IntRect(), destinationRect, BFImageUtils::LanczosAdapt,
                                               crop, reference);
        EXPECT_TRUE(AllEqual(tile, static_cast<unsigned char>(123)));
    }

    // A tile wholly outside the destination rectangle is left empty; one that
    // overlaps its edge is computed without reading outside any buffer.
    Image<unsigned char> source = MakeImage<unsigned char>(Rgb(), reference, [](int, int, int) { return 50; });
    Image<unsigned char> far = Blank<unsigned char>(IntRect(500, 500, 510, 505));
    ScaleCropAndRotateImage<unsigned char>(far, source, IntRect(), destinationRect, BFImageUtils::LanczosAdapt, crop,
                                           reference);
    EXPECT_TRUE(AllEqual(far, static_cast<unsigned char>(0)));
    Image<unsigned char> straddling = Blank<unsigned char>(IntRect(8, 6, 20, 15));
    ScaleCropAndRotateImage<unsigned char>(straddling, source, IntRect(), destinationRect,
                                           BFImageUtils::LanczosAdapt, crop, reference);
    EXPECT_EQ(straddling.PixelAt(9, 7)[0], 50);
}

TEST(ScaleCropAndRotate, InputAreaOfTheUprightCropIsAShiftOfTheFrame)
{
    IntRect const reference(0, 0, 1000, 500);
    CropAndRotationParameters const crop = Crop(0.0f, 0.1f, 0.2f, 0.6f, 0.7f);
    IntRect const frame = crop.getFinalRect(reference);
    ASSERT_EQ(frame, IntRect(0, 0, 500, 250));
    IntRect area;
    // Unscaled, Bicubic: the frame area (5, 5, 25, 25) of a (10, 10, 20, 20)
    // tile, moved by the crop's corner (100, 100), plus 1.
    ScaleCropAndRotateImageInputAreaDesired(IntRect(10, 10, 20, 20), IntRect(), frame, BFImageUtils::Bicubic, area,
                                            crop, reference);
    EXPECT_EQ(area, IntRect(104, 104, 126, 126));
    // At the reference's corner the area is clipped to it.
    CropAndRotationParameters const whole = Crop(0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    ScaleCropAndRotateImageInputAreaDesired(IntRect(0, 0, 10, 10), IntRect(), reference, BFImageUtils::Bicubic, area,
                                            whole, reference);
    // The same sums with a corner of (0, 0) give -6 to 16, and the clip raises -6 to 0.
    EXPECT_EQ(area, IntRect(0, 0, 16, 16));
}

TEST(ScaleCropAndRotate, InputAreaStaysInsideTheReference)
{
    IntRect const reference(0, 0, 300, 200);
    for (float angle : {-40.0f, -3.0f, 12.0f, 60.0f, 120.0f})
    {
        CropAndRotationParameters const crop = Crop(angle, -0.05f, 0.0f, 1.05f, 1.0f);
        IntRect const destinationRect(0, 0, 150, 100);
        // The last tile starts outside the destination, and the crop is wider than the source by 5
        // percent on either side, so the clip to the reference is needed.
        for (IntRect const tile : {IntRect(0, 0, 150, 100), IntRect(0, 0, 7, 7), IntRect(140, 90, 150, 100),
                                   IntRect(-20, -20, 5, 5)})
        {
            IntRect area;
            ScaleCropAndRotateImageInputAreaDesired(tile, IntRect(), destinationRect, BFImageUtils::LanczosAdapt,
                                                    area, crop, reference);
            EXPECT_TRUE(area.EnclosedBy(reference)) << angle;
        }
    }
}

TEST(SplitIntoSections, SafeSectionOfARow)
{
    // The call splits a row of destination columns: those from start up to, but not including, end
    // can be read without clamping to rect, and the rest are clamped. A column's position is the
    // first position plus the column times the step.
    IntRect const rect(0, 0, 10, 10);
    // -1 is no column of these rows, so a value that is not set shows up.
    int start = -1, end = -1;
    // Both ends inside: the whole row is safe.
    BFImageUtils::splitIntoSections(0, 8, Vector2<float>(0.5f, 2.0f), Vector2<float>(8.5f, 2.0f), rect, start, end,
                                    Vector2<float>(1.0f, 0.0f));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8);
    // Wholly outside: clamped from end to end.
    BFImageUtils::splitIntoSections(0, 8, Vector2<float>(0.5f, -3.0f), Vector2<float>(8.5f, -3.0f), rect, start, end,
                                    Vector2<float>(1.0f, 0.0f));
    // An empty safe section is given as start equal to end, at the end of the row.
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 8);
    // Entering at column 3 (x = 0); column 11 (x = 8) is the last inside and goes to the clamped section.
    BFImageUtils::splitIntoSections(0, 16, Vector2<float>(-3.0f, 4.0f), Vector2<float>(13.0f, 4.0f), rect, start,
                                    end, Vector2<float>(1.0f, 0.0f));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 11);
    // Inside at the start, leaving through the bottom.
    BFImageUtils::splitIntoSections(0, 10, Vector2<float>(2.0f, 5.0f), Vector2<float>(2.0f, 15.0f), rect, start, end,
                                    Vector2<float>(0.0f, 1.0f));
    // The position is y = 5 plus the column, so column 3 stands at y = 8 and goes to the clamped
    // part, as x = 8 did above; columns 0 to 2 are safe.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
}

// Arbitrary crops and tiles, also beyond every edge: the calls only ever read
// the pixels they are given (checked under the address sanitiser) and write
// only the tile.
TEST(ScaleCropAndRotate, ArbitraryCropsAndTilesStayInsideTheirBuffers)
{
    IntRect const reference(0, 0, 64, 48);
    Image<unsigned char> source = MakeImage<unsigned char>(Rgb(), reference, [](int x, int y, int c) {
        return static_cast<unsigned char>((x * 5 + y * 3 + c * 50) % 256);
    });
    // A fixed seed and unsigned arithmetic, which wraps by definition, make the sequence repeat
    // from run to run.
    unsigned state = 12345;
    auto next = [&state](float lo, float hi) {
        state = state * 1103515245u + 12345u;
        return lo + (hi - lo) * float((state >> 8) & 0xffff) / 65535.0f;
    };
    for (int i = 0; i < 500; ++i)
    {
        // Each fifth case is upright, so both the plain scaling and the turned path run.
        float const angle = i % 5 == 0 ? 0.0f : next(-180.0f, 180.0f);
        // Left and top may lie beyond the opposite edges, so empty crops occur too. The order in
        // which these arguments are evaluated is up to the compiler, so a case number is sure to
        // name the same crop only within one build.
        CropAndRotationParameters const crop =
            Crop(angle, next(-1.2f, 1.0f), next(-1.2f, 1.0f), next(0.0f, 2.2f), next(0.0f, 2.2f));
        // The ranges start at 1, so sizes are at least 1 after truncation.
        IntRect const destinationRect(0, 0, int(next(1, 90)), int(next(1, 70)));
        int const l = int(next(-30, 100)), t = int(next(-30, 80));
        IntRect const tileArea(l, t, l + int(next(1, 40)), t + int(next(1, 40)));
        Interpolation const method = i % 3 == 0 ? BFImageUtils::Bicubic : BFImageUtils::LanczosAdapt;

        IntRect input;
        ScaleCropAndRotateImageInputAreaDesired(tileArea, IntRect(), destinationRect, method, input, crop, reference);
        ASSERT_TRUE(input.EnclosedBy(reference));
        // An empty crop gives an empty input area, and the render must then cope with a view that
        // has no pixels.
        Image<unsigned char> view(BFImageBuffer(source, input));
        // Two extra pixels on each side belong to tile but not to inner, so a write just past the
        // tile lands in memory the test owns and can be read back.
        Image<unsigned char> tile(Rgb(), tileArea.Expanded(2));
        tile.Fill(static_cast<unsigned char>(9), tile.area);
        Image<unsigned char> inner(BFImageBuffer(tile, tileArea));
        ScaleCropAndRotateImage<unsigned char>(inner, view, IntRect(), destinationRect, method, crop, reference);
        // The ring around the tile is untouched.
        for (int x = tile.area.left; x < tile.area.right; ++x)
        {
            ASSERT_EQ(tile.PixelAt(x, tile.area.top)[0], 9) << i;
            ASSERT_EQ(tile.PixelAt(x, tile.area.bottom - 1)[2], 9) << i;
        }
    }
}
