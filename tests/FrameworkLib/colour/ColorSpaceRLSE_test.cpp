/*
 * Checks a logarithmic code with 1000 steps per stop, first on single values and lookup tables,
 * then on whole images moving between camera, ProPhoto and RLSE with 2-byte and 4-byte samples.
 * Two linear scales meet here: on one, 1.0 is code 18000; on the normalised one, 1.0 stands for
 * 2.3 and lands near 19201.63. Expected values come from the formula helpers or are written out as
 * numbers. Conversions fill buffers supplied by the caller and set their colour code and maximum,
 * while a refused call must leave label, maximum and samples as they were.
 */
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "ColorTestImages.h"
#include "MatrixShaperDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using CM = ColorManager;
using CSC = ColorSpaceConversion;

CSC& engine()
{
    return CSC::instance();
}

// The encoding by its definition: 1000 codes per stop, 18000 for 1.0, camera
// full scale 65535 standing for 2.3.
double codeOf(double linear)
{
    return 1000.0 * std::log2(linear) + 18000.0;
}

// Camera 65535 gives 18000 + 1000 * log2(2.3), about 19201.63, and camera 1 gives about 3201.66.
// Zero has no finite logarithm, so the tests write out the expected result for black instead of
// calling this.
double codeOfCamera(double camera)
{
    return codeOf(camera * 2.3 / 65535.0);
}

BFImageBuffer image(int bytes, int code, bool alpha = false, IntRect area = IntRect(0, 0, 3, 2))
{
    return ColorTestImages::rgbImage(bytes, code, alpha, area);
}

using ColorTestImages::at;

// T has to match the buffer's sample width, uint16_t for 2 bytes and float for 4, because it is
// named by the caller and not derived from the buffer.
template <typename T>
void setPixel(const BFImageBuffer& b, int x, int y, T r, T g, T bl)
{
    at<T>(b, x, y, 0) = r;
    at<T>(b, x, y, 1) = g;
    at<T>(b, x, y, 2) = bl;
}

// The right and bottom edges are exclusive, and the loop runs over totalChannels, so an alpha
// channel receives the value too.
template <typename T>
void fill(const BFImageBuffer& b, T value)
{
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            for (int c = 0; c < b.organization.totalChannels; ++c)
                at<T>(b, x, y, c) = value;
}

