/*
 * Tests the processor side of colour lookup tables: loading them, interpolating in them with three
 * kernels, and turning them into images and back. Helpers build small tables from known functions
 * and one-row float images, so expected values can be worked out directly. A typical test loads a
 * table into a ColorLutTransform, chooses kernel and interpolation, calls apply and reads single
 * samples. The remaining tests cover size limits, integer-coded tables, value domains and copying.
 */
#include "ColorLutTransform.h"
#include "CubeLUT.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// Red varies fastest, then green, then blue. With n = 5, one step in red moves 3 floats, one in
// green 15 and one in blue 75. n must be at least 2, because the divisor is n - 1.
std::unique_ptr<CubeLUT> identity3D(unsigned n)
{
    auto lut = std::make_unique<CubeLUT>(3, n, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r)
            {
                size_t const at = 3 * ((size_t(b) * n + g) * n + r);
                lut->table[at] = float(r) / float(n - 1);
                lut->table[at + 1] = float(g) / float(n - 1);
                lut->table[at + 2] = float(b) / float(n - 1);
            }
    return lut;
}

// Returns a reference into the pixel memory of row 0, so tests both read and write through it,
// even on a const image.
float& sample(BFImageBuffer const& image, int x, int c)
{
    return *static_cast<float*>(image(Vector2<int>(x, 0), c));
}
}  // namespace

TEST(ColorLutTransform, WithoutTableApplyFailsAndLeavesTheImage)
{
    ColorLutTransform transform;
    BFImageBuffer image(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 1, 1), 4);
    sample(image, 0, 0) = 0.3f;
    // Source and destination are the same image, so the sample would show any write made before
    // the failure.
    EXPECT_FALSE(transform.apply(image, image));
    EXPECT_EQ(sample(image, 0, 0), 0.3f);
}

TEST(ColorLutTransform, IdentityTableKeepsInputsInRangeAndClampsOthers)
{
    for (int method : {0, 1})
    {
        auto const lut = identity3D(5);
        ColorLutTransform transform;
        ASSERT_TRUE(transform.loadFromCubeLUT(*lut));
        transform.setInterpolation(method);
        BFImageBuffer image(PixelOrganization(ColorModelRGB, 3, true), IntRect(0, 0, 2, 1), 4);
        // The first pixel lies inside the table's range. The second has one value below it and one
        // above, which end at exactly 0 and 1. The fourth value of each pixel is alpha, which does
        // not go through the table.
        float const in[8] = {0.13f, 0.57f, 0.99f, 0.4f, -0.2f, 1.3f, 0.5f, 0.8f};
        for (int i = 0; i < 8; ++i)
            sample(image, i / 4, i % 4) = in[i];
        transform.apply(image, image);
        EXPECT_NEAR(sample(image, 0, 0), 0.13f, 1e-6f);
        EXPECT_NEAR(sample(image, 0, 1), 0.57f, 1e-6f);
        EXPECT_NEAR(sample(image, 0, 2), 0.99f, 1e-6f);
        EXPECT_EQ(sample(image, 0, 3), 0.4f);
        EXPECT_EQ(sample(image, 1, 0), 0.0f);
        EXPECT_EQ(sample(image, 1, 1), 1.0f);
        EXPECT_NEAR(sample(image, 1, 2), 0.5f, 1e-6f);
    }
}

// A 3-D table may have from 2 to 256 points per axis and a 1-D table up to 65536 entries. The
// values just outside are refused, and so is a default-constructed CubeLUT.
TEST(ColorLutTransform, RefusesTablesOutsideTheSizeLimits)
{
    ColorLutTransform transform;
    EXPECT_FALSE(transform.loadFromCubeLUT(CubeLUT(3, 1, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f)));
    EXPECT_FALSE(transform.loadFromCubeLUT(CubeLUT(3, 257, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f)));
    EXPECT_FALSE(transform.loadFromCubeLUT(CubeLUT(1, 65537, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f)));
    EXPECT_FALSE(transform.loadFromCubeLUT(CubeLUT()));
    EXPECT_TRUE(transform.loadFromCubeLUT(CubeLUT(1, 65536, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f)));
}

