/*
 * Checks a wheel of CIELAB hues from the inside out: the lightness curve over hue, the sRGB
 * colours made from it, gradients between two hues, and the finished wheel image. The later tests
 * take the wheel's own colour lookup as their reference, so a failure in the curve or the colour
 * test is best looked at first. All of them use one shared instance.
 */
#include "CIELABColorWheel.h"
#include "ColorManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;

const CIELABColorWheel& wheel()
{
    return CIELABColorWheel::instance();
}

// Allows a difference of one step per channel, for colours that reach the same hue by differently
// rounded paths.
void expectNearColor(const QColor& a, const QColor& b, const char* what)
{
    EXPECT_NEAR(a.red(), b.red(), 1) << what;
    EXPECT_NEAR(a.green(), b.green(), 1) << what;
    EXPECT_NEAR(a.blue(), b.blue(), 1) << what;
}

// Points at the first channel; the other three follow as [1] to [3], with alpha last.
const uint8_t* pixel(const BFImageBuffer& image, int x, int y)
{
    return static_cast<const uint8_t*>(image(Vector2<int>(x, y), 0));
}

TEST(CIELABColorWheel, LightnessAndChromaByHue)
{
    // The curve of bumps, evaluated by hand at these hues.
    const struct
    {
        float hue, lightness;
    } cases[] = {{0.0f, 0.400f}, {1.0f, 0.705f}, {1.571f, 0.899f}, {3.142f, 0.402f},
                 {3.927f, 0.732f}, {4.912f, 0.400f}, {6.0f, 0.451f}};
    // At hue 1.571 the rising bump is at its peak: 0.6 + 0.3 = 0.9, less about 0.001 from the tail
    // of the bump at 3.142, gives 0.899.
    for (const auto& k : cases) {
        float chroma = 0.0f, lightness = 0.0f;
        wheel().lookup(k.hue, chroma, lightness);
        EXPECT_NEAR(lightness, k.lightness, 1e-3f) << k.hue;
        EXPECT_FLOAT_EQ(chroma, 1.0f) << k.hue;
    }
    // Passing false leaves out the bump at 3.927, which is worth 0.2 at its peak: 0.732 - 0.2 =
    // 0.532.
    EXPECT_NEAR(CIELABColorWheel::lightnessCurve(3.927f, false), 0.532f, 1e-3f);
}

TEST(CIELABColorWheel, BumpWidthsAreDivisions)
{
    // exp(-d^2 / 0.32000002f) and its siblings as divisions, to the bit, at
    // every table hue (a multiplication by the reciprocal differs on some).
    const float twoPi = 6.2831855f;
    const auto bump = [twoPi](float h, float c, float divisor) {
        // The distance is taken twice, the second time one turn further on, so that a bump reaches
        // across the end of the circle. Hue 6.0 is far from 0 directly, but 6.0 - 6.283 = -0.283
        // is close, and the lightness there drops to 0.451.
        const float d = h - c;
        const float e = h - c - twoPi;
        return std::max(std::exp(-(d * d) / divisor), std::exp(-(e * e) / divisor));
    };
    int differing = 0;
    for (int i = 0; i < 4096; ++i) {
        // Dividing by 4095 and not 4096 puts the last of the 4096 entries at a full turn.
        const float h = float(i) * twoPi / 4095.0f;
        const float expected = 0.6f + 0.3f * bump(h, 1.571f, 0.32000002f) - 0.2f * bump(h, 3.142f, 0.5f)
                               - 0.2f * bump(h, 4.912f, 0.32000002f) - 0.2f * bump(h, 0.0f, 0.24499999f)
                               + 0.2f * bump(h, 3.927f, 0.125f);
        // Compared exactly on purpose, as a tolerance would hide the difference between dividing
        // and multiplying. The misses are counted to give one failure instead of thousands.
        if (CIELABColorWheel::lightnessCurve(h) != expected)
            ++differing;
    }
    EXPECT_EQ(differing, 0);
}

