// The pyramid whose levels a sigma filter smooths: without iterations the
// round trip gives back the input, a constant stays constant, smoothing
// lowers the noise, and the noise-variance form needs a noise model, whose
// per-level noise factor each level's filter takes.
#include "ElectronicNoiseModel.h"
#include "FilterTestImages.h"
#include "LaplacianSigmaFilter.h"
#include "ReferenceCamera.h"

#include <gtest/gtest.h>

using namespace filtertest;

namespace
{

bool run(LaplacianSigmaFilter& p, BFImageBufferPtr in, BFImageBufferPtr out)
{
    return p.setLevelCount(3) && p.setImages(in, out, IntRect()) && p.initialize() && p.decompose() &&
           p.reconstruct();
}

void pillBox(SigmaFilter2D& f, int iterations)
{
    f.setNoiseModel(SigmaFilter2D::kPillBox);
    f.setKernelShape(5, 5, false);
    f.setThresholds(0.2f, 0.2f, 0.2f);
    f.iterations = iterations;
    f.computeMode = 0;
}

double deviation(BFImageBuffer const& b)
{
    double sum = 0.0, squares = 0.0;
    int n = 0;
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x, ++n)
        {
            double const v = sampleAt(b, x, y, 0);
            sum += v;
            squares += v * v;
        }
    return std::sqrt(squares / n - (sum / n) * (sum / n));
}

}  // namespace

TEST(LaplacianSigmaFilter, LevelsSmoothedByTheSigmaFilter)
{
    IntRect const area(0, 0, 96, 64);
    auto in = randomImage(area, 1, 4, 800);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            setSample(*in, x, y, 0, 0.4f + 0.2f * sampleAt(*in, x, y, 0));
    {
        LaplacianSigmaFilter p;
        pillBox(p.sigmaFilter, 0);
        auto out = makeImage(area, 1, 4);
        ASSERT_TRUE(run(p, in, out));
        EXPECT_LE(largestDifference(*out, toMat(*in), area), 1e-5);
    }
    {
        LaplacianSigmaFilter p;
        pillBox(p.sigmaFilter, 3);
        auto flat = constantImage(area, 1, 4, 0.5f);
        auto out = makeImage(area, 1, 4);
        ASSERT_TRUE(run(p, flat, out));
        EXPECT_LE(largestDifference(*out, toMat(*flat), area), 1e-5);
        auto smooth = makeImage(area, 1, 4);
        ASSERT_TRUE(run(p, in, smooth));
        EXPECT_LT(deviation(*smooth), 0.8 * deviation(*in));
    }
    {
        LaplacianSigmaFilter p;
        pillBox(p.sigmaFilter, 1);
        p.sigmaFilter.setNoiseModel(1);
        auto out = makeImage(area, 1, 4);
        EXPECT_FALSE(run(p, in, out));
    }
}

namespace
{

// Records, for every level it filters, the level and the variance divisor
// the sigma filter was given.
class RecordingPyramid : public LaplacianSigmaFilter
{
public:
    bool filter() override
    {
        bool const done = LaplacianSigmaFilter::filter();
        levelsSeen.push_back(currentLevel);
        divisors.push_back(sigmaFilter.varianceDivisor);
        return done;
    }
    std::vector<int> levelsSeen;
    std::vector<float> divisors;
};

}  // namespace

// With a real camera noise model each level's sigma filter takes the squared
// noise factor of max(level, log2(scale)), interpolated between the model's
// level factors; a noisier (higher-ISO) model smooths more.
TEST(LaplacianSigmaFilter, EachLevelTakesItsNoiseFactor)
{
    ElectronicNoiseModel model;
    ASSERT_TRUE(model.setCameraData(referenceCamera()));
    ASSERT_TRUE(model.setIso(65535, 800.0f));
    ASSERT_TRUE(model.hasTables() || model.buildTables());
    // The model's level factors: 1, then growing by 1.28 and 1.41.
    double const f0 = 1.0, f1 = 1.28, f2 = 1.28 * 1.41;
    IntRect const area(0, 0, 96, 64);
    auto in = randomImage(area, 1, 2, 810);
    struct
    {
        float scale;
        double factors[3];
    } const cases[] = {{1.0f, {f0, f1, f2}}, {2.0f, {f1, f1, f2}}, {std::sqrt(8.0f), {(f1 + f2) / 2, (f1 + f2) / 2, f2}}};
    for (auto const& c : cases)
    {
        RecordingPyramid p;
        pillBox(p.sigmaFilter, 1);
        p.sigmaFilter.setNoiseModel(1);
        p.noiseModel = &model;
        p.scaleFactor = c.scale;
        auto out = makeImage(area, 1, 4);
        ASSERT_TRUE(run(p, in, out)) << c.scale;
        ASSERT_EQ(p.levelsSeen, (std::vector<int>{0, 1, 2}));
        for (int level = 0; level < 3; ++level)
            EXPECT_NEAR(p.divisors[size_t(level)], c.factors[level] * c.factors[level], 1e-4) << c.scale << " " << level;
    }

    // A mid-grey image with mild noise: the noisier model smooths it more.
    auto grey = makeImage(area, 1, 2);
    std::mt19937 random(811u);
    std::normal_distribution<float> noise(0.0f, 150.0f);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            setSample(*grey, x, y, 0, std::round(8000.0f + noise(random)));
    double deviations[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        ElectronicNoiseModel m;
        ASSERT_TRUE(m.setCameraData(referenceCamera()));
        ASSERT_TRUE(m.setIso(65535, i == 0 ? 200.0f : 6400.0f));
        ASSERT_TRUE(m.hasTables() || m.buildTables());
        LaplacianSigmaFilter p;
        pillBox(p.sigmaFilter, 2);
        p.sigmaFilter.setNoiseModel(1);
        p.noiseModel = &m;
        auto out = makeImage(area, 1, 4);
        ASSERT_TRUE(run(p, grey, out));
        deviations[i] = deviation(*out);
    }
    EXPECT_LT(deviations[1], 0.5 * deviations[0]) << deviations[0] << " " << deviations[1];
}