TEST(RLSEEncoding, ScalarValues)
{
    EXPECT_NEAR(CSC::cameraToRLSEValue(1.0f), 18000.0f, 0.01f);
    EXPECT_NEAR(CSC::cameraToRLSEValue(0.18f), codeOf(0.18), 0.01);
    EXPECT_NEAR(CSC::cameraToRLSEValue(0.18f), 15526.07f, 0.01f);
    // Zero is mapped to code 0 instead of a logarithm. At the other end 1e6 would need a code near
    // 37932 and is held at 32767.
    EXPECT_EQ(CSC::cameraToRLSEValue(0.0f), 0.0f);
    EXPECT_EQ(CSC::cameraToRLSEValue(1e6f), 32767.0f);
    // The two-argument form encodes the quotient: 1/8 is three stops below 1.0, hence 18000 - 3000
    // = 15000.
    EXPECT_NEAR(CSC::cameraToRLSEValue(1, 8), 15000.0f, 0.01f);

    EXPECT_NEAR(CSC::RLSEToCameraValue(18000.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(CSC::RLSEToCameraValue(0), std::ldexp(1.0, -18), 1e-10);
    EXPECT_NEAR(CSC::RLSEToCameraValue(32767), 27881.113f, 0.01f);
    // Codes are held to 0..32767 before decoding, so 40000 decodes like 32767 and -100 like 0,
    // which is 2 to the power -18.
    EXPECT_NEAR(CSC::RLSEToCameraValue(40000.0f), 27881.113f, 0.01f);
    EXPECT_NEAR(CSC::RLSEToCameraValue(-100.0f), std::ldexp(1.0, -18), 1e-10);

    // Light added in the linear domain and re-encoded: one stop more.
    const float doubled = CSC::cameraToRLSEValue(2.0f * CSC::RLSEToCameraValue(15000.0f));
    EXPECT_NEAR(doubled, 16000.0f, 0.05f);
}

TEST(RLSEEncoding, Tables)
{
    // to_linear is indexed by code and holds normalised values, so it stays at 1 from code 19202
    // upwards. The from_linear tables run the other way and are indexed by position within a
    // linear range.
    const auto& rlse = engine().rlseSpace();
    ASSERT_EQ(rlse.to_linear.size(), size_t(CSC::kLutSize));
    EXPECT_FLOAT_EQ(rlse.to_linear[32767], 1.0f);
    EXPECT_FLOAT_EQ(rlse.to_linear[40000], 1.0f);
    EXPECT_NEAR(rlse.to_linear[0], std::ldexp(1.0, -18) / 2.3, 1e-10);
    EXPECT_EQ(rlse.from_linear[0], 0.0f);
    EXPECT_NEAR(rlse.from_linear[65535], 19201.633f, 0.01f);
    // The extended table takes over where from_linear ends, at normalised 1.0, and runs up to 64 /
    // 2.3. Its last entry is therefore log2(64) = 6 stops above 18000, which is 24000.
    EXPECT_NEAR(rlse.from_linear_ext[0], 19201.633f, 0.01f);
    EXPECT_NEAR(rlse.from_linear_ext[65535], 24000.0f, 0.02f);
    // The integer table drops the fraction: camera 1 is code 3201.66 and is stored as 3201.
    EXPECT_EQ(rlse.from_linear_16[1], 3201);
    EXPECT_TRUE(rlse.from_linear_8.empty());
    // The code-indexed lookup: NaN and negative positions stay in the table.
    EXPECT_EQ(CSC::codeLookup(rlse.to_linear.data(), std::numeric_limits<float>::quiet_NaN()), rlse.to_linear[0]);
}

TEST(RLSEEncoding, CameraToRLSEBySampleType)
{
    BFImageBuffer cam16 = image(2, CM::kCameraNative);
    BFImageBuffer cam32 = image(4, CM::kCameraNative);
    setPixel<uint16_t>(cam16, 0, 0, 0, 1, 65535);
    setPixel<float>(cam32, 0, 0, 0.0f, 1.0f, 65535.0f);
    setPixel<float>(cam32, 1, 0, 70000.0f, 100.0f, 5.0f);

    BFImageBuffer out16 = image(2, PixelOrganization::kColorSpaceUnassigned);
    BFImageBuffer out32 = image(4, PixelOrganization::kColorSpaceUnassigned);
    ASSERT_TRUE(engine().Camera_to_RLSE(cam16, out16, 0, 0, 0, false));
    EXPECT_EQ(out16.organization.colorSpace, CM::kRLSE);
    EXPECT_EQ(out16.maxValue, 32767);
    EXPECT_EQ(at<uint16_t>(out16, 0, 0, 0), 0);
    EXPECT_EQ(at<uint16_t>(out16, 0, 0, 1), 3201);
    // Full scale is 19201.63, so 19201 is what integer output gives; the float output below keeps
    // the fraction.
    EXPECT_EQ(at<uint16_t>(out16, 0, 0, 2), 19201);

    ASSERT_TRUE(engine().Camera_to_RLSE(cam16, out32, 0, 0, 0, false));
    EXPECT_NEAR(at<float>(out32, 0, 0, 1), codeOfCamera(1.0), 0.01);
    EXPECT_NEAR(at<float>(out32, 0, 0, 2), 19201.633f, 0.01f);

    // Lower bounds raise the samples first; values beyond full scale
    // extrapolate along the last segment.
    ASSERT_TRUE(engine().Camera_to_RLSE(cam32, out32, 0, 200, 0, false));
    // Going straight on from full scale adds about 98.3 codes for 70000, where the true logarithm
    // adds about 95.1. The tolerance of 10 leaves room for that difference.
    EXPECT_NEAR(at<float>(out32, 1, 0, 0), codeOfCamera(70000.0), 10.0);
    // Only the green bound is set: 100 is raised to 200 before encoding, while blue stays at 5.
    EXPECT_NEAR(at<float>(out32, 1, 0, 1), codeOfCamera(200.0), 0.05);
    EXPECT_NEAR(at<float>(out32, 1, 0, 2), codeOfCamera(5.0), 0.05);
}

TEST(RLSEEncoding, GainsAndTheirInverse)
{
    BFImageBuffer cam = image(2, CM::kCameraNative);
    fill<uint16_t>(cam, 10000);
    BFImageBuffer rlse = image(4, PixelOrganization::kColorSpaceUnassigned);
    const float gains[3] = {1.9f, 1.0f, 1.4f};
    // Gains multiply the camera samples before the logarithm, so 10000 is encoded as 19000, 10000
    // and 14000.
    ASSERT_TRUE(engine().Camera_to_RLSE(cam, rlse, gains, 0, 0, 0, false));
    EXPECT_EQ(rlse.organization.colorSpace, CM::kRLSE);
    EXPECT_NEAR(at<float>(rlse, 2, 1, 0), codeOfCamera(19000.0), 0.05);
    EXPECT_NEAR(at<float>(rlse, 2, 1, 1), codeOfCamera(10000.0), 0.05);
    EXPECT_NEAR(at<float>(rlse, 2, 1, 2), codeOfCamera(14000.0), 0.05);

    BFImageBuffer back = image(2, PixelOrganization::kColorSpaceUnassigned);
    // With the same gains the way back divides them out again, and the three channels return to
    // 10000 within 2 counts.
    ASSERT_TRUE(engine().RLSE_to_Camera(rlse, back, gains, false));
    EXPECT_EQ(back.organization.colorSpace, CM::kCameraNative);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(at<uint16_t>(back, 1, 1, c), 10000, 2) << c;

    const float zero[3] = {1.0f, 0.0f, 1.0f};
    // One gain of 0 is enough to refuse the call, although the other two are usable.
    EXPECT_FALSE(engine().Camera_to_RLSE(cam, rlse, zero, 0, 0, 0, false));
    // Gains need buffers without alpha.
    BFImageBuffer withAlpha = image(2, CM::kCameraNative, true);
    BFImageBuffer outAlpha = image(4, PixelOrganization::kColorSpaceUnassigned, true);
    EXPECT_FALSE(engine().Camera_to_RLSE(withAlpha, outAlpha, gains, 0, 0, 0, false));
}

TEST(RLSEEncoding, RLSEToCamera)
{
    BFImageBuffer rlse16 = image(2, CM::kRLSE);
    setPixel<uint16_t>(rlse16, 0, 0, 18000, 19202, 30000);
    BFImageBuffer rlse32 = image(4, CM::kRLSE);
    setPixel<float>(rlse32, 0, 0, 18000.0f, 19202.0f, 40000.0f);

    BFImageBuffer cam16 = image(2, PixelOrganization::kColorSpaceUnassigned);
    ASSERT_TRUE(engine().RLSE_to_Camera(rlse16, cam16, false));
    EXPECT_EQ(cam16.organization.colorSpace, CM::kCameraNative);
    EXPECT_EQ(cam16.maxValue, 65535);
    // Code 18000 is linear 1.0, so the camera value is 65535 / 2.3 = 28493.48, stored as 28493.
    EXPECT_EQ(at<uint16_t>(cam16, 0, 0, 0), 28493);
    // 19202 lies just 0.37 of a code above full scale and is already clipped, as is 30000.
    EXPECT_EQ(at<uint16_t>(cam16, 0, 0, 1), 65535);
    EXPECT_EQ(at<uint16_t>(cam16, 0, 0, 2), 65535);

    BFImageBuffer cam32 = image(4, PixelOrganization::kColorSpaceUnassigned);
    ASSERT_TRUE(engine().RLSE_to_Camera(rlse32, cam32, false));
    EXPECT_NEAR(at<float>(cam32, 0, 0, 0), 65535.0 / 2.3, 0.05);
    // Clipped to the camera range even where the lookup extrapolates.
    EXPECT_EQ(at<float>(cam32, 0, 0, 1), 65535.0f);
    EXPECT_EQ(at<float>(cam32, 0, 0, 2), 65535.0f);
}

TEST(RLSEEncoding, LinearProPhoto)
{
    BFImageBuffer linear = image(4, CM::kToneDecodedProPhotoRGB);
    // One half lies one stop below 1.0 and loses 1000 codes. Zero is carried on from table entries
    // 1 and 2, at 3201.66 and 4201.66, so it lands another 1000 lower at 2201.66 and not at code
    // 0.
    setPixel<float>(linear, 0, 0, 1.0f, 0.5f, 0.0f);
    setPixel<float>(linear, 1, 0, 64.0f / 2.3f, 2.0f, 0.25f);
    BFImageBuffer rlse = image(4, PixelOrganization::kColorSpaceUnassigned);
    ASSERT_TRUE(engine().LinearProPhoto_to_RLSE(linear, rlse, false));
    EXPECT_EQ(rlse.organization.colorSpace, CM::kRLSE);
    EXPECT_NEAR(at<float>(rlse, 0, 0, 0), 19201.633f, 0.01f);
    EXPECT_NEAR(at<float>(rlse, 0, 0, 1), 18201.63f, 0.02f);
    // Below the second entry the table extrapolates (its entry 0 is log 0).
    EXPECT_NEAR(at<float>(rlse, 0, 0, 2), 2201.66f, 0.05f);
    // 64 / 2.3 is the very end of the extended table. The other two samples are multiplied by 2.3
    // to give 4.6 and 0.575, one above 1.0 on the normalised scale and one below.
    EXPECT_NEAR(at<float>(rlse, 1, 0, 0), 24000.0f, 0.05f);
    EXPECT_NEAR(at<float>(rlse, 1, 0, 1), codeOf(4.6), 0.05);
    EXPECT_NEAR(at<float>(rlse, 1, 0, 2), codeOf(0.575), 0.05);

    setPixel<float>(rlse, 2, 1, 19202.0f, 25000.0f, 18000.0f);
    BFImageBuffer back = image(4, PixelOrganization::kColorSpaceUnassigned);
    ASSERT_TRUE(engine().RLSE_to_LinearProPhoto(rlse, back, false));
    EXPECT_EQ(back.organization.colorSpace, CM::kLinearProPhotoRGB);
    EXPECT_EQ(back.maxValue, 1);
    EXPECT_FLOAT_EQ(at<float>(back, 2, 1, 0), 1.0f);
    // Decoding to linear ProPhoto stops at 1: code 25000 gives the same result as 19202, so
    // highlights above normalised 1.0 do not survive this direction.
    EXPECT_FLOAT_EQ(at<float>(back, 2, 1, 1), 1.0f);
    EXPECT_NEAR(at<float>(back, 2, 1, 2), 1.0 / 2.3, 1e-5);
    EXPECT_NEAR(at<float>(back, 0, 0, 1), 0.5f, 1e-4f);
}

TEST(RLSEEncoding, AlphaRescaledToTheLinearMaximum)
{
    BFImageBuffer rlse = image(4, CM::kRLSE, true);
    rlse.maxValue = 32767;
    fill<float>(rlse, 18000.0f);
    at<float>(rlse, 0, 0, 3) = 32767.0f;
    // In place: the source's maximum is read before the buffer is relabelled.
    ASSERT_TRUE(engine().RLSE_to_LinearProPhoto(rlse, rlse, true));
    // Alpha is scaled by new maximum over old, 32767 * 1 / 32767 = 1. If the old maximum were read
    // after relabelling, it would already be 1 and alpha would stay at 32767.
    EXPECT_FLOAT_EQ(at<float>(rlse, 0, 0, 3), 1.0f);
    EXPECT_NEAR(at<float>(rlse, 0, 0, 0), 1.0 / 2.3, 1e-5);
}

TEST(RLSEEncoding, ProPhotoRoundTripAndDispatch)
{
    BFImageBuffer pro = image(4, CM::kProPhotoRGB);
    setPixel<float>(pro, 0, 0, 0.2f, 0.5f, 0.9f);
    setPixel<float>(pro, 1, 0, 1.0f, 0.05f, 0.0f);
    BFImageBuffer rlse = image(4, PixelOrganization::kColorSpaceUnassigned);
    ASSERT_TRUE(engine().ProPhoto_to_RLSE(pro, rlse, false));
    EXPECT_EQ(rlse.organization.colorSpace, CM::kRLSE);
    EXPECT_EQ(rlse.maxValue, 32767);
    // ProPhoto white decodes to 1 and the tone curve's inverse keeps it there.
    EXPECT_NEAR(at<float>(rlse, 1, 0, 0), 19201.633f, 0.5f);

    BFImageBuffer back = image(4, PixelOrganization::kColorSpaceUnassigned);
    ASSERT_TRUE(engine().RLSE_to_ProPhoto(rlse, back, false));
    EXPECT_EQ(back.organization.colorSpace, CM::kProPhotoRGB);
    EXPECT_EQ(back.maxValue, 1);
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at<float>(back, x, 0, c), at<float>(pro, x, 0, c), 2e-3) << x << "," << c;

    // The single-pixel chain reads its linear value as RLSE-linear (1.0 is
    // code 18000), the image chain as normalised (1.0 is 2.3): log2(2.3)
    // stops apart.
    float p0, p1, p2;
    engine().ProPhotoToRLSEPixel(p0, p1, p2, 0.2f, 0.5f, 0.9f);
    // The difference is about 1201.63 codes. It is added to the pixel results so that they can be
    // compared with the image results.
    const double apart = codeOf(2.3) - 18000.0;
    EXPECT_NEAR(p0 + apart, at<float>(rlse, 0, 0, 0), 1.0);
    EXPECT_NEAR(p2 + apart, at<float>(rlse, 0, 0, 2), 1.0);

    BFImageBuffer out = image(4, PixelOrganization::kColorSpaceUnassigned);
    // The route is chosen from the source's colour code alone. These four codes are accepted, and
    // sRGB further down is refused.
    for (int code : {CM::kProPhotoRGB, CM::kLinearProPhotoRGB, CM::kToneDecodedProPhotoRGB, CM::kCameraNative}) {
        BFImageBuffer source = image(4, code);
        fill<float>(source, 0.5f);
        EXPECT_TRUE(engine().convert_to_RLSE(source, out, false)) << code;
        EXPECT_EQ(out.organization.colorSpace, CM::kRLSE) << code;
    }
    // Linear ProPhoto goes straight to the encoding (it is not decoded again).
    BFImageBuffer linear = image(4, CM::kLinearProPhotoRGB);
    fill<float>(linear, 0.5f);
    ASSERT_TRUE(engine().convert_to_RLSE(linear, out, false));
    // Decoding the tone curve a second time would turn 0.5 into 0.5 to the power 1.8 and give a
    // code near 17401.6, well outside the tolerance.
    EXPECT_NEAR(at<float>(out, 0, 0, 0), 18201.63f, 0.02f);
    BFImageBuffer srgb = image(4, CM::kSRGB);
    EXPECT_FALSE(engine().convert_to_RLSE(srgb, out, false));
}

TEST(RLSEEncoding, RefusalsLeaveTheDestinationAlone)
{
    BFImageBuffer cam8 = image(1, CM::kCameraNative);
    BFImageBuffer cam16 = image(2, CM::kCameraNative);
    BFImageBuffer wrongSpace = image(2, CM::kSRGB);
    // The label is left unassigned, so what sets this buffer apart is its CMYK model and its four
    // channels.
    BFImageBuffer fourChannels = [] {
        PixelOrganization org(ColorModelCMYK, 4, false);
        org.SetColorSpace(PixelOrganization::kColorSpaceUnassigned);
        return BFImageBuffer(org, IntRect(0, 0, 3, 2), 2);
    }();
    BFImageBuffer out8 = image(1, CM::kSRGB);
    BFImageBuffer out16 = image(2, CM::kSRGB);
    // The 7 is a marker: together with the saved maximum and the sRGB label it shows whether a
    // refused call wrote anything.
    fill<uint16_t>(out16, 7);
    const int max16 = out16.maxValue;
    EXPECT_FALSE(engine().Camera_to_RLSE(cam8, out16, 0, 0, 0, false));
    EXPECT_FALSE(engine().Camera_to_RLSE(cam16, out8, 0, 0, 0, false));
    EXPECT_FALSE(engine().Camera_to_RLSE(wrongSpace, out16, 0, 0, 0, false));
    EXPECT_FALSE(engine().Camera_to_RLSE(cam16, fourChannels, 0, 0, 0, false));
    EXPECT_FALSE(engine().RLSE_to_Camera(wrongSpace, out16, false));
    EXPECT_FALSE(engine().LinearProPhoto_to_RLSE(cam16, out16, false));
    EXPECT_EQ(out16.maxValue, max16);
    EXPECT_EQ(out16.organization.colorSpace, CM::kSRGB);
    EXPECT_EQ(at<uint16_t>(out16, 1, 1, 1), 7);
}

TEST(RLSEEncoding, MatrixShaperReadsAndWritesCodes)
{
    // With an identity matrix only the decoding of the source and the encoding of the destination
    // act on the samples.
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    MatrixShaperDescription toRLSE;
    toRLSE.sourceColorSpace = CM::kProPhotoRGB;
    toRLSE.destinationColorSpace = CM::kRLSE;
    toRLSE.matrix = identity;
    BFImageBuffer pro = image(4, CM::kProPhotoRGB);
    fill<float>(pro, 1.0f);
    BFImageBuffer rlse = image(4, CM::kRLSE);
    ASSERT_TRUE(engine().convertMatrixShaper(pro, rlse, toRLSE));
    EXPECT_NEAR(at<float>(rlse, 0, 0, 0), 19201.633f, 0.05f);

    // Copying the description keeps the matrix; swapping the two colour codes reverses the
    // direction.
    MatrixShaperDescription fromRLSE = toRLSE;
    fromRLSE.sourceColorSpace = CM::kRLSE;
    fromRLSE.destinationColorSpace = CM::kProPhotoRGB;
    fill<float>(rlse, 18000.0f);
    ASSERT_TRUE(engine().convertMatrixShaper(rlse, pro, fromRLSE));
    // Code 18000 is 1 / 2.3 on the normalised scale, and the ProPhoto curve raises it to 1 / 1.8,
    // about 0.6296.
    EXPECT_NEAR(at<float>(pro, 0, 0, 0), std::pow(1.0 / 2.3, 1.0 / 1.8), 1e-4);
}

TEST(RLSEEncoding, PixelsThroughXYZAndLab)
{
    float x, y, z;
    // Single pixels use the scale on which 18000 is 1.0, so three equal codes of 18000 stand for
    // linear white.
    engine().RLSEToXYZPixel(x, y, z, 18000.0f, 18000.0f, 18000.0f);
    // Linear ProPhoto (1, 1, 1) is the D50 white of ROMM RGB.
    EXPECT_NEAR(x, 0.96422f, 1e-4f);
    EXPECT_NEAR(y, 1.0f, 1e-4f);
    EXPECT_NEAR(z, 0.82521f, 1e-4f);
    float r, g, b;
    engine().XYZToRLSEPixel(r, g, b, x, y, z);
    EXPECT_NEAR(r, 18000.0f, 0.5f);
    EXPECT_NEAR(b, 18000.0f, 0.5f);

    float l0, l1, l2, c0, c1, c2;
    engine().LABToRLSEPixel(l0, l1, l2, 0.5f, 0.1f, -0.1f);
    float a, bb;
    engine().CHToAB(a, bb, std::sqrt(0.02f), 5.4977871f);
    // The same colour in polar form: chroma sqrt(0.02) at 7/4 pi gives a = 0.1 and b = -0.1, so
    // both routes must end in the same codes.
    engine().LCHToRLSEPixel(c0, c1, c2, 0.5f, std::sqrt(0.02f), 5.4977871f);
    EXPECT_NEAR(c0, l0, 0.5f);
    EXPECT_NEAR(c1, l1, 0.5f);
    EXPECT_NEAR(c2, l2, 0.5f);
}

} // namespace