TEST(ColorLutTransform, IntegerCodedCurvesAreBroughtBackToTheUnitRange)
{
    CubeLUT lut(1, 2, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    // Each channel is scaled by its own maximum. Red ends at 1023 and is divided by 1023; green
    // ends at 256 and is divided by 255, landing slightly above 1; blue already ends at 1 and
    // stays.
    float const values[6] = {0.f, 0.f, 0.f, 1023.f, 256.f, 1.f};
    std::copy(values, values + 6, lut.table.begin());
    ColorLutTransform transform;
    ASSERT_TRUE(transform.loadFromCubeLUT(lut));
    EXPECT_FLOAT_EQ(transform.table[3], 1.0f);
    EXPECT_FLOAT_EQ(transform.table[4], 256.0f / 255.0f);
    EXPECT_FLOAT_EQ(transform.table[5], 1.0f);
}

TEST(ColorLutTransform, NegativeIntensityCountsAsZero)
{
    ColorLutTransform transform;
    transform.setIntensity(-0.5f);
    EXPECT_EQ(transform.intensity, 0.0f);
    // Only the lower end is limited: an intensity above 1 is kept as given.
    transform.setIntensity(1.5f);
    EXPECT_EQ(transform.intensity, 1.5f);
}

namespace
{
// A 3-D LUT of size n sampling f over the unit cube.
template <class F>
std::unique_ptr<CubeLUT> sampled3D(unsigned n, F f)
{
    // f receives the lattice position scaled to 0..1 and a pointer to the entry, and must fill all
    // three floats. The layout is the same as in identity3D.
    auto lut = std::make_unique<CubeLUT>(3, n, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r)
                f(float(r) / float(n - 1), float(g) / float(n - 1), float(b) / float(n - 1),
                  &lut->table[3 * ((size_t(b) * n + g) * n + r)]);
    return lut;
}

// The coefficients keep all three outputs within 0..1 over the unit cube, so a kernel that clamps
// gives the same result as one that does not.
void affine(float r, float g, float b, float* out)
{
    out[0] = 0.2f + 0.5f * r - 0.2f * g + 0.3f * b;
    out[1] = 0.1f + 0.8f * g - 0.1f * r;
    out[2] = 0.25f + 0.5f * b;
}

// On a 2-point lattice this is 1 at the corner (1, 1, 1) and 0 at the other seven, which pulls the
// two interpolations apart.
void product(float r, float g, float b, float* out)
{
    out[0] = out[1] = out[2] = r * g * b;
}

// The number of values must be a multiple of the channel count; the width is rounded down, so
// leftover values would be written past the last pixel.
BFImageBuffer rgbRow(std::vector<float> const& values, bool alpha)
{
    int const channels = alpha ? 4 : 3;
    BFImageBuffer image(PixelOrganization(ColorModelRGB, 3, alpha), IntRect(0, 0, int(values.size()) / channels, 1), 4);
    for (size_t i = 0; i < values.size(); ++i)
        sample(image, int(i) / channels, int(i) % channels) = values[i];
    return image;
}
}  // namespace

TEST(ColorLutTransform, KernelsMatchADirectEvaluation)
{
    // Tetrahedral and trilinear interpolation both reproduce an affine map;
    // trilinear reproduces r*g*b, while tetrahedral gives the smallest of the
    // three cell fractions on the 2-point lattice of r*g*b.
    std::vector<float> const inputs = {0.13f, 0.57f, 0.91f, 0.5f, 0.25f, 0.75f, 0.0f, 0.999f, 0.3f};
    for (int kernel : {0, 1, 2})
        for (int method : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << "kernel " << kernel << " interpolation " << method);
            ColorLutTransform transform;
            transform.setKernel(kernel);
            transform.setInterpolation(method);
            ASSERT_TRUE(transform.loadFromCubeLUT(*sampled3D(17, affine)));
            BFImageBuffer image = rgbRow(inputs, false);
            ASSERT_TRUE(transform.apply(image, image));
            for (int p = 0; p < 3; ++p)
            {
                float expected[3];
                affine(inputs[3 * p], inputs[3 * p + 1], inputs[3 * p + 2], expected);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(sample(image, p, c), expected[c], 2e-6f);
            }

            // Loading another table replaces only the entries; kernel and interpolation stay as
            // set above.
            ASSERT_TRUE(transform.loadFromCubeLUT(*sampled3D(2, product)));
            // For the first pixel trilinear gives 0.5 * 0.25 * 0.75 = 0.09375 and tetrahedral the
            // minimum, 0.25. For the second they give 0.072 and 0.2.
            BFImageBuffer cell = rgbRow({0.5f, 0.25f, 0.75f, 0.2f, 0.9f, 0.4f}, false);
            transform.apply(cell, cell);
            EXPECT_NEAR(sample(cell, 0, 0), method == 0 ? 0.09375f : 0.25f, 1e-6f);
            EXPECT_NEAR(sample(cell, 1, 1), method == 0 ? 0.072f : 0.2f, 1e-6f);
        }
}

