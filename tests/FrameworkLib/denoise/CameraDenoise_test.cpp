/*
 * Checks the camera denoiser's conversions and its synthetic grain against values worked out
 * separately in the test. A small helper fills an interleaved three-channel image from a short
 * repeating list, the code under test changes that image in place, and another helper reads single
 * samples back. The conversions are guarded by the colour space tag the image carries, so the
 * tests set or check that tag around the calls. The grain tests rest on statistics and on repeated
 * runs giving equal samples, because single noise values have no simple expected number.
 */
#include "CameraDenoise.h"

#include "ColorManager.h"
#include "GaussianFilterSep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

// Values are used up channel first, then x, then y, and start again at the list's end: six values
// on a wide image give two alternating pixels. The list must not be empty, since its size is the
// divisor, and for two-byte images each value must lie in 0 to 65535 for the cast to be defined.
BFImageBufferPtr cameraImage(IntRect area, int bytes, std::vector<float> const& values)
{
    auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, bytes, false);
    b->organization.SetColorSpace(ColorManager::kCameraNative);
    b->maxValue = bytes == 2 ? 65535 : 65535;
    size_t i = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c, ++i) {
                float const v = values[i % values.size()];
                if (bytes == 2)
                    *TypedSample<uint16_t>(*b, x, y, c) = uint16_t(v);
                else
                    *TypedSample<float>(*b, x, y, c) = v;
            }
    return b;
}

float at(BFImageBuffer const& b, int x, int y, int c)
{
    return *TypedSample<float>(b, x, y, c);
}

// The encoding by its definition, in double precision.
double rlseOf(double camera)
{
    // The factor makes one doubling of the camera value worth 1000 codes. Camera 28493.48 gives a
    // logarithm of 0 and so code 18000, and 65535 gives 18000 + 3321.93 x log10(2.3) = 19201.63. A
    // camera value of 0 yields minus infinity, which the inner maximum turns into 0.
    return std::min(32767.0, std::max(0.0, 3321.92798 * std::log10(camera * 2.3 / 65535.0) + 18000.0));
}

} // namespace

TEST(CameraDenoise, FloorsAreLimitedByTheRedFloor)
{
    int floors[3];
    // A red floor of 12 has to bring all three results to 10, which raises the smaller 3 and 4.
    // With red at 8 in the next call, 15 and 20 stay although they are above 10.
    CameraDenoise::limitFloors(12.0f, 3.0f, 4.0f, floors);
    EXPECT_EQ(floors[0], 10);
    EXPECT_EQ(floors[1], 10);
    EXPECT_EQ(floors[2], 10);
    CameraDenoise::limitFloors(8.0f, 15.0f, 20.0f, floors);
    EXPECT_EQ(floors[0], 8);
    EXPECT_EQ(floors[1], 15);
    EXPECT_EQ(floors[2], 20);
    // Fractions are dropped, not rounded, so 7.9 becomes 7. Not-a-number and negative floors both
    // have to end at 0.
    CameraDenoise::limitFloors(7.9f, NAN, -3.0f, floors);
    EXPECT_EQ(floors[0], 7);
    EXPECT_EQ(floors[1], 0);
    EXPECT_EQ(floors[2], 0);
}

