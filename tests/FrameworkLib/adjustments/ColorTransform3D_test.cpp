/*
 * Checks a colour transform driven by lists of edits, using float ProPhoto images a single row
 * high. The helpers build images, write and read pixels, and make two stock edits: one lifts
 * lightness, the other halves it within a band of hues. The image tests follow the same order: set
 * the edits, set the images, apply, then look at the output samples. Expected colours are worked
 * out in LCh and converted back to RGB, so they go through the same conversion as the image. Other
 * tests pin down what must stay untouched when there is nothing to do or the layouts do not match.
 */
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "ColorTransform3D.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>

#include <cmath>

namespace {

constexpr float kTwoPi = HuePoints::kTwoPi;

// The defaults give two RGB pixels with 4-byte samples. px() reads samples as float, so a buffer
// made with 2 bytes must not be passed to it or to setPixel().
BFImageBuffer image(int channels = 3, int bytes = 4, int width = 2)
{
    PixelOrganization org(ColorModelRGB, channels, false);
    org.SetColorSpace(ColorManager::kProPhotoRGB);
    return BFImageBuffer(org, IntRect(0, 0, width, 1), bytes);
}

BFImageBuffer rgba(int alphaLast, int alphaMode = 1)
{
    PixelOrganization org(ColorModelRGB, 3, true);
    org.SetColorSpace(ColorManager::kProPhotoRGB);
    org.alphaLast = alphaLast;
    org.alphaMode = alphaMode;
    return BFImageBuffer(org, IntRect(0, 0, 2, 1), 4);
}

// The buffer is const but its samples are writable through the returned pointer, which setPixel()
// relies on. Only row 0 is reachable.
float* px(const BFImageBuffer& b, int x)
{
    return static_cast<float*>(b(Vector2<int>(x, 0), 0));
}

void setPixel(const BFImageBuffer& b, int x, float r, float g, float bl)
{
    px(b, x)[0] = r;
    px(b, x)[1] = g;
    px(b, x)[2] = bl;
}

// LCh of an encoded ProPhoto pixel, and back.
void lch(const float* rgb, float* out)
{
    ColorSpaceConversion::instance().ProPhotoToLCHRun(rgb, out, 1, 3, 3);
}

void rgbOf(const float* l, float* out)
{
    ColorSpaceConversion::instance().LCHToProPhotoRun(l, out, 1, 3, 3);
}

// P appears only as the return type, so it cannot be deduced and callers must name it.
template <typename P>
P points(float p0, float p1, float p2, float p3)
{
    P p;
    p.setPoints(p0, p1, p2, p3);
    return p;
}

// Lightness L -> 0.2 + 0.8 L for every colour.
ColorEdit brighten(int mode)
{
    ColorEdit edit;
    // The rising ramp ends at chroma 0, so a neutral grey already has full weight. Source and
    // target are equal, which leaves chroma as it is.
    edit.from.sat = points<SatPoints>(-0.07f, 0.0f, 0.77f, 0.77f);
    edit.to.sat = edit.from.sat;
    // The inner points 0.2 and 1.0 are where lightness 0 and 1 land, so 0.5 becomes 0.6.
    edit.to.lum = points<LumPoints>(-0.1f, 0.2f, 1.0f, 1.1f);
    edit.compositingMode = mode;
    return edit;
}

// Lightness halved for hues of 2.3 .. 3.3 radians, full weight from 2.5 to 3.1.
ColorEdit halveGreenish(int mode)
{
    ColorEdit edit;
    // The ramps are 0.2 wide: a hue of 2.4 is halfway up the first one and gets half the effect.
    edit.from.hue = points<HuePoints>(2.3f, 2.5f, 3.1f, 3.3f);
    edit.to.hue = edit.from.hue;
    edit.from.sat = points<SatPoints>(-0.07f, 0.0f, 0.77f, 0.77f);
    edit.to.sat = edit.from.sat;
    edit.to.lum = points<LumPoints>(0.0f, 0.0f, 0.5f, 0.5f);
    edit.compositingMode = mode;
    return edit;
}

TEST(ColorTransform3D, NothingToDo)
{
    ColorTransform3D transform;
    ColorEditList empty;
    EXPECT_FALSE(transform.setColorEdits(empty));
    BFImageBuffer in = image(), out = image();
    // A known value in the output shows afterwards that apply() wrote nothing there.
    setPixel(out, 0, 0.25f, 0.5f, 0.75f);
    ASSERT_TRUE(transform.setImages(in, out, IntRect()));
    EXPECT_FALSE(transform.apply());
    EXPECT_EQ(px(out, 0)[1], 0.5f);

    // Whole-range trapezoids and no reversal: no effect.
    ColorEditList idle;
    idle.append(ColorEdit());
    // An edit without effect is still accepted, unlike the empty list above; only hasEffect() and
    // apply() report that it does nothing.
    ASSERT_TRUE(transform.setColorEdits(idle));
    EXPECT_FALSE(transform.hasEffect());
    EXPECT_FALSE(transform.apply());
}

TEST(ColorTransform3D, HueBlendsAlongTheShorterArc)
{
    // Hues 0 .. 0.3 go to 5.9 .. 6.2; chroma 0.1 lies halfway up the chroma
    // ramp, so the pixel moves half way.
    LCHpod from, to;
    from.hue = points<HuePoints>(0.0f, 0.0f, 0.3f, 0.5f);
    to.hue = points<HuePoints>(5.9f, 5.9f, 6.2f, 6.28f);
    // The ramp runs from 0 to 0.2, so chroma 0.1 has weight 0.5.
    from.sat = points<SatPoints>(0.0f, 0.2f, 0.77f, 0.77f);
    to.sat = from.sat;
    ColorTransform3D transform;
    ASSERT_TRUE(transform.setEdit(from, to, false, false, false));
    const float in[3] = {0.5f, 0.1f, 0.1f};
    float out[3];
    transform.transformRun(in, out, 1, 3, 3, true);
    EXPECT_NEAR(out[0], 0.5f, 1e-4f);
    EXPECT_NEAR(out[1], 0.1f, 1e-4f);
    // 0.1 halfway to 6.0 the short way round is 6.19, not 3.05.
    const float expected = 0.1f + 0.5f * (6.0f - kTwoPi - 0.1f) + kTwoPi;
    // Hue 0.1 has the full target 6.0, which is -0.283 the short way. Halfway is -0.092, and
    // adding a full turn brings it back into range as 6.19.
    EXPECT_NEAR(out[2], expected, 1e-3f);

    // Outside the source region (weight 0) nothing moves unless forced.
    const float away[3] = {0.5f, 0.1f, 3.0f};
    // 9 is a marker: without forcing, the output is not written at all, while forcing copies the
    // unmoved colour into it.
    float kept[3] = {9.0f, 9.0f, 9.0f};
    transform.transformRun(away, kept, 1, 3, 3, false);
    EXPECT_EQ(kept[0], 9.0f);
    transform.transformRun(away, kept, 1, 3, 3, true);
    EXPECT_NEAR(kept[2], 3.0f, 1e-6f);
}

TEST(ColorTransform3D, OneEditOverAnImage)
{
    BFImageBuffer in = image(), out = image();
    setPixel(in, 0, 0.2f, 0.6f, 0.3f); // greenish
    setPixel(in, 1, 0.7f, 0.2f, 0.6f); // magenta
    float green[3], magenta[3];
    lch(px(in, 0), green);
    lch(px(in, 1), magenta);
    // These checks guard the test itself: the green must lie on the plateau and the magenta
    // outside both ramps, or the expected values below would not hold.
    ASSERT_GT(green[2], 2.5f);
    ASSERT_LT(green[2], 3.1f);
    ASSERT_TRUE(magenta[2] < 2.3f || magenta[2] > 3.3f);

    ColorEditList edits;
    edits.append(halveGreenish(0));
    ColorTransform3D transform;
    ASSERT_TRUE(transform.setColorEdits(edits));
    // The empty rectangle does not limit the work, as both pixels are expected in the output.
    ASSERT_TRUE(transform.setImages(in, out, IntRect()));
    ASSERT_TRUE(transform.apply());

    const float halved[3] = {green[0] * 0.5f, green[1], green[2]};
    float expected[3];
    rgbOf(halved, expected);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(px(out, 0)[c], expected[c], 2e-3f) << c;
    // Weight 0: the pixel's own colour after the round trip through LCh.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(px(out, 1)[c], px(in, 1)[c], 2e-3f) << c;
}

TEST(ColorTransform3D, CompositingModesOfAList)
{
    BFImageBuffer in = image(), out = image();
    setPixel(in, 0, 0.2f, 0.6f, 0.3f);
    setPixel(in, 1, 0.7f, 0.2f, 0.6f);
    float green[3], magenta[3];
    lch(px(in, 0), green);
    lch(px(in, 1), magenta);

    // Modes 1, 0, 1: the second edit reads the input's colours, the third
    // the result of the first two.
    ColorEditList edits;
    edits.append(brighten(1));
    // For the green pixel this replaces the first edit's result, because it starts again from the
    // input. The magenta has weight 0 here and keeps the first result. With an input lightness of
    // 0.5, green ends at 0.2 + 0.8 * 0.25 = 0.4 and magenta at 0.2 + 0.8 * 0.6 = 0.68.
    edits.append(halveGreenish(0));
    edits.append(brighten(1));
    ColorTransform3D transform;
    ASSERT_TRUE(transform.setColorEdits(edits));
    ASSERT_TRUE(transform.setImages(in, out, IntRect()));
    ASSERT_TRUE(transform.apply());

    const float greenL = 0.2f + 0.8f * (0.5f * green[0]);
    const float magentaL = 0.2f + 0.8f * (0.2f + 0.8f * magenta[0]);
    const float greenLch[3] = {greenL, green[1], green[2]};
    const float magentaLch[3] = {magentaL, magenta[1], magenta[2]};
    float expectGreen[3], expectMagenta[3];
    rgbOf(greenLch, expectGreen);
    rgbOf(magentaLch, expectMagenta);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(px(out, 0)[c], expectGreen[c], 3e-3f) << c;
        EXPECT_NEAR(px(out, 1)[c], expectMagenta[c], 3e-3f) << c;
    }
}

