// The pyramid whose levels a sigma filter smooths: without iterations the
// round trip gives back the input, a constant stays constant, smoothing
// lowers the noise, and the noise-variance form needs a noise model.
#include "FilterTestImages.h"
#include "LaplacianSigmaFilter.h"

#include <gtest/gtest.h>

using namespace filtertest;

namespace
{

// The && chain stops at the first step that fails, so a false result doesn't tell which step
// refused. It also keeps the order: nothing is decomposed before initialize() has succeeded.
bool run(LaplacianSigmaFilter& p, BFImageBufferPtr in, BFImageBufferPtr out)
{
    return p.setLevelCount(3) && p.setImages(in, out, IntRect()) && p.initialize() && p.decompose() &&
           p.reconstruct();
}

void pillBox(SigmaFilter2D& f, int iterations)
{
    // Sets the noise model as well, so a test that wants another model must set it after this
    // call.
    f.setNoiseModel(SigmaFilter2D::kPillBox);
    f.setKernelShape(5, 5, false);
    f.setThresholds(0.2f, 0.2f, 0.2f);
    f.iterations = iterations;
    f.computeMode = 0;
}

// Standard deviation of channel 0 as the root of mean square minus squared mean. The area must
// hold at least one pixel, since n is the divisor.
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
    // Squeezes the noise to a fifth of its spread around 0.5: a sample of 0 becomes 0.4 and a
    // sample of 1 becomes 0.6, a gap no wider than the 0.2 thresholds.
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
        // Smoothing has to remove more than a fifth of the deviation, so a mere copy of the input
        // fails here.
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