TEST(ColorLutTransform, KernelsAgreeOnGreyAndAlphaImages)
{
    auto const lut = sampled3D(9, [](float r, float g, float b, float* out) {
        out[0] = r * r;
        out[1] = std::sqrt(g) * 0.9f;
        out[2] = 0.5f * (b + r * g);
    });
    std::vector<float> const rgba = {0.1f, 0.2f, 0.3f, 0.7f, 0.66f, 0.05f, 0.95f, 0.25f};
    std::vector<float> results[3];
    float grey[3];
    for (int kernel : {0, 1, 2})
    {
        ColorLutTransform transform;
        transform.setKernel(kernel);
        ASSERT_TRUE(transform.loadFromCubeLUT(*lut));
        BFImageBuffer in = rgbRow(rgba, true);
        // The output starts at -1, a value the table cannot produce, so a sample that was never
        // written stands out.
        BFImageBuffer out = rgbRow(std::vector<float>(8, -1.f), true);
        transform.apply(in, out);
        for (int i = 0; i < 8; ++i)
            results[kernel].push_back(sample(out, i / 4, i % 4));

        // A grey pixel is looked up as r = g = b, and the resulting colour is reduced to one value
        // by the luma weights.
        BFImageBuffer g(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, 1, 1), 4);
        sample(g, 0, 0) = 0.4f;
        transform.apply(g, g);
        grey[kernel] = sample(g, 0, 0);
    }
    for (int i = 0; i < 8; ++i)
    {
        // Kernel 0 serves as the reference for the other two.
        EXPECT_NEAR(results[1][size_t(i)], results[0][size_t(i)], 1e-6f) << i;
        EXPECT_NEAR(results[2][size_t(i)], results[0][size_t(i)], 1e-6f) << i;
    }
    // Alpha is copied from the input to the separate output without change.
    EXPECT_EQ(results[0][3], 0.7f);
    EXPECT_EQ(results[2][7], 0.25f);
    // Entries at 0.4 are (0.16, 0.9 * sqrt(0.4), 0.28), weighted by luma.
    float const expectedGrey = 0.299f * 0.16f + 0.587f * 0.9f * std::sqrt(0.4f) + 0.114f * 0.28f;
    // The expected value, about 0.414, comes from the functions themselves. The table has 9 points
    // and 0.4 falls between two of them, so the bound leaves room for the interpolation error.
    for (float v : grey)
        EXPECT_NEAR(v, expectedGrey, 3e-3f);
}

