/*
 * Tests the enlargement that lays a triangle mesh over the source and rasterizes it at the output
 * size. The first tests pin how the settings follow from the texture amount and the enlargement
 * factor. The others take a source through a grey guide plane, which must be filled before the
 * mesh uses it, and judge the output by range, edge smoothness, exact copying at equal size, or
 * distance from a computed plane.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EdgeMeasures.h"
#include "EnlargeWithMesh.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

// Both thresholds are fractions of full scale with the remainder dropped. At amount 50 they are
// 0.175 and 0.25: 32768 gives 5734.4 and 8192, kept as 5734 and 8192, and 255 gives 44.6 and
// 63.75, kept as 44 and 63.
TEST(MeshEnlargementSettings, ThresholdsFromTheTextureAmount)
{
    struct Case { int amount; float diagonal, swap; };
    for (Case c : {Case{0, 3276, 6553}, Case{50, 5734, 8192}, Case{100, 8192, 9830}})
    {
        MeshThresholds const t = MeshThresholds::ForTextureAmount<unsigned short>(c.amount);
        EXPECT_EQ(t.diagonalContrast, c.diagonal) << c.amount;
        EXPECT_EQ(t.swapGradient, c.swap) << c.amount;
    }
    MeshThresholds const t8 = MeshThresholds::ForTextureAmount<unsigned char>(50);
    EXPECT_EQ(t8.diagonalContrast, 44.0f);
    EXPECT_EQ(t8.swapGradient, 63.0f);
}

TEST(MeshEnlargementSettings, LevelAndPassesFromTheFactor)
{
    struct Case { double factor; int level, passes; };
    // Factors up to 1 leave the mesh unrefined. Between 1.5 and 1.7 the level goes from 3 to 4,
    // and it is still 4 at 8.0, with two passes each time.
    for (Case c : {Case{0.5, 0, 0}, Case{1.0, 0, 0}, Case{1.5, 3, 2}, Case{1.7, 4, 2}, Case{8.0, 4, 2}})
    {
        MeshLevel const l = MeshLevel::ForFactor(c.factor);
        EXPECT_EQ(l.level, c.level) << c.factor;
        EXPECT_EQ(l.passes, c.passes) << c.factor;
    }
}

namespace {

// A 64 x 64 diagonal step (bright where x >= y), 20 % and 80 % of full scale,
// enlarged 4x through the mesh.
template <typename T>
struct DiagonalStep
{
    static constexpr int kSize = 64;
    // The rounded levels are 6554 and 26214 at 16 bits, 51 and 204 at 8 bits; the range test below
    // uses these numbers.
    static double Level(int x, int y, double full) { return std::floor((x >= y ? 0.8 : 0.2) * full + 0.5); }

    explicit DiagonalStep(double full)
        : source(MakeImage<T>(Grey(), IntRect(0, 0, kSize, kSize), [full](int x, int y, int) { return Level(x, y, full); })),
          guide(source.area), output(Grey(), IntRect(0, 0, 4 * kSize, 4 * kSize))
    {
        NoAbort abort;
        NoProgress progress;
        GreyPlaneFromImage(source, guide, abort);
        EnlargeWithMesh(50, output, source, guide, source.area, output.area, source.area, progress, abort);
    }
    // The order of these members matters: they are initialised as declared, and guide takes its
    // area from source.
    Image<T> source;
    SingleChannelImage<T> guide;
    Image<T> output;
};

} // namespace

TEST(MeshEnlargement, DiagonalStepEnlargedFourTimesStaysInRangeAndSharperThanBilinear)
{
    DiagonalStep<unsigned short> const step16(32768);
    DiagonalStep<unsigned char> const step8(255);
    // The input levels as the 16-bit working range holds them (multiples of 8).
    auto held = [](int v) { return SampleTraits<unsigned short>::FromWorking(SampleTraits<unsigned short>::ToWorking(v)); };
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            unsigned short const v16 = *step16.output.PixelAt(x, y);
            unsigned char const v8 = *step8.output.PixelAt(x, y);
            // Interpolation must not overshoot either level. 6554 is not a multiple of 8, so the
            // raw level would be the wrong bound; passing it through the working range first gives
            // the value the output can really hold.
            ASSERT_GE(v16, held(6554));
            ASSERT_LE(v16, held(26214));
            ASSERT_GE(v8, 51);
            ASSERT_LE(v8, 204);
            // The two depths agree within one 8-bit level.
            ASSERT_LE(std::fabs(v16 * 255.0 / 32768.0 - v8), 1.0) << x << ", " << y;
        }
    // 16384 is exactly halfway between 6554 and 26214, so the measured contour runs along the
    // middle of the step.
    double const mesh = StaircaseMeasure(step16.output, 16384.0, 8);
    double const bilinear = StaircaseMeasure(Bilinear(step16.source, 256, 256), 16384.0, 8);
    EXPECT_LT(mesh, 0.5 * bilinear) << "mesh " << mesh << " bilinear " << bilinear;
    RecordProperty("staircaseMesh", std::to_string(mesh));
    RecordProperty("staircaseBilinear", std::to_string(bilinear));
}

TEST(MeshEnlargement, SameSizeKeepsTheGridAndCopiesTheSource)
{
    NoAbort abort;
    NoProgress progress;
    // Random samples leave no smooth area where a shifted or blended pixel could go unnoticed, and
    // the unequal sides, 9 by 8, expose swapped axes.
    auto const source = RandomImage<unsigned char>(Rgb(), IntRect(0, 0, 9, 8), 255, 21);
    SingleChannelImage<unsigned char> guide(source.area);
    GreyPlaneFromImage(source, guide, abort);
    Image<unsigned char> out(Rgb(), source.area);
    EnlargeWithMesh(50, out, source, guide, source.area, out.area, source.area, progress, abort);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(out.PixelAt(x, y)[c], source.PixelAt(x, y)[c]) << x << ", " << y;
}

TEST(MeshEnlargement, TwelveBitWorkingRangeAgainstAFullPrecisionReference)
{
    // What the 16-bit rasterizer's 12-bit working range costs: on a smooth
    // ramp enlarged 3x, level 0, the largest difference from the exact planar
    // interpolation of the same triangles.
    NoAbort abort;
    NoProgress progress;
    // The largest sample is 15 * (997 + 1013) = 30150, so the ramp stays below full scale and
    // nothing is clipped.
    auto const source = MakeImage<unsigned short>(Grey(), IntRect(0, 0, 16, 16), [](int x, int y, int) { return 997 * x + 1013 * y; });
    SingleChannelImage<unsigned short> guide(source.area);
    GreyPlaneFromImage(source, guide, abort);
    TriangleMesh<unsigned short> mesh(source, guide, source.area);
    // Level 0 with no passes leaves the plain mesh. On a plane the choice of diagonal does not
    // matter, so the remaining error comes from the arithmetic.
    mesh.Triangulate(0, 0, progress, abort);
    Image<unsigned short> out(Grey(), IntRect(0, 0, 48, 48));
    mesh.RenderScanline(out, source.area, source.area, out.area, progress, abort);
    int worst = 0;
    // The outermost pixels are left out because they map beyond the source samples: x = 0 lies at
    // (0 - 23.5) / 3 + 7.5 = -0.33. At x = 2 the position is 0.33, inside the first cell.
    for (int y = 2; y < 46; ++y)
        for (int x = 2; x < 46; ++x)
        {
            // A plane: the exact value at the pixel's source position.
            double const fx = (x - 23.5) / 3.0 + 7.5, fy = (y - 23.5) / 3.0 + 7.5;
            worst = std::max(worst, int(std::lround(std::fabs(*out.PixelAt(x, y) - (997 * fx + 1013 * fy)))));
        }
    EXPECT_LE(worst, 12);
    RecordProperty("worst16", worst);
}
