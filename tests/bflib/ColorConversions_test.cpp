/*
 * Pins down colour conversions between RGB, HSV, HSL, XYZ, Luv, Lab, LCh and CMYK, then a few
 * helpers that work on whole pixels. The conversions are compared with known values or run there
 * and back to the starting colour. Hue is a fraction of a turn in HSV and HSL but in radians in
 * LCh. Several tests run the double and float overloads on the same colours, with wider tolerances
 * for float.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ColorConversions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A tolerance of 0 demands equal values, which the tests use for clamped, untouched or in-place
// results. NaN fails at any tolerance, since no comparison with it holds.
void ExpectTriple(double const* actual, double a, double b, double c, double tol)
{
    EXPECT_NEAR(actual[0], a, tol);
    EXPECT_NEAR(actual[1], b, tol);
    EXPECT_NEAR(actual[2], c, tol);
}

// ---- HSV

struct HSVCase {
    double rgb[3];
    double hsv[3];
};

TEST(ColorConversionsTest, RGBToHSVKnownValues)
{
    // Magenta checks that hue stays non-negative: red's formula gives (0 - 1) / 6 = -1/6, which a
    // full turn brings to 5/6. Grey and black have no hue and must give 0 instead of dividing by a
    // zero range.
    HSVCase const cases[] = {
        {{0.4, 0.4, 0.4}, {0.0, 0.0, 0.4}},
        {{1, 0, 0}, {0.0, 1.0, 1.0}},
        {{0, 1, 0}, {1.0 / 3.0, 1.0, 1.0}},
        {{0, 0, 1}, {2.0 / 3.0, 1.0, 1.0}},
        // R and G share the maximum: the red formula is used.
        {{1, 1, 0}, {1.0 / 6.0, 1.0, 1.0}},
        // G and B share it: the green formula.
        {{0, 1, 1}, {0.5, 1.0, 1.0}},
        {{1, 0, 1}, {5.0 / 6.0, 1.0, 1.0}},
        {{0, 0, 0}, {0.0, 0.0, 0.0}},
    };
    for (auto const& c : cases) {
        double hsv[3];
        RGBToHSV(c.rgb, hsv);
        ExpectTriple(hsv, c.hsv[0], c.hsv[1], c.hsv[2], 1e-12);
        float rgbf[3] = {float(c.rgb[0]), float(c.rgb[1]), float(c.rgb[2])};
        float hsvf[3];
        RGBToHSV(rgbf, hsvf);
        EXPECT_NEAR(hsvf[0], c.hsv[0], 1e-6);
        EXPECT_NEAR(hsvf[1], c.hsv[1], 1e-6);
        EXPECT_NEAR(hsvf[2], c.hsv[2], 1e-6);
    }
}

TEST(ColorConversionsTest, RGBToHSVTripleClampsPointerFormDoesNot)
{
    // The array form cuts 1.5 to 1 first, so the value is exactly 1. The pointer form keeps what
    // it is given: the value is 1.5, and the saturation (1.5 - 0) / 1.5 is still 1.
    double rgb[3] = {1.5, 0, 0};
    double hsv[3];
    RGBToHSV(rgb, hsv);
    ExpectTriple(hsv, 0, 1, 1, 0);

    double h, s, v;
    RGBToHSV(&rgb[0], &rgb[1], &rgb[2], &h, &s, &v);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(s, 1.0);
}

TEST(ColorConversionsTest, HSVRoundTrip)
{
    // The first three have blue, red and green as the largest component; in the last three a
    // different pair ties for it each time.
    double const colours[][3] = {{0.2, 0.5, 0.9}, {0.9, 0.1, 0.3}, {0.3, 0.8, 0.2}, {0.7, 0.7, 0.1}, {0.05, 0.4, 0.4}, {0.6, 0.2, 0.6}};
    for (auto const& c : colours) {
        double hsv[3], back[3];
        RGBToHSV(c, hsv);
        HSVToRGB(hsv, back);
        ExpectTriple(back, c[0], c[1], c[2], 1e-12);

        float cf[3] = {float(c[0]), float(c[1]), float(c[2])};
        float hsvf[3], backf[3];
        RGBToHSV(cf, hsvf);
        HSVToRGB(hsvf, backf);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(backf[i], cf[i], 1e-6);
    }
}

TEST(ColorConversionsTest, HSVToRGBWrapsHue)
{
    // At value 0.5 and saturation 0.8 the largest component is 0.5 and the smallest is 0.5 * (1 -
    // 0.8) = 0.1.
    double const reference[3] = {0.0, 0.8, 0.5};
    double expected[3];
    HSVToRGB(reference, expected);
    ExpectTriple(expected, 0.5, 0.1, 0.1, 1e-12);

    for (double hue : {1.0, 2.0, -1.0, -3.0}) {
        double hsv[3] = {hue, 0.8, 0.5};
        double rgb[3] = {-1, -1, -1};
        HSVToRGB(hsv, rgb);
        ExpectTriple(rgb, expected[0], expected[1], expected[2], 1e-12);
    }

    double half[3] = {0.5, 0.8, 0.5}, halfRgb[3];
    HSVToRGB(half, halfRgb);
    double negative[3] = {-0.5, 0.8, 0.5}, negativeRgb[3];
    HSVToRGB(negative, negativeRgb);
    ExpectTriple(negativeRgb, halfRgb[0], halfRgb[1], halfRgb[2], 1e-12);

    // 1.25 wraps to 0.25, which is 1.5 sixths of a turn: halfway from yellow to green, so red has
    // dropped to 0.5.
    float hf[3] = {1.25f, 1.0f, 1.0f}, rf[3];
    HSVToRGB(hf, rf);
    EXPECT_NEAR(rf[0], 0.5f, 1e-6);
    EXPECT_NEAR(rf[1], 1.0f, 1e-6);
    EXPECT_NEAR(rf[2], 0.0f, 1e-6);
}

TEST(ColorConversionsTest, HSVToRGBIgnoresNonFiniteHue)
{
    // A NaN hue belongs to no sector, and the call leaves the output as it was. A caller that may
    // pass such a hue has to fill the output beforehand.
    double hsv[3] = {std::nan(""), 0.5, 0.5};
    double rgb[3] = {7, 8, 9};
    HSVToRGB(hsv, rgb);
    ExpectTriple(rgb, 7, 8, 9, 0);
}

TEST(ColorConversionsTest, PointerFormsAcceptAliasedOutputs)
{
    double a = 0.2, b = 0.5, c = 0.9;
    double hsv[3], expected[3];
    // The inputs are copied before the aliased call below overwrites them. Exact equality shows
    // that no output is written while its old value is still needed.
    double rgb[3] = {a, b, c};
    RGBToHSV(rgb, hsv);
    RGBToHSV(&a, &b, &c, &a, &b, &c);
    ExpectTriple(hsv, a, b, c, 0);

    HSVToRGB(hsv, expected);
    HSVToRGB(&a, &b, &c, &a, &b, &c);
    ExpectTriple(expected, a, b, c, 0);

    float x = 0.3f, y = 0.6f, z = 0.1f;
    float in[3] = {x, y, z}, xyz[3];
    RGBToXYZ(in, xyz);
    RGBToXYZ(&x, &y, &z, &x, &y, &z);
    EXPECT_EQ(x, xyz[0]);
    EXPECT_EQ(y, xyz[1]);
    EXPECT_EQ(z, xyz[2]);
    float rgbOut[3];
    XYZToRGB(xyz, rgbOut);
    XYZToRGB(&x, &y, &z, &x, &y, &z);
    EXPECT_EQ(x, rgbOut[0]);
    EXPECT_EQ(y, rgbOut[1]);
    EXPECT_EQ(z, rgbOut[2]);
}

TEST(ColorConversionsTest, TripleFormsAcceptTheInputAsOutput)
{
    double v[3] = {0.2, 0.5, 0.9};
    double expected[3];
    RGBToHSL(v, expected);
    RGBToHSL(v, v);
    ExpectTriple(v, expected[0], expected[1], expected[2], 0);

    double lab[3] = {0.3, 0.6, 0.2};
    SRGBToLab(lab, expected);
    SRGBToLab(lab, lab);
    ExpectTriple(lab, expected[0], expected[1], expected[2], 0);
}

// ---- HSL

TEST(ColorConversionsTest, HSLKnownValues)
{
    // White has equal components and full lightness, where the usual saturation formula is 0 / 0;
    // hue and saturation have to come out as 0.
    double white[3] = {1, 1, 1}, hsl[3];
    RGBToHSL(white, hsl);
    ExpectTriple(hsl, 0, 0, 1, 0);

    double red[3] = {1, 0, 0};
    RGBToHSL(red, hsl);
    ExpectTriple(hsl, 0, 1, 0.5, 1e-12);

    for (double h : {0.0, 0.3, 0.99}) {
        double grey[3] = {h, 0.0, 0.35}, rgb[3];
        HSLToRGB(grey, rgb);
        ExpectTriple(rgb, 0.35, 0.35, 0.35, 0);
    }
}

TEST(ColorConversionsTest, HSLRoundTrip)
{
    double const colours[][3] = {{0.2, 0.5, 0.9}, {0.9, 0.1, 0.3}, {0.3, 0.8, 0.2}, {0.7, 0.7, 0.1}, {0.95, 0.9, 0.85}};
    for (auto const& c : colours) {
        double hsl[3], back[3];
        RGBToHSL(c, hsl);
        HSLToRGB(hsl, back);
        ExpectTriple(back, c[0], c[1], c[2], 1e-12);

        float cf[3] = {float(c[0]), float(c[1]), float(c[2])};
        float hslf[3], backf[3];
        RGBToHSL(cf, hslf);
        HSLToRGB(hslf, backf);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(backf[i], cf[i], 1e-6);
    }
}

TEST(ColorConversionsTest, HueToRGBSegments)
{
    // p = 0.2, q = 0.8
    EXPECT_NEAR(HueToRGB(0.2, 0.8, 0.1), 0.2 + 0.6 * 0.6, 1e-12);
    // Between 1/6 and 1/2 the curve is flat at q, and beyond 2/3 it is flat at p, so those points
    // are compared exactly.
    EXPECT_EQ(HueToRGB(0.2, 0.8, 0.3), 0.8);
    EXPECT_NEAR(HueToRGB(0.2, 0.8, 0.6), 0.2 + 0.6 * (2.0 / 3.0 - 0.6) * 6, 1e-12);
    EXPECT_EQ(HueToRGB(0.2, 0.8, 0.9), 0.2);
    // Wrapped once on each side.
    EXPECT_NEAR(HueToRGB(0.2, 0.8, -0.9), HueToRGB(0.2, 0.8, 0.1), 1e-12);
    EXPECT_NEAR(HueToRGB(0.2, 0.8, 1.3), HueToRGB(0.2, 0.8, 0.3), 1e-12);
    EXPECT_NEAR(HueToRGB(0.2f, 0.8f, 0.1f), 0.56f, 1e-6);
}

// ---- XYZ and Luv

TEST(ColorConversionsTest, RGBToXYZOfWhiteIsD65Clamped)
{
    double white[3] = {1, 1, 1}, xyz[3];
    RGBToXYZ(white, xyz);
    // Z of D65 white (1.088754) is clamped.
    ExpectTriple(xyz, 0.950456, 1.0, 1.0, 1e-9);
}

TEST(ColorConversionsTest, XYZRoundTrip)
{
    // Dim enough that no XYZ component exceeds 1. White would not come back, as the clamp discards
    // part of its Z.
    double const colours[][3] = {{0.5, 0.4, 0.3}, {0.2, 0.3, 0.4}, {0.1, 0.1, 0.1}};
    for (auto const& c : colours) {
        double xyz[3], back[3];
        RGBToXYZ(c, xyz);
        XYZToRGB(xyz, back);
        ExpectTriple(back, c[0], c[1], c[2], 1e-5);
    }
}

TEST(ColorConversionsTest, LuvOfBlackIsZero)
{
    // Black makes X + 15Y + 3Z, the divisor of the chromaticities, zero. On the way back L = 0 is
    // a divisor too, so both directions need a special case.
    double black[3] = {0, 0, 0}, luv[3];
    XYZToLuv(black, luv);
    ExpectTriple(luv, 0, 0, 0, 0);
    RGBToLuv(black, luv);
    ExpectTriple(luv, 0, 0, 0, 0);

    double xyz[3] = {1, 1, 1};
    LuvToXYZ(luv, xyz);
    ExpectTriple(xyz, 0, 0, 0, 0);
    double rgb[3] = {1, 1, 1};
    LuvToRGB(luv, rgb);
    ExpectTriple(rgb, 0, 0, 0, 0);
}

TEST(ColorConversionsTest, LuvOfWhite)
{
    // White is not neutral here because the reference is (1, 1, 1) rather than D65. u' is 3.801824
    // / 18.950456 = 0.200619 against 4 / 19 = 0.210526, and 13 * 100 * (0.200619 - 0.210526) gives
    // about -12.879.
    double white[3] = {1, 1, 1}, luv[3];
    RGBToLuv(white, luv);
    ExpectTriple(luv, 100.0, -12.879341, 1.609918, 1e-5);
}

TEST(ColorConversionsTest, LuvRoundTrip)
{
    // The third colour has Y near 0.0046, below the CIE cut at 0.008856, so it takes the linear
    // part of the lightness curve.
    double const colours[][3] = {{0.5, 0.4, 0.3}, {0.2, 0.3, 0.4}, {0.004, 0.005, 0.003}, {0.6, 0.6, 0.6}};
    for (auto const& c : colours) {
        double luv[3], back[3];
        RGBToLuv(c, luv);
        LuvToRGB(luv, back);
        ExpectTriple(back, c[0], c[1], c[2], 1e-5);
    }
}

// ---- sRGB, Lab

TEST(ColorConversionsTest, SRGBDecodesOnTheLinearSegment)
{
    // With the identity matrix each output depends on one input alone, which leaves just the
    // transfer curve to check.
    double const identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double rgb[3] = {0.04, 0.5, 1.0}, xyz[3];
    SRGBToXYZ(rgb, xyz, identity);
    EXPECT_DOUBLE_EQ(xyz[0], 0.04 / 12.92);
    EXPECT_NEAR(xyz[1], std::pow(0.555 / 1.055, 2.4), 1e-15);
    EXPECT_DOUBLE_EQ(xyz[2], 1.0);

    double back[3];
    XYZToSRGB(xyz, back, identity);
    ExpectTriple(back, 0.04, 0.5, 1.0, 1e-12);

    // Encoding clamps.
    double out[3], wide[3] = {-0.1, 2.0, 0.001};
    // 0.001 stays on the linear segment: 0.001 * 12.92 = 0.01292.
    XYZToSRGB(wide, out, identity);
    ExpectTriple(out, 0.0, 1.0, 0.01292, 1e-12);
}

struct LabCase {
    double rgb[3];
    double lab[3];
};

TEST(ColorConversionsTest, SRGBToLabKnownValues)
{
    // The white is (1, 1, 1), so the D50 white point shows as a tint.
    LabCase const cases[] = {
        {{1, 1, 1}, {100.0, -6.035904, 12.406340}},
        {{0, 0, 0}, {0.0, 0.0, 0.0}},
        {{1, 0, 0}, {54.291734, 76.179367, 73.067738}},
        {{0, 1, 0}, {87.818128, -83.732177, 87.069767}},
        {{0, 0, 1}, {29.567573, 65.103117, -100.206547}},
    };
    for (auto const& c : cases) {
        double lab[3];
        SRGBToLab(c.rgb, lab);
        ExpectTriple(lab, c.lab[0], c.lab[1], c.lab[2], 1e-5);

        float rgbf[3] = {float(c.rgb[0]), float(c.rgb[1]), float(c.rgb[2])};
        float labf[3];
        SRGBToLab(rgbf, labf);
        EXPECT_NEAR(labf[0], c.lab[0], 2e-3);
        EXPECT_NEAR(labf[1], c.lab[1], 2e-3);
        EXPECT_NEAR(labf[2], c.lab[2], 2e-3);
    }
}

TEST(ColorConversionsTest, LabRoundTrip)
{
    double const colours[][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0.4, 0.3}, {0.02, 0.03, 0.01}};
    for (auto const& c : colours) {
        double lab[3], back[3];
        SRGBToLab(c, lab);
        LabToSRGB(lab, back);
        ExpectTriple(back, c[0], c[1], c[2], 1e-5);

        float cf[3] = {float(c[0]), float(c[1]), float(c[2])};
        float labf[3], backf[3];
        SRGBToLab(cf, labf);
        LabToSRGB(labf, backf);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(backf[i], cf[i], 1e-4);
    }
}

TEST(ColorConversionsTest, XYZToLabRelativeToWhite)
{
    double const d50[3] = {0.96422, 1.0, 0.82521};
    double lab[3];
    // A colour equal to the white has ratios of 1, so L = 116 - 16 = 100, and a and b cancel to 0.
    XYZToLab(d50, lab, d50);
    ExpectTriple(lab, 100, 0, 0, 1e-9);

    double const xyz[3] = {0.3, 0.25, 0.2};
    XYZToLab(xyz, lab, d50);
    double back[3];
    LabToXYZ(lab, back, d50);
    ExpectTriple(back, 0.3, 0.25, 0.2, 1e-9);

    // Dark values use the linear segment.
    double const dark[3] = {0.002, 0.001, 0.003};
    // A null white is accepted. The expected L shows that its Y is 1, since 903.3 * 0.001 / 1 =
    // 0.9033.
    XYZToLab(dark, lab, nullptr);
    EXPECT_NEAR(lab[0], 903.3 * 0.001, 1e-9);
    LabToXYZ(lab, back, nullptr);
    ExpectTriple(back, 0.002, 0.001, 0.003, 1e-9);
}

// ---- LCh

TEST(ColorConversionsTest, LabToLChAndBack)
{
    double const lab[3] = {50, 0, -10};
    double lch[3];
    LabToLCh(lab, lch);
    EXPECT_EQ(lch[0], 50);
    EXPECT_NEAR(lch[1], 10, 1e-12);
    // atan2 gives -pi/2 for b = -10; hue is kept from 0 up to 2 pi, so a full turn is added.
    EXPECT_NEAR(lch[2], 1.5 * kPi, 1e-8);
    double back[3];
    LChToLab(lch, back);
    ExpectTriple(back, 50, 0, -10, 1e-6);

    double const quadrants[][3] = {{40, 3, 4}, {40, -3, 4}, {40, -3, -4}, {40, 3, -4}, {70, 20, 0}, {70, -20, 0}};
    for (auto const& q : quadrants) {
        LabToLCh(q, lch);
        EXPECT_GE(lch[2], 0.0);
        EXPECT_LT(lch[2], 2 * kPi);
        LChToLab(lch, back);
        ExpectTriple(back, q[0], q[1], q[2], 1e-6);
    }
}

TEST(ColorConversionsTest, LChToLabNeverYieldsNaN)
{
    for (int i = 0; i <= 2000; ++i) {
        // i = 2000 reaches 2 pi itself, and quarter turns fall at multiples of 500, where a or b
        // nearly vanishes. The hypot check shows that the chroma survives at each angle.
        double const lch[3] = {50, 37.3, i * (2 * kPi / 2000)};
        double lab[3];
        LChToLab(lch, lab);
        ASSERT_FALSE(std::isnan(lab[1])) << i;
        ASSERT_FALSE(std::isnan(lab[2])) << i;
        EXPECT_NEAR(std::hypot(lab[1], lab[2]), 37.3, 1e-9);
    }
}

// ---- CMYK

TEST(ColorConversionsTest, CMYKKnownValues)
{
    // Black leaves 1 - K = 0 as the divisor for the other inks, so they must be set to 0
    // separately.
    double black[3] = {0, 0, 0}, cmyk[4];
    RGBToCMYK(black, cmyk);
    EXPECT_EQ(cmyk[0], 0);
    EXPECT_EQ(cmyk[1], 0);
    EXPECT_EQ(cmyk[2], 0);
    EXPECT_EQ(cmyk[3], 1);

    double white[3] = {1, 1, 1};
    RGBToCMYK(white, cmyk);
    EXPECT_EQ(cmyk[0], 0);
    EXPECT_EQ(cmyk[3], 0);

    double const k1[4] = {0, 0, 0, 1}, k0[4] = {0, 0, 0, 0};
    double rgb[3];
    CMYKToRGB(k1, rgb);
    ExpectTriple(rgb, 0, 0, 0, 0);
    CMYKToRGB(k0, rgb);
    ExpectTriple(rgb, 1, 1, 1, 0);

    double const colours[][3] = {{0.2, 0.5, 0.9}, {1, 0, 0}, {0.3, 0.3, 0.3}};
    for (auto const& c : colours) {
        RGBToCMYK(c, cmyk);
        CMYKToRGB(cmyk, rgb);
        ExpectTriple(rgb, c[0], c[1], c[2], 1e-12);
    }
}

} // namespace

namespace {

// ---- Pixel helpers

Pixel<double> RGBPixel(double r, double g, double b)
{
    Pixel<double> p(PixelOrganization(ColorModelRGB, 3, false));
    p[0] = r;
    p[1] = g;
    p[2] = b;
    return p;
}

TEST(ColorConversionsTest, SetContrastingBlackOrWhite)
{
    // The deciding value flips the result between 127 and 128: 127 yields white (255) and 128
    // yields black (0).
    struct Case {
        double r, g, b, expected;
    } const cases[] = {
        {200, 0, 0, 0},     // first component decides
        {0, 200, 200, 0},   // smaller of the other two decides
        {0, 200, 100, 255},
        {127, 127, 127, 255},
        {128, 0, 0, 0},
    };
    for (auto const& c : cases) {
        Pixel<double> out = RGBPixel(-1, -1, -1);
        SetContrastingBlackOrWhite(RGBPixel(c.r, c.g, c.b), out);
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[1], c.expected);
        EXPECT_EQ(out[2], c.expected);
    }
}

TEST(ColorConversionsTest, PixelHelpersRespectAlphaFirst)
{
    PixelOrganization org(ColorModelRGB, 3, true);
    // Alpha moves to index 0, so the colours start at 1. This has to be set before the pixels are
    // built from org.
    org.alphaLast = 0;
    Pixel<double> in(org), out(org);
    in[0] = 77;
    in[1] = 10;
    in[2] = 20;
    in[3] = 30;
    out[0] = 99;
    InvertPixelColor(in, out);
    // The output keeps its own alpha: 99 stays and 77 is not copied. The colours become 255 minus
    // the input.
    EXPECT_EQ(out[0], 99);
    EXPECT_EQ(out[1], 245);
    EXPECT_EQ(out[2], 235);
    EXPECT_EQ(out[3], 225);

    // In place.
    InvertPixelColor(in, in);
    EXPECT_EQ(in[1], 245);
    EXPECT_EQ(in[3], 225);
}

TEST(ColorConversionsTest, SetAlphaOpaque)
{
    Pixel<unsigned short> rgba(PixelOrganization(ColorModelRGB, 3, true));
    rgba.Clear();
    SetAlphaOpaque(rgba);
    // Opaque is 32768 for 16-bit components, not 65535, while 8-bit components use 255.
    EXPECT_EQ(rgba[3], 32768);
    EXPECT_EQ(rgba[0], 0);

    PixelOrganization first(ColorModelRGB, 3, true);
    first.alphaLast = 0;
    Pixel<unsigned char> argb(first);
    argb.Clear();
    SetAlphaOpaque(argb);
    EXPECT_EQ(argb[0], 255);
    EXPECT_EQ(argb[3], 0);

    Pixel<unsigned char> rgb(PixelOrganization(ColorModelRGB, 3, false));
    rgb.Clear();
    // Without alpha, the slot after the third component is spare. The 5 shows whether the call
    // touches it.
    rgb.storage[3] = 5;
    SetAlphaOpaque(rgb);
    EXPECT_EQ(rgb.storage[3], 5);
}

} // namespace