TEST(ColorLutTransform, TheLutDomainAddressesTheTable)
{
    // An identity over 0..2: every input in the domain comes back unchanged.
    auto lut = sampled3D(5, [](float r, float g, float b, float* out) {
        out[0] = 2 * r;
        out[1] = 2 * g;
        out[2] = 2 * b;
    });
    // The entries already run from 0 to 2; widening the domain to match makes it an identity. An
    // input of 0.5 addresses a quarter of the way along the axis, where the entry is 2 * 0.25 =
    // 0.5.
    lut->setDomainMax(2.f, 2.f, 2.f);
    ColorLutTransform transform;
    ASSERT_TRUE(transform.loadFromCubeLUT(*lut));
    BFImageBuffer image = rgbRow({0.5f, 0.25f, 0.8f}, false);
    transform.apply(image, image);
    EXPECT_NEAR(sample(image, 0, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(sample(image, 0, 1), 0.25f, 1e-6f);
    EXPECT_NEAR(sample(image, 0, 2), 0.8f, 1e-6f);

    transform.setKernel(ColorLutTransform::Generic);
    // Inputs above 1 are legal in this domain. 1.5 addresses 0.75 of the axis and comes back as
    // 1.5, so neither input nor output is held at 1.
    BFImageBuffer bright = rgbRow({1.5f, 1.9f, 0.0f}, false);
    transform.apply(bright, bright);
    EXPECT_NEAR(sample(bright, 0, 0), 1.5f, 1e-5f);
    EXPECT_NEAR(sample(bright, 0, 1), 1.9f, 1e-5f);
}

TEST(ColorLutTransform, NaNAndOutOfRangeInputsTakeTheEndEntries)
{
    for (int kernel : {0, 1, 2})
    {
        ColorLutTransform transform;
        transform.setKernel(kernel);
        ASSERT_TRUE(transform.makeIdentity3D(3));
        // One NaN, one value far below the range and one far above it; the last two must come out
        // as the first and last entries, 0 and 1, in all three kernels.
        BFImageBuffer image = rgbRow({std::nanf(""), -4.f, 7.f}, false);
        transform.apply(image, image);
        EXPECT_EQ(sample(image, 0, 1), 0.0f) << kernel;
        EXPECT_NEAR(sample(image, 0, 2), 1.0f, 1e-5f) << kernel;
        // Blending keeps the NaN of the input unless the result is clamped.
        if (kernel == 0)
        {
            EXPECT_EQ(sample(image, 0, 0), 0.0f);
        }
    }
}

TEST(ColorLutTransform, RowKernelTakesIntegerBuffersAndClampsThem)
{
    ColorLutTransform transform;
    transform.setKernel(ColorLutTransform::Optimized);
    auto const lut = sampled3D(3, [](float r, float, float, float* out) {
        // Two outputs deliberately leave 0..1, one above and one below, to show what happens when
        // they are stored in 8 bits.
        out[0] = 3.0f * r;
        out[1] = -1.0f;
        out[2] = r;
    });
    ASSERT_TRUE(transform.loadFromCubeLUT(*lut));
    BFImageBuffer in(PixelOrganization(ColorModelRGB, 3, true), IntRect(0, 0, 1, 1), 2);
    BFImageBuffer out(PixelOrganization(ColorModelRGB, 3, true), IntRect(0, 0, 1, 1), 1);
    uint16_t* s = static_cast<uint16_t*>(in(Vector2<int>(0, 0), 0));
    // Code 32768 stands for 1.0 in 16-bit samples, so this red is 0.5 and the alpha below is full.
    s[0] = 16384;
    s[1] = 0;
    s[2] = 0;
    s[3] = 32768;
    ASSERT_TRUE(transform.apply(in, out));
    uint8_t const* d = static_cast<uint8_t const*>(out(Vector2<int>(0, 0), 0));
    EXPECT_EQ(d[0], 255);  // 1.5, clamped
    EXPECT_EQ(d[1], 0);    // -1, clamped
    EXPECT_EQ(d[2], 127);  // 0.5 * 255, truncated
    EXPECT_EQ(d[3], 255);

    // The per-pixel kernels take float samples only.
    transform.setKernel(ColorLutTransform::Generic);
    // The 9 is a marker: finding it afterwards proves that the kernel wrote nothing to the 8-bit
    // buffer.
    BFImageBuffer keep(PixelOrganization(ColorModelRGB, 3, true), IntRect(0, 0, 1, 1), 1);
    *static_cast<uint8_t*>(keep(Vector2<int>(0, 0), 0)) = 9;
    transform.apply(in, keep);
    EXPECT_EQ(*static_cast<uint8_t*>(keep(Vector2<int>(0, 0), 0)), 9);
}

TEST(ColorLutTransform, SettersKeepTheSizeLimits)
{
    ColorLutTransform transform;
    // The size limit depends on the number of dimensions, so no size is accepted before
    // setDimensions has succeeded, not even 17.
    EXPECT_FALSE(transform.setSize(17));
    EXPECT_FALSE(transform.setDimensions(2));
    ASSERT_TRUE(transform.setDimensions(3));
    EXPECT_FALSE(transform.setSize(1));
    EXPECT_FALSE(transform.setSize(257));
    EXPECT_TRUE(transform.setSize(256));
    ASSERT_TRUE(transform.setDimensions(1));
    EXPECT_TRUE(transform.setSize(65536));
    EXPECT_FALSE(transform.setSize(65537));
    // The identity builders obey the same limits as the setters.
    EXPECT_FALSE(transform.makeIdentity3D(257));
    EXPECT_FALSE(transform.makeIdentity1D(1));
}

TEST(ColorLutTransform, BakesThroughAnIdentityImage)
{
    ColorLutTransform transform;
    EXPECT_FALSE(transform.makeIdentityImage(2, 33, 4));
    // A 33-point table has 35937 entries, one pixel each. The 232 by 155 image holds 35960, so 23
    // pixels are left over at the end. The expected sizes agree with a width of sqrt(1.5 *
    // entries), rounded down, and as many rows as are needed.
    auto const image = transform.makeIdentityImage(3, 33, 4);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 232);
    EXPECT_EQ(image->Height(), 155);
    // Finds entry k in the image, counting row by row across the width of 232.
    auto pixel = [&](int k, int c) { return *static_cast<float*>((*image)(Vector2<int>(k % 232, k / 232), c)); };
    EXPECT_EQ(pixel(0, 0), 0.f);
    EXPECT_EQ(pixel(1, 0), 1.f / 32.f);
    // Entry 33 is the first with green raised, since red has run through its 33 values by then.
    EXPECT_EQ(pixel(33, 1), 1.f / 32.f);
    // The first pixel after the last entry; the spare pixels are black.
    EXPECT_EQ(pixel(35937, 0), 0.f);
    EXPECT_EQ(pixel(232 * 155 - 1, 2), 0.f);

    ColorLutTransform baked;
    ASSERT_TRUE(baked.makeIdentity3D(33));
    // Wiping the table first proves that readFromImage fills every entry, and that the identity
    // made one step earlier only supplied the size.
    std::fill(baked.table.begin(), baked.table.end(), -1.f);
    ASSERT_TRUE(baked.readFromImage(*image));
    CubeLUT out;
    ASSERT_TRUE(baked.exportToCubeLUT(out));
    // Exact equality is possible because both sides hold the same float quotients, k / 32, and the
    // image stores them as floats.
    EXPECT_TRUE(out == *identity3D(33));
    EXPECT_EQ(transform.makeIdentityImage(1, 65536, 4)->Width(), 313);
    EXPECT_EQ(transform.makeIdentityImage(3, 2, 4)->Height(), 3);
}

TEST(ColorLutTransform, CopiesTablesOfEveryElementSize)
{
    ColorLutTransform source;
    ASSERT_TRUE(source.makeIdentity1D(2));
    // The table's float storage is reused to hold 8-bit codes. Two entries of three floats take 24
    // bytes, of which the first 6 are written.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(source.table.data());
    uint8_t const codes[6] = {0, 0, 0, 255, 128, 255};
    std::copy(codes, codes + 6, bytes);
    // From here on the table is read as one byte per element. The call comes after the bytes are
    // in place, and copyFrom turns them into floats scaled per channel, so 255 becomes 1.
    source.setElementSize(1);
    ColorLutTransform copy;
    ASSERT_TRUE(copy.copyFrom(source));
    EXPECT_EQ(copy.dimensions, 1);
    EXPECT_FLOAT_EQ(copy.table[3], 1.0f);
    // A channel topping out at a power of two is divided by one less.
    EXPECT_FLOAT_EQ(copy.table[4], 128.0f / 127.0f);
    // Three bytes is not an element size that can be read, so the copy is refused.
    source.setElementSize(3);
    EXPECT_FALSE(copy.copyFrom(source));
}
