#include "MaskOverlay.h"

#include <gtest/gtest.h>

namespace {

// A 4 x 1 red render and a mask set on pixels 0 and 2; green overlay
// (hue 1/3) at opacity 0.5.
class MaskOverlayModes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        image = QImage(4, 1, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 0));
        mask = QImage(4, 1, QImage::Format_Grayscale8);
        for (int x = 0; x < 4; ++x)
            mask.setPixel(x, 0, x % 2 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        settings.hue = 1.0f / 3.0f;
        settings.colorOpacity = 0.5f;
    }
    QImage composite(int mode, const QImage& m, QPoint offset = QPoint())
    {
        settings.mode = mode;
        QImage out = image;
        EXPECT_TRUE(MaskOverlay::composite(out, m, offset, settings));
        return out;
    }
    static void expectNear(QRgb actual, int r, int g, int b, int a = 255)
    {
        EXPECT_NEAR(qRed(actual), r, 1);
        EXPECT_NEAR(qGreen(actual), g, 1);
        EXPECT_NEAR(qBlue(actual), b, 1);
        EXPECT_NEAR(qAlpha(actual), a, 1);
    }
    QImage image;
    QImage mask;
    DisplayParams::ColorRangeOverlay settings;
};

// Modes 0, 2, 3: half green over red where masked: (127.5, 127.5, 0).
TEST_F(MaskOverlayModes, TintModesColourOnlyTheMaskedPixels)
{
    for (int mode : {0, 2, 3}) {
        const QImage out = composite(mode, mask);
        expectNear(out.pixel(0, 0), 128, 128, 0);
        expectNear(out.pixel(1, 0), 255, 0, 0);
    }
}

TEST_F(MaskOverlayModes, ModeOneShowsTheMaskAloneWhereItLies)
{
    QImage small(2, 1, QImage::Format_Grayscale8);
    small.setPixel(0, 0, qRgb(255, 255, 255));
    small.setPixel(1, 0, qRgb(0, 0, 0));
    const QImage out = composite(1, small, QPoint(1, 0));
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);  // outside the mask: transparent
    expectNear(out.pixel(1, 0), 255, 255, 255);
    expectNear(out.pixel(2, 0), 0, 0, 0);
    EXPECT_EQ(qAlpha(out.pixel(3, 0)), 0);
}

// Mode 4 at 0.5: masked pixels show the image; the others the light grey
// (192) checker cell under the half-faded image: (223.5, 96, 96).
TEST_F(MaskOverlayModes, ModeFourShowsTheMaskedAreaOverTheFadedRest)
{
    const QImage out = composite(4, mask);
    expectNear(out.pixel(0, 0), 255, 0, 0);
    expectNear(out.pixel(1, 0), 224, 96, 96);
}

TEST_F(MaskOverlayModes, AnUnknownModeLeavesTheImageAsItWas)
{
    settings.mode = 7;
    QImage out = image;
    EXPECT_FALSE(MaskOverlay::composite(out, mask, QPoint(), settings));
    EXPECT_EQ(out, image);
}

// A colour mask is read by its grey, not by its bytes.
TEST_F(MaskOverlayModes, AColourMaskIsBroughtToGreyFirst)
{
    const QImage colourMask = mask.convertToFormat(QImage::Format_RGB32);
    const QImage fromGrey = composite(0, mask);
    const QImage fromColour = composite(0, colourMask);
    EXPECT_EQ(fromColour, fromGrey);
}

}  // namespace