TEST(CameraDenoise, CameraToRlseAndBack)
{
    CameraDenoise d;
    const std::vector<float> values = {65535.0f, 28493.48f, 1000.0f, 5.0f, 0.0f, 300.0f};
    BFImageBufferPtr image = cameraImage(IntRect(0, 0, 2, 1), 4, values);
    ASSERT_TRUE(d.camera_to_rlse(*image, 0.0f, 0.0f, 8.0f));
    EXPECT_TRUE(d.inRlse);
    EXPECT_EQ(image->organization.colorSpace, ColorManager::kRLSE);
    EXPECT_EQ(image->maxValue, 32767);
    EXPECT_NEAR(at(*image, 0, 0, 0), 19201.63, 0.5);
    EXPECT_NEAR(at(*image, 0, 0, 1), 18000.0, 0.5);
    EXPECT_NEAR(at(*image, 0, 0, 2), rlseOf(1000.0), 0.5);
    EXPECT_NEAR(at(*image, 1, 0, 0), rlseOf(5.0), 0.5);
    EXPECT_NEAR(at(*image, 1, 0, 1), 0.0, 0.5);           // log of 0 clamps to 0
    EXPECT_NEAR(at(*image, 1, 0, 2), rlseOf(300.0), 0.5); // above its floor of 8

    ASSERT_TRUE(d.rlse_to_camera(*image));
    EXPECT_EQ(image->organization.colorSpace, ColorManager::kCameraNative);
    // The trip is lossless except at the bottom: camera 0 is stored as code 0, and code 0 decodes
    // to 28493.48 / 2^18 = 0.1087. The tolerance is 0.2 percent of the value, with 0.01 as the
    // least so that the tiny entries stay testable.
    const float expected[6] = {65535.0f, 28493.48f, 1000.0f, 5.0f, 0.1087f, 300.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(at(*image, i / 3, 0, i % 3), expected[i], std::max(0.01, expected[i] * 2e-3)) << i;
}

TEST(CameraDenoise, RlseAboveWhiteDecodesToFullScale)
{
    CameraDenoise d;
    // Full scale has code 19201.63, so 19300 and 25000 both lie above it. Without a limit 19300
    // would decode to roughly 70000.
    BFImageBufferPtr image = cameraImage(IntRect(0, 0, 1, 1), 4, {19300.0f, 25000.0f, 0.0f});
    image->organization.SetColorSpace(ColorManager::kRLSE);
    ASSERT_TRUE(d.rlse_to_camera(*image));
    EXPECT_FLOAT_EQ(at(*image, 0, 0, 0), 65535.0f);
    EXPECT_FLOAT_EQ(at(*image, 0, 0, 1), 65535.0f);
    EXPECT_NEAR(at(*image, 0, 0, 2), 0.1087f, 1e-3);
}

TEST(CameraDenoise, CameraToLccAndBackToRlse)
{
    CameraDenoise d;
    BFImageBufferPtr image = cameraImage(IntRect(0, 0, 2, 1), 4, {20000.0f, 20000.0f, 20000.0f, 4000.0f, 9000.0f, 600.0f});
    ASSERT_TRUE(d.camera_to_lcc(*image, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(d.inRlse);
    EXPECT_EQ(image->organization.colorSpace, ColorManager::kRLSELcc);
    // Grey: luminance is its code, no chroma.
    EXPECT_NEAR(at(*image, 0, 0, 0), rlseOf(20000.0), 0.5);
    EXPECT_NEAR(at(*image, 0, 0, 1), 0.0, 0.05);
    EXPECT_NEAR(at(*image, 0, 0, 2), 0.0, 0.05);
    const double r = rlseOf(4000.0), g = rlseOf(9000.0), b = rlseOf(600.0);
    // The luminance weights add up to 1 and each chroma row adds up to 0, which is why the grey
    // pixel above keeps its code and has no chroma. The chroma rows are 0.625 x (b - luminance)
    // and (r - luminance) / 1.4.
    EXPECT_NEAR(at(*image, 1, 0, 0), 0.3 * r + 0.5 * g + 0.2 * b, 0.5);
    EXPECT_NEAR(at(*image, 1, 0, 1), -0.1875 * r - 0.3125 * g + 0.5 * b, 0.5);
    EXPECT_NEAR(at(*image, 1, 0, 2), 0.5 * r - 0.35714287 * g - 0.14285715 * b, 0.5);
    ASSERT_TRUE(d.lcc_to_rgb(*image));
    // The way back ends in the logarithmic encoding, not in camera values; a caller wanting those
    // still has to run rlse_to_camera.
    EXPECT_EQ(image->organization.colorSpace, ColorManager::kRLSE);
    EXPECT_NEAR(at(*image, 1, 0, 0), r, 0.5);
    EXPECT_NEAR(at(*image, 1, 0, 1), g, 0.5);
    EXPECT_NEAR(at(*image, 1, 0, 2), b, 0.5);
}

TEST(CameraDenoise, ConversionsRefuseWhatTheyCannotConvert)
{
    CameraDenoise d;
    BFImageBufferPtr rlse = cameraImage(IntRect(0, 0, 1, 1), 4, {100.0f});
    rlse->organization.SetColorSpace(ColorManager::kRLSE);
    // The samples would convert without trouble; it is the colour space tag alone that makes these
    // calls fail. This keeps an image from being encoded or decoded twice.
    EXPECT_FALSE(d.camera_to_rlse(*rlse, 0, 0, 0));
    EXPECT_FALSE(d.lcc_to_rgb(*rlse));
    BFImageBufferPtr camera = cameraImage(IntRect(0, 0, 1, 1), 4, {100.0f});
    EXPECT_FALSE(d.rlse_to_camera(*camera));
    // Device mode has no device conversions: refused, nothing changed.
    d.deviceMode = true;
    EXPECT_FALSE(d.camera_to_rlse(*camera, 0, 0, 0));
    EXPECT_FLOAT_EQ(at(*camera, 0, 0, 0), 100.0f);
}

TEST(CameraDenoise, ConvertPixelsBetweenSampleTypes)
{
    CameraDenoise d;
    BFImageBufferPtr floats = cameraImage(IntRect(0, 0, 2, 1), 4, {-5.0f, 70000.0f, 12.9f, NAN, 65535.0f, 0.5f});
    // The target is filled with 1, a number absent from the expected list, so a sample the
    // conversion skipped would show up.
    BFImageBufferPtr shorts = cameraImage(IntRect(0, 0, 2, 1), 2, {1.0f});
    ASSERT_TRUE(d.convert_pixels(*floats, *shorts, 65535));
    const uint16_t expected[6] = {0, 65535, 12, 0, 65535, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(*TypedSample<uint16_t>(*shorts, i / 3, 0, i % 3), expected[i]) << i;
    // The last argument is the upper limit for the integer result: the same 70000 that gave 65535
    // before now has to give 4000.
    ASSERT_TRUE(d.convert_pixels(*floats, *shorts, 4000));
    EXPECT_EQ(*TypedSample<uint16_t>(*shorts, 0, 0, 1), 4000);

    BFImageBufferPtr back = cameraImage(IntRect(0, 0, 2, 1), 4, {0.0f});
    ASSERT_TRUE(d.convert_pixels(*shorts, *back, 65535));
    EXPECT_FLOAT_EQ(at(*back, 0, 0, 1), 4000.0f);
    EXPECT_FLOAT_EQ(at(*back, 0, 0, 2), 12.0f);

    // Two float images are refused, as there is no change of sample type to make. The pair below
    // does differ in type but has three channels against four.
    EXPECT_FALSE(d.convert_pixels(*floats, *back, 65535));
    auto four = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 4, false), IntRect(0, 0, 2, 1), 2, false);
    EXPECT_FALSE(d.convert_pixels(*floats, *four, 65535));
}

TEST(CameraDenoise, NoiseFieldRepeatsAndStaysInItsBand)
{
    CameraDenoise d;
    BFImageBufferPtr a = d.make_noise_field(IntRect(0, 0, 64, 32), 1000.0f, 1.0f);
    // Same size, other origin: the noise must depend on the position inside the area and not on
    // absolute coordinates, so a shifted field matches sample for sample.
    BFImageBufferPtr b = d.make_noise_field(IntRect(5, 7, 69, 39), 1000.0f, 1.0f);
    double sum = 0.0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            float const v = at(*a, x, y, 0);
            ASSERT_EQ(v, at(*b, x + 5, y + 7, 0));
            // The permitted distance from the centre is 1.5 times the 1000 passed in.
            ASSERT_LE(std::abs(v - 15356.1436f), 1500.0f);
            sum += v;
        }
    EXPECT_NEAR(sum / (64 * 32), 15356.14, 40.0);
    EXPECT_EQ(a->maxValue, 32767);
}

TEST(CameraDenoise, FineGrainMovesTheMeanByItsBias)
{
    NoiseReductionSettings s;
    s.fineGrainStrength = 0.5f;
    s.fineGrainRadius = 1.2f;
    IntRect const area(0, 0, 256, 256);
    auto grey = [&] {
        // Pixels alternate between grey 16000 and a pixel with 20 and 32767 in its first two
        // channels, which sit near the ends of the range and exercise the clamping.
        BFImageBufferPtr image = cameraImage(area, 4, {16000.0f, 16000.0f, 16000.0f, 20.0f, 32767.0f, 16000.0f});
        image->organization.SetColorSpace(ColorManager::kRLSE);
        image->maxValue = 32767;
        return image;
    };
    // Nothing without strength or below a pixel at this scale.
    {
        CameraDenoise d;
        BFImageBufferPtr image = grey();
        NoiseReductionSettings off = s;
        off.fineGrainStrength = 0.0f;
        ASSERT_TRUE(d.add_blue_noise(*image, off));
        // The radius is divided by the scale, 1.2 / 2 = 0.6. The call still reports success, and
        // the samples checked below must have survived both this call and the one with zero
        // strength.
        d.scaleFactor = 2.0f;
        ASSERT_TRUE(d.add_blue_noise(*image, s));
        EXPECT_FLOAT_EQ(d.scaledBlueNoiseSigma, 0.6f);
        EXPECT_FLOAT_EQ(at(*image, 0, 0, 0), 16000.0f);
        EXPECT_FLOAT_EQ(at(*image, 101, 0, 1), 32767.0f);
    }
    CameraDenoise d;
    BFImageBufferPtr image = grey();
    ASSERT_TRUE(d.add_blue_noise(*image, s));
    double sum = 0.0;
    int n = 0, changed = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Only the plain grey pixels enter the mean. Clamping at 0 and 32767 would distort the
            // average of the others.
            bool const even = ((y * 256 + x) % 2) == 0;
            for (int c = 0; c < 3; ++c) {
                float const v = at(*image, x, y, c);
                ASSERT_GE(v, 0.0f);
                ASSERT_LE(v, 32767.0f);
                if (even) {
                    sum += v;
                    ++n;
                    changed += v != 16000.0f;
                }
            }
        }
    // -540 x strength code values.
    EXPECT_NEAR(sum / n, 16000.0 - 270.0, 10.0);
    EXPECT_GT(changed, n / 2);
    // The same grain on every channel of a pixel.
    EXPECT_FLOAT_EQ(at(*image, 10, 10, 0), at(*image, 10, 10, 1));
    // A second run over the same area adds the same grain.
    CameraDenoise again;
    BFImageBufferPtr second = grey();
    ASSERT_TRUE(again.add_blue_noise(*second, s));
    // Pixel (77, 31) is an odd one, but its third channel starts at 16000, well away from both
    // limits, so equality here cannot come from clamping.
    EXPECT_EQ(at(*second, 77, 31, 2), at(*image, 77, 31, 2));
}

TEST(CameraDenoise, GrainBlurKernelForSigma)
{
    GaussianFilterSep blur;
    // The requested size is int(6.0) = 6, and an even size has to become 7 so that the kernel has
    // a centre column.
    ASSERT_TRUE(blur.setKernelSize(int(5.0f * 1.2f), 1.2f));
    EXPECT_FLOAT_EQ(blur.sizeFactor, 5.0f);
    EXPECT_EQ(blur.kernelColumns, 7);
}