TEST(ColorTransform3D, RefusedLayouts)
{
    ColorEditList edits;
    edits.append(brighten(0));
    // In order: 2-byte samples, differing channel counts, alpha position differing in either
    // direction, and differing alpha modes.
    const struct
    {
        BFImageBuffer in, out;
    } cases[] = {{image(3, 2), image(3, 2)}, {image(3, 4), image(4, 4)}, {rgba(0), rgba(1)}, {rgba(1), rgba(0)},
                 {rgba(1, 1), rgba(1, 2)}};
    for (const auto& k : cases) {
        BFImageBuffer in = k.in, out = k.out;
        // Clearing the whole buffer, row padding included, gives the byte comparison below a
        // defined starting point.
        std::memset(out.data, 0, size_t(out.rowStride) * size_t(out.area.Height()));
        const std::vector<char> before(static_cast<const char*>(out.data),
                                       static_cast<const char*>(out.data) + out.rowStride * out.area.Height());
        ColorTransform3D transform;
        ASSERT_TRUE(transform.setColorEdits(edits));
        // setImages() accepts these pairs; the refusal comes from apply(), which must leave the
        // output bytes as they were.
        ASSERT_TRUE(transform.setImages(in, out, IntRect()));
        EXPECT_FALSE(transform.apply());
        EXPECT_EQ(std::vector<char>(static_cast<const char*>(out.data),
                                    static_cast<const char*>(out.data) + out.rowStride * out.area.Height()),
                  before);
    }
    // A source smaller than the output: only the common pixels are written.
    BFImageBuffer small = image(3, 4, 1);
    setPixel(small, 0, 0.5f, 0.5f, 0.5f);
    BFImageBuffer wide = image(3, 4, 3);
    setPixel(wide, 2, 7.0f, 7.0f, 7.0f);
    ColorTransform3D transform;
    ASSERT_TRUE(transform.setColorEdits(edits));
    // The members are set directly so that the processing area stays three pixels wide although
    // the source has one.
    transform.inImg = std::make_shared<BFImageBuffer>(small);
    transform.outImg = std::make_shared<BFImageBuffer>(wide);
    transform.processingArea = wide.area;
    ASSERT_TRUE(transform.apply());
    // The result is read through wide although the transform holds a copy of it, so the copy must
    // share its samples. Pixel 2 has no source and keeps its marker, while pixel 0 is lightened.
    EXPECT_EQ(px(wide, 2)[0], 7.0f);
    EXPECT_GT(px(wide, 0)[0], 0.5f);
}

} // namespace
