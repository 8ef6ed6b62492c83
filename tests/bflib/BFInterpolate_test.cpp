/*
 * Checks interpolated reads from images and masks, and the rotated copies built from masks. At and
 * MaskAt wrap the interpolation calls, while MakeImage and MakeMask lay out literal samples row by
 * row. The kinds of source treat their edges differently: without alpha the edge pixels repeat,
 * with alpha outside neighbours count as transparent, and a mask blends in its outsideValue.
 * Expected integer results are cut, not rounded, so 127.5 is written as 127.
 */
#include "BFInterpolate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "BFImageUtilsRotatedCopy.h"
#include "Image.h"
#include "Pixel.h"
#include "PixelOrganization.h"
#include "SingleChannelImage.h"

namespace
{

PixelOrganization Gray()
{
    return PixelOrganization(ColorModelGray, 1, false);
}

PixelOrganization Rgba()
{
    return PixelOrganization(ColorModelRGB, 3, true);
}

// Samples row by row, every channel of a pixel in turn.
template <typename T>
Image<T> MakeImage(PixelOrganization const& org, IntRect const& area, std::vector<T> const& samples)
{
    Image<T> image(org, area);
    size_t i = 0;
    // samples.at throws when the list is shorter than the area needs, so a wrong literal fails
    // instead of reading past its end. Surplus samples go unnoticed.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < org.totalChannels; ++c)
                image.PixelAt(x, y)[c] = samples.at(i++);
    return image;
}

template <typename T>
Pixel<T> At(Image<T> const& image, double x, double y, bool alphaWeighted = true)
{
    Pixel<T> out(image.organization);
    for (int c = 0; c < Pixel<T>::kMaxSamples; ++c)
        out.storage[c] = T(77);
    if (alphaWeighted)
        BFInterpolate::Interpolate(image, Vector2<double>(x, y), out);
    else
        BFInterpolate::InterpolatePremultiplied(image, Vector2<double>(x, y), out);
    return out;
}

SingleChannelImage<unsigned char> MakeMask(IntRect const& area, std::vector<unsigned char> const& samples,
                                           unsigned char outside = 0)
{
    SingleChannelImage<unsigned char> mask(area);
    size_t i = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *mask.SampleAt(x, y) = samples.at(i++);
    mask.outsideValue = outside;
    return mask;
}

unsigned char MaskAt(SingleChannelImage<unsigned char> const& mask, double x, double y)
{
    return BFInterpolate::Interpolate<unsigned char, double>(mask, Vector2<double>(x, y));
}

double const kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// ---- Without alpha

TEST(BFInterpolatePlain, PixelPositionsReturnThePixelAlsoInTheLastRowAndColumn)
{
    Image<unsigned char> image = MakeImage<unsigned char>(Gray(), IntRect(5, 7, 8, 9), {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(At(image, 5, 7).values[0], 1);
    EXPECT_EQ(At(image, 6, 7).values[0], 2);
    EXPECT_EQ(At(image, 7, 7).values[0], 3);
    EXPECT_EQ(At(image, 5, 8).values[0], 4);
    EXPECT_EQ(At(image, 7, 8).values[0], 6);
}

TEST(BFInterpolatePlain, PositionsOutsideAreHeldAtTheEdges)
{
    Image<unsigned char> image = MakeImage<unsigned char>(Gray(), IntRect(0, 0, 2, 2), {10, 20, 30, 40});
    EXPECT_EQ(At(image, -5, -5).values[0], 10);
    // x = 9 is held at 1.99 and y = -1 at 0. Column 2 does not exist, so column 1 stands on both
    // sides and 20 comes out without any blending.
    EXPECT_EQ(At(image, 9, -1).values[0], 20);
    EXPECT_EQ(At(image, -1, 9).values[0], 30);
    EXPECT_EQ(At(image, 9, 9).values[0], 40);  // held at right - 0.01, bottom - 0.01: all neighbours the last pixel
    // NaN counts as beyond the lower edge instead of reaching floor().
    EXPECT_EQ(At(image, kNaN, kNaN).values[0], 10);
}

TEST(BFInterpolatePlain, LastRowRepeatsItsUpperNeighbours)
{
    Image<unsigned char> image = MakeImage<unsigned char>(Gray(), IntRect(0, 0, 2, 2), {0, 0, 10, 30});
    // Row 1 is its own lower neighbour, so the vertical fraction has no effect: (10 + 30) / 2 = 20
    // at y = 1.5 as at y = 1.
    EXPECT_EQ(At(image, 0.5, 1.5).values[0], 20);
    EXPECT_EQ(At(image, 0.5, 1.0).values[0], 20);
}

TEST(BFInterpolatePlain, IntegerTypesTruncateFloatDoesNot)
{
    Image<unsigned char> a = MakeImage<unsigned char>(Gray(), IntRect(0, 0, 2, 1), {10, 11});
    Image<unsigned char> b = MakeImage<unsigned char>(Gray(), IntRect(0, 0, 2, 1), {10, 12});
    EXPECT_EQ(At(a, 0.5, 0).values[0], 10);
    EXPECT_EQ(At(b, 0.5, 0).values[0], 11);
    Image<unsigned short> c = MakeImage<unsigned short>(Gray(), IntRect(0, 0, 2, 1), {10, 11});
    EXPECT_EQ(At(c, 0.5, 0).values[0], 10);
    Image<float> f = MakeImage<float>(Gray(), IntRect(0, 0, 2, 1), {0.25f, 0.5f});
    EXPECT_FLOAT_EQ(At(f, 0.5, 0).values[0], 0.375f);
}

TEST(BFInterpolatePlain, EveryChannelAlikeInThePremultipliedForm)
{
    Image<unsigned char> image = MakeImage<unsigned char>(Rgba(), IntRect(0, 0, 2, 1), {200, 0, 0, 255, 0, 0, 0, 0});
    Pixel<unsigned char> p = At(image, 0.5, 0, false);
    EXPECT_EQ(p.values[0], 100);  // the transparent pixel darkens here
    EXPECT_EQ(p.values[3], 127);
}

// ---- With alpha

TEST(BFInterpolateAlpha, TheFourteenAlphasThatLoseOneColourLevel)
{
    // Colours are weighted with alpha and divided by it again. For the alphas listed below the
    // floating-point result lands just under 200 and truncation makes it 199; 49 is one, as 49 *
    // (1.0 / 49) is slightly less than 1. The list pins the exact arithmetic, so reordering the
    // operations in Interpolate can change it.
    std::vector<int> losing;
    for (int alpha = 1; alpha <= 255; ++alpha)
    {
        std::vector<unsigned char> samples;
        // Four equal pixels read at a pixel position: blending has nothing to mix, which leaves
        // rounding as the only cause of a changed colour.
        for (int i = 0; i < 4; ++i)
            samples.insert(samples.end(), {200, 200, 200, static_cast<unsigned char>(alpha)});
        Image<unsigned char> image = MakeImage<unsigned char>(Rgba(), IntRect(0, 0, 2, 2), samples);
        Pixel<unsigned char> p = At(image, 0, 0);
        EXPECT_EQ(p.values[3], alpha);
        if (p.values[0] != 200)
        {
            EXPECT_EQ(p.values[0], 199);
            losing.push_back(alpha);
        }
    }
    EXPECT_EQ(losing, (std::vector<int>{49, 98, 103, 107, 161, 187, 196, 197, 206, 214, 237, 239, 249, 253}));
}

TEST(BFInterpolateAlpha, TransparentNeighbourDoesNotDarken)
{
    Image<unsigned char> image = MakeImage<unsigned char>(Rgba(), IntRect(0, 0, 2, 1), {255, 0, 0, 255, 0, 0, 0, 0});
    Pixel<unsigned char> p = At(image, 0.5, 0);
    // Weighted by alpha, red is (255 * 255 + 0 * 0) / (255 + 0) = 255; only alpha itself takes the
    // plain mean of 127.5.
    EXPECT_EQ(p.values[0], 255);
    EXPECT_EQ(p.values[1], 0);
    EXPECT_EQ(p.values[3], 127);
}

TEST(BFInterpolateAlpha, OutsideNeighboursCountAsTransparent)
{
    // With a single pixel, each step away from it mixes in neighbours that do not exist. They
    // lower alpha to 127.5 when the pixel has half of the weight and to 63.75 when it has a
    // quarter, but add no colour, which stays 40.
    Image<unsigned char> image = MakeImage<unsigned char>(Rgba(), IntRect(0, 0, 1, 1), {40, 50, 60, 255});
    Pixel<unsigned char> exact = At(image, 0, 0);
    EXPECT_EQ(exact.values[3], 255);
    EXPECT_EQ(exact.values[0], 40);
    Pixel<unsigned char> half = At(image, 0.5, 0);
    EXPECT_EQ(half.values[3], 127);
    EXPECT_EQ(half.values[0], 40);
    Pixel<unsigned char> quarter = At(image, 0.5, 0.5);
    EXPECT_EQ(quarter.values[3], 63);
}

TEST(BFInterpolateAlpha, NoAlphaWeightGivesAlphaZeroAndKeepsTheEarlierColour)
{
    // The output pixel is pre-filled with 77: its colour stays, its alpha is 0.
    Image<unsigned char> image = MakeImage<unsigned char>(Rgba(), IntRect(0, 0, 2, 1), {9, 9, 9, 0, 8, 8, 8, 0});
    // The first position lies between two pixels of alpha 0, the others beyond the image or at no
    // number. -1e300 and 1e12 do not fit a 32-bit int, so they have to be sorted out before such a
    // conversion, which C++ leaves undefined for them.
    for (Vector2<double> const pos : {Vector2<double>(0.5, 0), Vector2<double>(100, 100), Vector2<double>(-1e300, 0),
                                      Vector2<double>(kNaN, 0), Vector2<double>(0, 1e12)})
    {
        Pixel<unsigned char> p = At(image, pos.x, pos.y);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(p.values[c], 77) << pos.x << "," << pos.y << " channel " << c;
        EXPECT_EQ(p.values[3], 0) << pos.x << "," << pos.y;
    }
}

TEST(BFInterpolateAlpha, AlphaStoredFirstIsWeightedAtItsOwnIndex)
{
    PixelOrganization argb = Rgba();
    // Alpha moves to index 0, so the first pixel reads as alpha 255, then colour 255, 0, 0. Were
    // index 3 still taken as alpha, both pixels would count as transparent and the 77s would
    // remain.
    argb.alphaLast = 0;
    Image<unsigned char> image = MakeImage<unsigned char>(argb, IntRect(0, 0, 2, 1), {255, 255, 0, 0, 0, 0, 0, 0});
    Pixel<unsigned char> p = At(image, 0.5, 0);
    EXPECT_EQ(p.values[0], 127);
    EXPECT_EQ(p.values[1], 255);
}

TEST(BFInterpolateAlpha, SixteenBitAndFloat)
{
    Image<unsigned short> s =
        MakeImage<unsigned short>(Rgba(), IntRect(0, 0, 2, 1), {32768, 0, 0, 32768, 0, 0, 0, 0});
    Pixel<unsigned short> ps = At(s, 0.5, 0);
    EXPECT_EQ(ps.values[0], 32768);
    EXPECT_EQ(ps.values[3], 16384);
    Image<float> f = MakeImage<float>(Rgba(), IntRect(0, 0, 2, 1), {0.25f, 0, 0, 1.0f, 0.5f, 0, 0, 1.0f});
    EXPECT_FLOAT_EQ(At(f, 0.5, 0).values[0], 0.375f);
}

// ---- Single channel

TEST(BFInterpolateSingleChannel, PixelPositionsAndEdges)
{
    SingleChannelImage<unsigned char> mask = MakeMask(IntRect(0, 0, 3, 2), {1, 2, 200, 4, 5, 201});
    EXPECT_EQ(MaskAt(mask, 1, 0), 2);
    EXPECT_EQ(MaskAt(mask, 2, 1), 201);
    EXPECT_EQ(MaskAt(mask, 2.5, 0), 100);
    EXPECT_EQ(MaskAt(mask, 2.5, 1), 100);
}

TEST(BFInterpolateSingleChannel, MidpointsTruncate)
{
    SingleChannelImage<unsigned char> mask = MakeMask(IntRect(0, 0, 4, 1), {10, 11, 10, 12});
    EXPECT_EQ(MaskAt(mask, 0.5, 0), 10);
    EXPECT_EQ(MaskAt(mask, 2.5, 0), 11);
}

TEST(BFInterpolateSingleChannel, OutsideValueStandsInBeyondTheEdge)
{
    SingleChannelImage<unsigned char> mask = MakeMask(IntRect(0, 0, 2, 2), {0, 0, 0, 0}, 255);
    EXPECT_EQ(MaskAt(mask, 1.5, 0), 127);
    EXPECT_EQ(MaskAt(mask, -0.5, 0), 127);
    for (Vector2<double> const pos : {Vector2<double>(50, 50), Vector2<double>(-1e300, 0), Vector2<double>(kNaN, 0),
                                      Vector2<double>(0, 3e9)})
        EXPECT_EQ(MaskAt(mask, pos.x, pos.y), 255);
    SingleChannelImage<unsigned char> empty(IntRect(0, 0, 0, 0));
    empty.outsideValue = 9;
    EXPECT_EQ(MaskAt(empty, 0, 0), 9);
}

TEST(BFInterpolateSingleChannel, SixteenBit)
{
    SingleChannelImage<unsigned short> mask(IntRect(0, 0, 2, 1));
    *mask.SampleAt(0, 0) = 1000;
    *mask.SampleAt(1, 0) = 3001;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument. The mean of 2000.5 is cut to 2000.
    EXPECT_EQ((BFInterpolate::Interpolate<unsigned short, double>(mask, Vector2<double>(0.5, 0))), 2000);
}

// ---- Rotated copies

TEST(CreateRotatedCopy, IdentityKeepsTheSourceInsideAMarginOfOutsideValue)
{
    std::vector<unsigned char> samples;
    for (int i = 0; i < 100; ++i)
        samples.push_back(static_cast<unsigned char>(i + 1));
    SingleChannelImage<unsigned char> source = MakeMask(IntRect(0, 0, 10, 10), samples, 7);
    RotationTransform identity;
    auto copy = BFImageUtils::CreateRotatedCopy<unsigned char>(identity, IntRect(0, 0, 10, 10), source);
    ASSERT_TRUE(copy);
    // Three pixels are added on each side. That margin holds the source's outsideValue 7, while
    // the copy's own outsideValue is 0.
    EXPECT_EQ(copy->area, IntRect(-3, -3, 13, 13));
    EXPECT_EQ(copy->outsideValue, 0);
    for (int y = -3; y < 13; ++y)
        for (int x = -3; x < 13; ++x)
        {
            bool const inside = x >= 0 && x < 10 && y >= 0 && y < 10;
            // The sample is looked up only when inside is true; for (0, -1) the index would be
            // -10.
            EXPECT_EQ(*copy->SampleAt(x, y), inside ? samples[size_t(y * 10 + x)] : 7) << x << "," << y;
        }
}

TEST(CreateRotatedCopy, QuarterTurn)
{
    SingleChannelImage<unsigned char> source = MakeMask(IntRect(0, 0, 4, 2), {1, 2, 3, 4, 5, 6, 7, 8});
    RotationTransform turn;
    // Row by row, forward takes (x, y) to (-y, x) and inverse takes (x, y) to (y, -x). The two
    // have to undo each other.
    double const forward[4] = {0, -1, 1, 0};
    double const inverse[4] = {0, 1, -1, 0};
    std::copy(forward, forward + 4, turn.forward);
    std::copy(inverse, inverse + 4, turn.inverse);
    auto copy = BFImageUtils::CreateRotatedCopy<unsigned char>(turn, IntRect(0, 0, 4, 2), source);
    // The 4 x 2 source turns to x from -2 to 0 and y from 0 to 4; three pixels more on each side
    // give these bounds.
    EXPECT_EQ(copy->area, IntRect(-5, -3, 3, 7));
    for (int y = -3; y < 7; ++y)
        for (int x = -5; x < 3; ++x)
            EXPECT_EQ(*copy->SampleAt(x, y), MaskAt(source, y, -x)) << x << "," << y;
    EXPECT_EQ(*copy->SampleAt(-1, 2), 7);  // source (2, 1)
}

TEST(CreateRotatedCopy, NonFiniteOrHugeTransformGivesAnEmptyCopy)
{
    SingleChannelImage<unsigned short> source(IntRect(0, 0, 4, 4));
    RotationTransform bad;
    bad.forward[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(BFImageUtils::CreateRotatedCopy<unsigned short>(bad, IntRect(0, 0, 4, 4), source)->area.IsEmpty());
    RotationTransform huge;
    // 1e300 is finite, but its products exceed the range of int, so a test for NaN alone would not
    // catch it. The call still returns an object, whose area is empty.
    huge.forward[0] = 1e300;
    EXPECT_TRUE(BFImageUtils::CreateRotatedCopy<unsigned short>(huge, IntRect(0, 0, 4, 4), source)->area.IsEmpty());
}