TEST(CIELABColorWheel, ColoursInSRGB)
{
    // CIELAB (100 L, 100 cos h, 100 sin h) through XYZ under the engine's
    // white and the Bradford-adapted sRGB matrix, clipped per channel.
    const struct
    {
        float hue;
        int r, g, b;
    } cases[] = {{0.0f, 222, 0, 99}, {kPi / 2.0f, 254, 223, 0}, {2.5f, 0, 155, 0}, {4.0f, 0, 210, 254}};
    for (const auto& k : cases) {
        unsigned char r, g, b;
        wheel().colorForHue(r, g, b, k.hue);
        EXPECT_NEAR(r, k.r, 2) << k.hue;
        EXPECT_NEAR(g, k.g, 2) << k.hue;
        EXPECT_NEAR(b, k.b, 2) << k.hue;
    }
    unsigned char r, g, b;
    wheel().colorForHue(r, g, b, kPi / 2.0f);
    // This call takes the hue in turns, the one above in radians: 0.25 of a turn is π/2.
    const QColor quarter = wheel().qColorForHue(0.25);
    EXPECT_EQ(quarter, QColor(r, g, b));
    EXPECT_EQ(quarter.alpha(), 255);
    // One turn below is the same colour.
    EXPECT_EQ(wheel().qColorForHue(-0.1), wheel().qColorForHue(0.9));
}

TEST(CIELABColorWheel, GradientStops)
{
    const QLinearGradient forward = wheel().hueGradient(false, 0.9, 0.1);
    const QGradientStops stops = forward.stops();
    ASSERT_EQ(stops.size(), 4);
    // 0.9 to 0.1 runs through 0: stops at 0.9, 0.9667, 0.0333 and 0.1.
    const double fractions[4] = {0.9, 0.9 + 0.2 / 3.0, 0.9 + 0.4 / 3.0 - 1.0, 0.1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(stops[k].first, k / 3.0, 1e-9);
        expectNearColor(stops[k].second, wheel().qColorForHue(fractions[k]), "stop");
    }
    // Guards against a gradient of a single colour, which the reversed comparison below would not
    // notice.
    EXPECT_NE(stops[1].second, stops[2].second);
    EXPECT_EQ(forward.coordinateMode(), QGradient::ObjectBoundingMode);
    // With true the positions stay in rising order and only the colours swap: stop 0 gets the
    // colour of stop 3.
    const QGradientStops back = wheel().hueGradient(true, 0.9, 0.1).stops();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(back[k].second, stops[3 - k].second) << k;
}

TEST(CIELABColorWheel, WheelImage)
{
    const int n = 500;
    const BFImageBufferPtr image = wheel().makeColorWheel(n, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->organization.colorSpace, ColorManager::kSRGB);
    EXPECT_EQ(image->organization.totalChannels, 4);
    for (auto corner : {std::make_pair(0, 0), std::make_pair(n - 1, 0), std::make_pair(0, n - 1),
                        std::make_pair(n - 1, n - 1)}) {
        const uint8_t* p = pixel(*image, corner.first, corner.second);
        // The corners lie outside the circle and are grey 80 with alpha 0, fully transparent.
        EXPECT_EQ(p[0], 80);
        EXPECT_EQ(p[1], 80);
        EXPECT_EQ(p[2], 80);
        EXPECT_EQ(p[3], 0);
    }
    EXPECT_EQ(pixel(*image, n / 2, n / 2)[3], 255);
    // Upwards is hue π/2: the colour depends on the angle alone.
    unsigned char r, g, b;
    wheel().colorForHue(r, g, b, kPi / 2.0f);
    // Three distances from the centre in nearly the same direction. The column is beside the exact
    // centre, hence the tolerance of 2.
    for (int y : {10, 100, 200}) {
        const uint8_t* p = pixel(*image, 249, y);
        EXPECT_NEAR(p[0], r, 2) << y;
        EXPECT_NEAR(p[1], g, 2) << y;
        EXPECT_NEAR(p[2], b, 2) << y;
    }
    // Both points lie on the diagonal through the centre, so they share an angle and must match to
    // the byte.
    EXPECT_EQ(std::memcmp(pixel(*image, 100, 100), pixel(*image, 200, 200), 4), 0);

    const BFImageBufferPtr crossed = wheel().makeColorWheel(n, true);
    const uint8_t* onCross = pixel(*crossed, n / 2, 40);
    const uint8_t* plain = pixel(*image, n / 2, 40);
    // The cross darkens the pixels it covers, so the sum of the three channels must fall. The
    // point at 100, 100 is off the cross and must stay the same.
    EXPECT_LT(int(onCross[0]) + onCross[1] + onCross[2], int(plain[0]) + plain[1] + plain[2]);
    EXPECT_EQ(std::memcmp(pixel(*crossed, 100, 100), pixel(*image, 100, 100), 4), 0);

    // The smallest size still gives one opaque pixel, while size 0 gives a null pointer that
    // callers have to check for.
    const BFImageBufferPtr tiny = wheel().makeColorWheel(1, false);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(pixel(*tiny, 0, 0)[3], 255);
    EXPECT_FALSE(wheel().makeColorWheel(0, false));
    EXPECT_TRUE(wheel().makeColorWheelDirect(16, false));
}

} // namespace
