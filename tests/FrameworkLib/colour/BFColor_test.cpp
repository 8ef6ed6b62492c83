/*
 * Covers a colour's text form, its limits, its contrasting colour, writing it to pixels and
 * converting it between models. Conversions go through a static hook shared by all colours, so the
 * test that clears it puts it back.
 */
#include "BFColor.h"

#include <gtest/gtest.h>

namespace {

TEST(BFColor, TextForm)
{
    const BFColor grey;
    EXPECT_EQ(grey.toString(), QStringLiteral("RGB: 192 192 192 "));
    BFColor other(BFColor::CMYK, 1, 2, 3, 4);
    other.fromString(grey.toString());
    EXPECT_EQ(other, grey);

    BFColor hsb;
    hsb.fromString(QStringLiteral("HSB: 359 255 255"));
    EXPECT_EQ(hsb, BFColor(BFColor::HSB, 359, 255, 255));
    EXPECT_EQ(hsb.toString(), QStringLiteral("HSB: 359 255 255 "));

    BFColor gray(BFColor::RGB, 1, 2, 3);
    // Gray reads one number and leaves the other components, so component 1 is still 2. Equality
    // looks only at the components the model uses, which is why 40, 9, 9 compares equal.
    gray.fromString(QStringLiteral("Gray: 40"));
    EXPECT_EQ(gray.model(), BFColor::Gray);
    EXPECT_EQ(gray.component(1), 2);
    EXPECT_EQ(gray, BFColor(BFColor::Gray, 40, 9, 9));
    EXPECT_EQ(gray.toString(), QStringLiteral("Gray: 40 "));

    // The model name is case-sensitive and needs a colon and a space after it. Text that doesn't
    // fit leaves the colour as it was.
    for (const char* text : {"rgb: 1 2 3", "RGB:1 2 3", "Colour 1 2 3", ""}) {
        BFColor unchanged(BFColor::RGB, 7, 8, 9);
        unchanged.fromString(QString::fromLatin1(text));
        EXPECT_EQ(unchanged, BFColor(BFColor::RGB, 7, 8, 9)) << text;
    }
    BFColor shortText;
    // Missing numbers become 0 and don't keep the default's 192.
    shortText.fromString(QStringLiteral("RGB: 5"));
    EXPECT_EQ(shortText, BFColor(BFColor::RGB, 5, 0, 0));

    EXPECT_EQ(BFColor(BFColor::RGB, 1, 2, 3, 4), BFColor(BFColor::RGB, 1, 2, 3, 5));
    EXPECT_NE(BFColor(BFColor::CMYK, 1, 2, 3, 4), BFColor(BFColor::CMYK, 1, 2, 3, 5));
}

TEST(BFColor, ConstrainAndSetters)
{
    // Hue is limited to 0 to 359 and the other two to 0 to 255; the fourth component, unused by
    // HSB, is set to 0.
    BFColor hsb(BFColor::HSB, 400, -5, 300, 9);
    hsb.constrain();
    EXPECT_EQ(hsb, BFColor(BFColor::HSB, 359, 0, 255));
    EXPECT_EQ(hsb.component(3), 0);
    BFColor unknown(7, 1, 2, 3);
    unknown.constrain();
    EXPECT_EQ(unknown, BFColor());

    BFColor c;
    // 0.5 * 255 = 127.5 is cut to 127 here, while componentFromPercent below rounds the same value
    // up to 128.
    c.setRGB(-0.5f, 0.5f, 2.0f);
    EXPECT_EQ(c, BFColor(BFColor::RGB, 0, 127, 255));

    // Ink runs the other way: no ink is 255 and full ink is 0. The -1 is limited to 0 percent
    // first.
    EXPECT_EQ(BFColor::componentFromInkPercent(-1), 255);
    EXPECT_EQ(BFColor::componentFromPercent(50), 128);
    EXPECT_EQ(BFColor::inkPercent(0), 100.0);
}

TEST(BFColor, Contrasting)
{
    // Grey 120 moves up by 100 and 150 down by 100, while white becomes black. The last row moves
    // all channels in one direction: 10 - 100 = -90, which is 166 modulo 256.
    const struct
    {
        int in[3];
        int out[3];
    } cases[] = {{{255, 255, 255}, {0, 0, 0}},
                 {{120, 120, 120}, {220, 220, 220}},
                 {{150, 150, 150}, {50, 50, 50}},
                 {{150, 150, 10}, {50, 50, 166}}};
    for (const auto& k : cases) {
        BFColor c(BFColor::RGB, k.in[0], k.in[1], k.in[2]);
        c.makeContrasting();
        EXPECT_EQ(c, BFColor(BFColor::RGB, k.out[0], k.out[1], k.out[2])) << k.in[0] << "," << k.in[2];
    }
}

TEST(BFColor, Pixels)
{
    const BFColor orange(BFColor::RGB, 255, 128, 0);
    Pixel<unsigned short> shorts(PixelOrganization(ColorModelRGB, 3, false));
    orange.toPixel(shorts);
    // Full scale is 32768 and not 65535, so 128 becomes 128 * 32768 / 255 = 16448.
    EXPECT_EQ(shorts[0], 32768);
    EXPECT_EQ(shorts[1], 16448);
    EXPECT_EQ(shorts[2], 0);
    Pixel<float> floats(PixelOrganization(ColorModelRGB, 3, false));
    orange.toPixel(floats);
    EXPECT_FLOAT_EQ(floats[1], 128.0f / 255.0f);

    PixelOrganization alphaFirst(ColorModelRGB, 3, true);
    // With alpha in front, the colours start at index 1, and the alpha value of 77 must survive.
    alphaFirst.alphaLast = 0;
    Pixel<unsigned char> bytes(alphaFirst);
    bytes[0] = 77;
    orange.toPixel(bytes);
    EXPECT_EQ(bytes[0], 77);
    EXPECT_EQ(bytes[1], 255);
    EXPECT_EQ(bytes[2], 128);
    EXPECT_EQ(bytes[3], 0);
}

TEST(BFColor, ConversionsBetweenModels)
{
    // HSB and CMYK colours read as RGB, never as leftover memory.
    unsigned char r = 1, g = 1, b = 1;
    BFColor(BFColor::HSB, 220, 191, 204).getRGB(r, g, b);
    EXPECT_NEAR(r, 51, 1);
    EXPECT_NEAR(g, 102, 1);
    EXPECT_EQ(b, 204);
    BFColor(BFColor::CMYK, 255, 255, 255, 0).getRGB(r, g, b);
    EXPECT_EQ(r, 0);
    BFColor(BFColor::Gray, 90, 0, 0).getRGB(r, g, b);
    EXPECT_EQ(g, 90);
    // Pairs without a conversion give black.
    BFColor(BFColor::Lab, 50, 60, 70).getRGB(r, g, b);
    EXPECT_EQ(r + g + b, 0);
    // Without any hook the colour's own model still reads.
    const BFColor::ConvertHook saved = BFColor::convertHook;
    BFColor::convertHook = nullptr;
    BFColor(BFColor::RGB, 3, 4, 5).getRGB(r, g, b);
    EXPECT_EQ(b, 5);
    // b still holds 5 from the call before, so the 0 shows that black was really written.
    BFColor(BFColor::HSB, 3, 4, 5).getRGB(r, g, b);
    EXPECT_EQ(b, 0);
    BFColor::convertHook = saved;
}

} // namespace
