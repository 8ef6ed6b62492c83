/*
 * Checks mask blending, alpha multiplication and compositing against hand-computed results for
 * byte, unsigned short and float samples. The helpers build uniformly filled images and masks, so
 * one pixel is usually enough to judge an operation. The expected numbers pin down the arithmetic:
 * bytes treat 255 as full scale and shorts 32768, integer divisions drop the fraction, and short
 * results too big for the type saturate at 65535. The clip tests work on a view into a larger
 * buffer and then inspect the buffer around it. The later tests cover in-place output,
 * destinations without alpha and concurrent calls.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "BFImageUtilsMasking.h"

namespace {

using namespace BFImageUtils;

// One colour channel gives a grey organization, any other count an RGB one. alphaLast is assigned
// after construction, so the requested position holds whatever the constructor chose; 0 puts alpha
// at index 0 and moves the colours up by one.
PixelOrganization Organization(int colors, bool alpha, int alphaLast = 1)
{
    PixelOrganization org(colors == 1 ? ColorModelGray : ColorModelRGB, colors, alpha);
    org.alphaLast = alphaLast;
    return org;
}

// Fills alpha with the same value as the colours. Tests that need a different alpha set it
// afterwards, pixel by pixel.
template <typename T>
Image<T> MakeImage(PixelOrganization const& org, IntRect const& area, T fill)
{
    Image<T> image(org, area);
    image.Fill(fill, area);
    return image;
}

// Leaves outsideValue at its default. The clipping test below depends on that default behaving
// like a mask of 0.
template <typename T>
SingleChannelImage<T> MakeMask(IntRect const& area, T fill)
{
    SingleChannelImage<T> mask(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *mask.SampleAt(x, y) = fill;
    return mask;
}

// ---- Mask

struct MaskCase {
    // Plain ints let one struct serve both byte and short cases; the values are cast to the sample
    // type where the images are made.
    int source, destination, mask, expected;
};

// The mask is the weight of what is already in the destination: result = source + (destination -
// source) * mask / full scale. For 200, 100, 128 this is 200 - 12800 / 255 = 200 - 50 = 150. The
// quotient is cut towards zero, as rounding down would give 149. A full mask therefore keeps the
// destination and a zero mask takes the source.
TEST(MaskingTest, MaskByteAndShortRules)
{
    MaskCase const bytes[] = {
        {200, 100, 128, 150}, {100, 200, 128, 150}, {10, 90, 255, 90}, {10, 90, 0, 10},
    };
    IntRect const area(0, 0, 2, 2);
    for (auto const& c : bytes) {
        Image<unsigned char> s = MakeImage<unsigned char>(Organization(3, true), area, static_cast<unsigned char>(c.source));
        Image<unsigned char> d = MakeImage<unsigned char>(Organization(3, true), area, static_cast<unsigned char>(c.destination));
        Mask(area, s, MakeMask<unsigned char>(area, static_cast<unsigned char>(c.mask)), d);
        for (int ch = 0; ch < 4; ++ch)  // alpha alike
            EXPECT_EQ(d.PixelAt(1, 1)[ch], c.expected) << c.source << " " << c.destination << " " << c.mask;
    }

    // Full scale is 32768 here, so a mask of 1 moves 32768 towards 0 by exactly one step. In the
    // last case 60000 * 40000 / 32768 is 73242, which doesn't fit the type and ends as 65535.
    MaskCase const shorts[] = {
        {32768, 0, 1, 32767}, {0, 32768, 16384, 16384}, {5, 30000, 32768, 30000},
        // Products beyond 32 bits no longer wrap; the result saturates.
        {0, 60000, 40000, 65535},
    };
    for (auto const& c : shorts) {
        Image<unsigned short> s = MakeImage<unsigned short>(Organization(1, false), area, static_cast<unsigned short>(c.source));
        Image<unsigned short> d = MakeImage<unsigned short>(Organization(1, false), area, static_cast<unsigned short>(c.destination));
        Mask(area, s, MakeMask<unsigned short>(area, static_cast<unsigned short>(c.mask)), d);
        EXPECT_EQ(*d.PixelAt(0, 1), c.expected) << c.source << " " << c.destination << " " << c.mask;
    }
}

// Mask and MaskSafe differ where the mask has no samples: Mask skips those pixels, while MaskSafe
// blends them with the mask's outsideValue.
TEST(MaskingTest, MaskClipsToTheMaskAndMaskSafeUsesTheOutsideValue)
{
    IntRect const area(0, 0, 4, 4);
    Image<unsigned char> source = MakeImage<unsigned char>(Organization(3, false), area, 10);
    // The mask area shares no pixel with the 4 x 4 image, so the results below depend purely on
    // how missing mask samples are treated.
    SingleChannelImage<unsigned char> mask = MakeMask<unsigned char>(IntRect(10, 10, 12, 12), 128);

    Image<unsigned char> masked = MakeImage<unsigned char>(Organization(3, false), area, 90);
    Mask(area, source, mask, masked);
    EXPECT_EQ(masked.PixelAt(3, 3)[0], 90);

    Image<unsigned char> safe = MakeImage<unsigned char>(Organization(3, false), area, 90);
    MaskSafe(area, source, mask, safe);
    // With the default outsideValue the source value 10 replaces 90 across the whole area, just as
    // a mask of 0 would.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(safe.PixelAt(x, y)[1], 10);

    // Full scale outside the mask means the destination is kept, so 90 survives.
    mask.outsideValue = 255;
    Image<unsigned char> kept = MakeImage<unsigned char>(Organization(3, false), area, 90);
    MaskSafe(area, source, mask, kept);
    EXPECT_EQ(kept.PixelAt(2, 2)[2], 90);
}

TEST(MaskingTest, UntypedMaskDispatchesEverySampleSize)
{
    IntRect const area(0, 0, 2, 1);
    Image<unsigned char> s8 = MakeImage<unsigned char>(Organization(1, false), area, 200);
    Image<unsigned char> d8 = MakeImage<unsigned char>(Organization(1, false), area, 100);
    SingleChannelImage<unsigned char> m8 = MakeMask<unsigned char>(area, 128);
    // The casts to the base class select the untyped overload, which has to find the sample type
    // at run time. Passing the typed images directly would test the template again.
    Mask(area, static_cast<BFImageBuffer const&>(s8), static_cast<BFImageBuffer const&>(m8),
         static_cast<BFImageBuffer&>(d8));
    EXPECT_EQ(*d8.PixelAt(1, 0), 150);

    Image<float> sf = MakeImage<float>(Organization(3, false), area, 0.25f);
    Image<float> df = MakeImage<float>(Organization(3, false), area, 0.75f);
    SingleChannelImage<float> mf = MakeMask<float>(area, 0.5f);
    // A base reference does the same job as the cast above. The float result is 0.25 + 0.5 * 0.5 =
    // 0.5, exact in binary, so EXPECT_EQ is fine.
    BFImageBuffer& destination = df;
    Mask(area, static_cast<BFImageBuffer const&>(sf), static_cast<BFImageBuffer const&>(mf), destination);
    EXPECT_EQ(df.PixelAt(1, 0)[2], 0.5f);

    // Mismatched sample sizes do nothing.
    Image<unsigned short> d16 = MakeImage<unsigned short>(Organization(1, false), area, 100);
    // Source and mask hold one byte per sample and this destination two. Handling it as bytes
    // would overwrite parts of its samples, so the value must stay 100.
    BFImageBuffer& other = d16;
    Mask(area, static_cast<BFImageBuffer const&>(s8), static_cast<BFImageBuffer const&>(m8), other);
    EXPECT_EQ(*d16.PixelAt(0, 0), 100);
}

// A mask of 1.5 extrapolates past the destination: 0.25 + 0.5 * 1.5 = 1.0. Clamping the mask to 1
// would give 0.75 instead.
TEST(MaskingTest, FloatMaskDoesNotClamp)
{
    IntRect const area(0, 0, 1, 1);
    Image<float> s = MakeImage<float>(Organization(1, false), area, 0.25f);
    Image<float> d = MakeImage<float>(Organization(1, false), area, 0.75f);
    Mask(area, s, MakeMask<float>(area, 1.5f), d);
    EXPECT_EQ(*d.PixelAt(0, 0), 1.0f);
}

// Keeps the reported fractions in call order, so a test can check both their number and their
// values.
struct ProgressLog : ProgressUpdateSink {
    void UpdateProgress(double fraction) override { values.push_back(fraction); }
    std::vector<double> values;
};

// Progress runs linearly from the start to the end fraction and is reported after a row is done:
// with three rows the first report is 0.2 + 0.4 / 3 and the last is 0.6 itself.
TEST(MaskingTest, MaskSafeReportsOncePerRow)
{
    IntRect const area(0, 0, 4, 3);
    Image<unsigned char> s = MakeImage<unsigned char>(Organization(1, false), area, 0);
    Image<unsigned char> d = MakeImage<unsigned char>(Organization(1, false), area, 0);
    ProgressLog log;
    MaskSafe(area, s, MakeMask<unsigned char>(area, 0), d, &log, 0.2, 0.6);
    // ASSERT rather than EXPECT, because the lines below index the vector.
    ASSERT_EQ(log.values.size(), 3u);
    EXPECT_DOUBLE_EQ(log.values[0], 0.2 + 0.4 / 3);
    EXPECT_DOUBLE_EQ(log.values[2], 0.6);
    // A null sink is allowed; the call just has to finish.
    MaskSafe(area, s, MakeMask<unsigned char>(area, 0), d, nullptr, 0.2, 0.6);
}

// ---- Clipping of the unclipped-by-contract operations

// The destination views the middle of a larger buffer, so a write outside its
// area shows.
class MaskingClipTest : public ::testing::Test {
protected:
    // view is built on a part of outer, columns 2 to 4 and rows 2 to 3, and its writes land in
    // outer's pixels. Source and mask reach beyond outer on every side, so clipping to them alone
    // would still let a write hit the pixels around the view.
    MaskingClipTest()
        : outer(MakeImage<unsigned char>(Organization(3, true), IntRect(0, 0, 8, 8), 100)),
          view(BFImageBuffer(outer, IntRect(2, 2, 5, 4))),
          source(MakeImage<unsigned char>(Organization(3, true), IntRect(-8, -8, 16, 16), 20)),
          mask(MakeMask<unsigned char>(IntRect(-8, -8, 16, 16), 128))
    {
    }

    // Compares one channel of the whole outer buffer: the expected value inside the view's
    // rectangle, the initial 100 elsewhere. The bounds repeat those given to the view in the
    // constructor and must change with them.
    void ExpectOnlyViewChanged(int channel, int inside)
    {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool const in = x >= 2 && x < 5 && y >= 2 && y < 4;
                EXPECT_EQ(outer.PixelAt(x, y)[channel], in ? inside : 100) << x << "," << y;
            }
        }
    }

    IntRect const huge{-100, -100, 100, 100};
    // Must stay declared before view: members are initialized in declaration order, and view is
    // constructed from outer.
    Image<unsigned char> outer;
    Image<unsigned char> view;
    Image<unsigned char> source;
    SingleChannelImage<unsigned char> mask;
};

TEST_F(MaskingClipTest, MaskSafe)
{
    MaskSafe(huge, source, mask, view);
    // 128 * 80 / 255 is 40, so the blend from 20 towards 100 stops at 60.
    ExpectOnlyViewChanged(0, 20 + 128 * 80 / 255);
}

TEST_F(MaskingClipTest, MaskOpacitySafe)
{
    MaskOpacitySafe(huge, source, mask, view);
    // Looks at alpha, index 3: source alpha 20 times mask 128 gives 10. The old destination alpha
    // of 100 plays no part.
    ExpectOnlyViewChanged(3, 20 * 128 / 255);
}

TEST_F(MaskingClipTest, MaskWithAutoselect)
{
    MaskWithAutoselect(huge, source, view);
    // Here the destination's own alpha is scaled by the source's: 20 * 100 / 255 = 7.
    ExpectOnlyViewChanged(3, 20 * 100 / 255);
}

TEST_F(MaskingClipTest, CompositeFramebuffer)
{
    CompositeFramebuffer(huge, source, source, view);
    // The same image is top and bottom. Its alpha of 20 leaves a bottom weight of 235 * 20 / 255 =
    // 18, and (20 * 20 + 20 * 18) / 38 is 20 again, so colour 20 replaces 100 inside the view.
    ExpectOnlyViewChanged(0, 20);
}

// ---- Alpha operations

TEST(MaskingTest, MaskOpacitySafeValues)
{
    struct Case {
        // expected is alpha * mask / 255 with the fraction dropped; 100 * 100 / 255 = 39.2 gives
        // 39.
        int alpha, mask, expected;
    } const bytes[] = {{255, 128, 128}, {100, 100, 39}, {0, 255, 0}, {255, 255, 255}};
    IntRect const area(0, 0, 1, 1);
    for (auto const& c : bytes) {
        Image<unsigned char> s = MakeImage<unsigned char>(Organization(3, true), area, static_cast<unsigned char>(c.alpha));
        Image<unsigned char> d = MakeImage<unsigned char>(Organization(3, true), area, 7);
        MaskOpacitySafe(area, s, MakeMask<unsigned char>(area, static_cast<unsigned char>(c.mask)), d);
        EXPECT_EQ(d.PixelAt(0, 0)[3], c.expected);
        // Colour channels keep their old value, since the operation writes alpha and nothing else.
        EXPECT_EQ(d.PixelAt(0, 0)[0], 7);
    }

    Image<unsigned short> s = MakeImage<unsigned short>(Organization(3, true), area, 32768);
    // Source and destination disagree on where alpha sits, so the function must look up the index
    // separately for the two images. Reusing the source's index would write channel 3.
    Image<unsigned short> d = MakeImage<unsigned short>(Organization(3, true, 0), area, 7);
    MaskOpacitySafe(area, s, MakeMask<unsigned short>(area, 16384), d);
    EXPECT_EQ(d.PixelAt(0, 0)[0], 16384);  // alpha first in the destination
    EXPECT_EQ(d.PixelAt(0, 0)[3], 7);

    // Host data above full scale saturates.
    Image<unsigned short> high = MakeImage<unsigned short>(Organization(1, true), area, 65535);
    // 65535 * 65535 / 32768 is about 131068, twice what the type can hold.
    Image<unsigned short> out = MakeImage<unsigned short>(Organization(1, true), area, 0);
    MaskOpacitySafe(area, high, MakeMask<unsigned short>(area, 65535), out);
    EXPECT_EQ(out.PixelAt(0, 0)[1], 65535);
}

// Zero source alpha and a zero mask would turn any channel they were applied to into 0, so an
// untouched 50 shows that no colour channel was mistaken for alpha.
TEST(MaskingTest, AlphaOperationsLeaveImagesWithoutAlphaAlone)
{
    IntRect const area(0, 0, 2, 1);
    Image<unsigned char> s = MakeImage<unsigned char>(Organization(3, true), area, 0);
    Image<unsigned char> d = MakeImage<unsigned char>(Organization(3, false), area, 50);
    MaskOpacitySafe(area, s, MakeMask<unsigned char>(area, 0), d);
    MaskWithAutoselect(area, s, d);
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(d.PixelAt(x, 0)[c], 50);
}

TEST(MaskingTest, MaskWithAutoselectValues)
{
    IntRect const area(0, 0, 1, 1);
    Image<unsigned char> s8 = MakeImage<unsigned char>(Organization(3, true), area, 128);
    Image<unsigned char> d8 = MakeImage<unsigned char>(Organization(3, true), area, 255);
    // Multiplies the destination alpha by the source alpha, relative to full scale: 255 * 128 /
    // 255 = 128 for bytes, 16384 * 16384 / 32768 = 8192 for shorts and 0.5 * 0.5 = 0.25 for
    // floats. Colours stay as they were.
    MaskWithAutoselect(area, s8, d8);
    EXPECT_EQ(d8.PixelAt(0, 0)[3], 128);
    EXPECT_EQ(d8.PixelAt(0, 0)[0], 255);

    Image<unsigned short> s16 = MakeImage<unsigned short>(Organization(3, true), area, 16384);
    Image<unsigned short> d16 = MakeImage<unsigned short>(Organization(3, true), area, 16384);
    MaskWithAutoselect(area, s16, d16);
    EXPECT_EQ(d16.PixelAt(0, 0)[3], 8192);

    Image<float> sf = MakeImage<float>(Organization(3, true), area, 0.5f);
    Image<float> df = MakeImage<float>(Organization(3, true), area, 0.5f);
    MaskWithAutoselect(area, sf, df);
    EXPECT_EQ(df.PixelAt(0, 0)[3], 0.25f);
}

// ---- Compositing

template <typename T>
Pixel<T> RGBA(int r, int g, int b, int a, int alphaLast = 1)
{
    Pixel<T> p(Organization(3, true, alphaLast));
    // With alpha first the colours start at index 1, so callers can pass r, g, b, a in the same
    // order for both layouts.
    int const colour = alphaLast ? 0 : 1;
    p[colour] = T(r);
    p[colour + 1] = T(g);
    p[colour + 2] = T(b);
    p[alphaLast ? 3 : 0] = T(a);
    return p;
}

struct CompositeCase {
    int topColour, topAlpha, bottomColour, bottomAlpha;
    int colour, alpha;
};

TEST(MaskingTest, CompositeBytePixels)
{
    // The bottom counts with w = (255 - topAlpha) * bottomAlpha / 255, and the result alpha is
    // topAlpha + w. In the second case w = 127 * 128 / 255 = 63 and alpha = 191, so the colour is
    // 255 * 128 / 191 = 170. The colours are not premultiplied, hence the division by the result
    // alpha.
    CompositeCase const cases[] = {
        {255, 128, 0, 255, 128, 255},
        {255, 128, 0, 128, 170, 191},
        {10, 1, 200, 1, 10, 1},
        {10, 0, 200, 77, 200, 77},
        {10, 255, 200, 77, 10, 255},
        // Both transparent: colours kept, no division.
        {10, 0, 200, 0, 33, 0},
    };
    for (auto const& c : cases) {
        // Starts from 33 and alpha 9, values no other case yields, so the fully transparent case
        // can show that the colours are kept while alpha is still set to 0.
        Pixel<unsigned char> result = RGBA<unsigned char>(33, 33, 33, 9);
        CompositeFramebuffer(result, RGBA<unsigned char>(c.topColour, c.topColour, c.topColour, c.topAlpha),
                             RGBA<unsigned char>(c.bottomColour, 0, c.bottomColour, c.bottomAlpha));
        EXPECT_EQ(result[0], c.colour) << c.topAlpha << " " << c.bottomAlpha;
        EXPECT_EQ(result[3], c.alpha) << c.topAlpha << " " << c.bottomAlpha;

        // The member form on the destination pixel gives the same result.
        Pixel<unsigned char> member = RGBA<unsigned char>(33, 33, 33, 9);
        member.CompositeFramebuffer(RGBA<unsigned char>(c.topColour, c.topColour, c.topColour, c.topAlpha),
                                    RGBA<unsigned char>(c.bottomColour, 0, c.bottomColour, c.bottomAlpha));
        EXPECT_EQ(member[0], result[0]);
        EXPECT_EQ(member[3], result[3]);
    }
}

TEST(MaskingTest, CompositeMatchesTheGeneralRuleForEveryAlphaPair)
{
    // The steps 5 and 3 both divide 255, so fully transparent and fully opaque are among the
    // tested values on either side.
    for (int a = 0; a < 256; a += 5) {
        for (int b = 0; b < 256; b += 3) {
            Pixel<unsigned char> result = RGBA<unsigned char>(1, 2, 3, 4);
            CompositeFramebuffer(result, RGBA<unsigned char>(250, 0, 0, a), RGBA<unsigned char>(17, 0, 0, b));
            // w must be truncated before it is used in both alpha and colour. For a = 100, b = 99
            // it is 60, giving alpha 160 and colour (25000 + 1020) / 160 = 162.
            int const w = (255 - a) * b / 255;
            int const alpha = a + w;
            ASSERT_EQ(result[3], alpha);
            // 1 is the colour the result started with: at alpha 0 nothing is divided and the
            // colour stays.
            ASSERT_EQ(result[0], alpha ? (250 * a + 17 * w) / alpha : 1) << a << " " << b;
        }
    }
}

TEST(MaskingTest, CompositeShortPixels)
{
    Pixel<unsigned short> result = RGBA<unsigned short>(5, 5, 5, 5);
    // Half-opaque full-scale red over opaque black: w = 16384, alpha = 32768 and the colour 32768
    // * 16384 / 32768 = 16384.
    CompositeFramebuffer(result, RGBA<unsigned short>(32768, 0, 0, 16384), RGBA<unsigned short>(0, 0, 0, 32768));
    EXPECT_EQ(result[0], 16384);
    EXPECT_EQ(result[3], 32768);

    result = RGBA<unsigned short>(5, 5, 5, 5);
    CompositeFramebuffer(result, RGBA<unsigned short>(100, 0, 0, 0), RGBA<unsigned short>(200, 0, 0, 0));
    EXPECT_EQ(result[0], 5);
    EXPECT_EQ(result[3], 0);

    // Alpha above full scale is opaque (host data 0 .. 65535).
    result = RGBA<unsigned short>(5, 5, 5, 5);
    // The alpha is limited to 32768 but the colour isn't: 65535 passes through unchanged.
    CompositeFramebuffer(result, RGBA<unsigned short>(65535, 0, 0, 65535), RGBA<unsigned short>(0, 0, 0, 65535));
    EXPECT_EQ(result[0], 65535);
    EXPECT_EQ(result[3], 32768);
}

TEST(MaskingTest, CompositeOverBottomWithoutAlpha)
{
    Pixel<unsigned char> bottom(Organization(3, false));
    bottom[0] = bottom[1] = bottom[2] = 50;
    Pixel<unsigned char> result = RGBA<unsigned char>(0, 0, 0, 99);
    // A bottom without alpha counts as opaque, so this is a plain blend: 50 + 150 * 128 / 255 =
    // 125. The result's alpha is not written in this case and keeps its 99.
    CompositeFramebuffer(result, RGBA<unsigned char>(200, 200, 200, 128), bottom);
    EXPECT_EQ(result[0], 125);
    EXPECT_EQ(result[2], 125);
    EXPECT_EQ(result[3], 99);

    Pixel<unsigned short> bottom16(Organization(3, false));
    bottom16[0] = bottom16[1] = bottom16[2] = 32768;
    Pixel<unsigned short> result16 = bottom16;
    // Result and bottom both lack alpha here: 32768 - 32768 * 8192 / 32768 = 24576.
    CompositeFramebuffer(result16, RGBA<unsigned short>(0, 0, 0, 8192), bottom16);
    EXPECT_EQ(result16[0], 24576);
}

TEST(MaskingTest, CompositeTopWithoutAlphaIsOpaque)
{
    Pixel<unsigned char> top(Organization(3, false));
    top[0] = top[1] = top[2] = 77;
    Pixel<unsigned char> result = RGBA<unsigned char>(0, 0, 0, 0);
    // A missing top alpha means full scale, which hides the bottom completely and makes the result
    // opaque.
    CompositeFramebuffer(result, top, RGBA<unsigned char>(200, 200, 200, 10));
    EXPECT_EQ(result[0], 77);
    EXPECT_EQ(result[3], 255);
}

TEST(MaskingTest, CompositeIntoTheBottomAndIntoAnImageWithoutAlpha)
{
    IntRect const area(0, 0, 3, 2);
    Image<unsigned char> top = MakeImage<unsigned char>(Organization(3, true), area, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            top.PixelAt(x, y)[3] = 128;
    // The bottom alpha is both an input to the colours and an output. Writing 191 before the
    // colours are computed would change their weights, so the in-place result must match the
    // separate one: 170 and 191, as in the second byte case.
    Image<unsigned char> bottom = MakeImage<unsigned char>(Organization(3, true), area, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bottom.PixelAt(x, y)[3] = 128;
    // Result written over the bottom image itself.
    CompositeFramebuffer(area, top, bottom, bottom);
    EXPECT_EQ(bottom.PixelAt(2, 1)[0], 170);
    EXPECT_EQ(bottom.PixelAt(2, 1)[3], 191);

    // A flattening destination without alpha gets the colours only.
    Image<unsigned char> flat = MakeImage<unsigned char>(Organization(3, false), IntRect(0, 0, 4, 2), 9);
    Image<unsigned char> white = MakeImage<unsigned char>(Organization(3, false), area, 255);
    // The fill of 0 also sets alpha to 0, so despite its name this top is fully transparent and
    // the white shows through.
    Image<unsigned char> half = MakeImage<unsigned char>(Organization(3, true), area, 0);
    CompositeFramebuffer(area, half, white, flat);
    EXPECT_EQ(flat.PixelAt(2, 1)[2], 255);
    // Column 3 belongs to the destination but not to the composited area, so it keeps its 9.
    EXPECT_EQ(flat.PixelAt(3, 0)[0], 9);
}

TEST(MaskingTest, FirstCompositesFromManyThreadsAgree)
{
    // Sized before any thread starts, so the threads write to separate elements without a lock and
    // the vector never reallocates. The initial -1 can't be mistaken for a result.
    std::vector<int> results(8, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // i is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&results, i] {
            Pixel<unsigned char> result = RGBA<unsigned char>(0, 0, 0, 0);
            CompositeFramebuffer(result, RGBA<unsigned char>(255, 0, 0, 128), RGBA<unsigned char>(0, 0, 0, 128));
            // Packs colour and alpha into one number: 170 and 191 become 170191.
            results[i] = result[0] * 1000 + result[3];
        });
    }
    // The results may be read only after the joins, which also make the threads' writes visible
    // here.
    for (auto& t : threads)
        t.join();
    for (int r : results)
        EXPECT_EQ(r, 170191);
}

} // namespace
