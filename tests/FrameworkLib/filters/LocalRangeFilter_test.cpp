// The local range signal against a brute-force range over the disc, an
// independent Gaussian blur and the logistic curve evaluated directly.
#include "FilterTestImages.h"
#include "PyramidFilterReferences.h"
#include "LocalRangeFilter.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace filtertest;
using namespace pyramidtest;

namespace
{

// Range over the disc of radius r, coordinates mirrored without repeating the edge.
cv::Mat bruteForceRange(BFImageBuffer const& in, float r)
{
    IntRect const a = in.area;
    int const h = int(r);
    cv::Mat m(a.Height(), a.Width(), CV_32F);
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            // The centre offset is always inside the disc, so both start values are replaced.
            float high = -1e30f, low = 1e30f;
            for (int dy = -h; dy <= h; ++dy)
                for (int dx = -h; dx <= h; ++dx)
                {
                    // The rim belongs to the disc. For r = 2.5 the limit is 6.25, so offset (2, 1)
                    // with 5 counts and (2, 2) with 8 does not, which leaves 21 samples.
                    if (float(dx * dx + dy * dy) > r * r)
                        continue;
                    // The upper limit is the last valid coordinate, hence right - 1 and not right.
                    int const u = SpatialFilter2D::mirrorCoordinate(x + dx, a.left, a.right - 1);
                    int const v = SpatialFilter2D::mirrorCoordinate(y + dy, a.top, a.bottom - 1);
                    high = std::max(high, sampleAt(in, u, v, 0));
                    low = std::min(low, sampleAt(in, u, v, 0));
                }
            m.at<float>(y - a.top, x - a.left) = high - low;
        }
    return m;
}

}  // namespace

TEST(LocalRangeFilter, DiscAndBlurSizes)
{
    struct Case
    {
        float radius, sigma;
        int side, taps;
        float storedRadius, storedSigma;
        int blurWindow;
    };
    // The side is twice the radius rounded up, plus 1, so radius 2.5 gives 7 with an outer ring
    // that holds no ones. A radius of 0.5 is raised to 1 and a sigma of 0.5 to 0.6, which leaves
    // the smallest disc, a cross of 5.
    Case const cases[] = {{2.5f, 1.2f, 7, 21, 2.5f, 1.2f, 7},
                          {1.5f, 1.0f, 5, 9, 1.5f, 1.0f, 5},
                          {0.5f, 0.5f, 3, 5, 1.0f, 0.6f, 3}};
    for (Case const& c : cases)
    {
        LocalRangeFilter f;
        ASSERT_TRUE(f.setRadiusAndSigma(c.radius, c.sigma));
        EXPECT_EQ(f.kernelColumns, c.side) << c.radius;
        EXPECT_EQ(int(std::count(f.kernelValues.begin(), f.kernelValues.end(), 1.0f)), c.taps) << c.radius;
        EXPECT_EQ(f.radius, c.storedRadius);
        EXPECT_EQ(f.preBlurSigma, c.storedSigma);
        EXPECT_EQ(f.preBlurWindow, c.blurWindow);
        EXPECT_EQ(f.blurFilter.kernelColumns, c.blurWindow) << c.radius;
        EXPECT_EQ(f.window, 5);
    }
}

TEST(LocalRangeFilter, MatchesTheBruteForceSignal)
{
    struct Case
    {
        float radius, sigma;
        bool shaper;
    };
    Case const cases[] = {{2.5f, 1.2f, false}, {1.5f, 1.0f, true}, {3.0f, 0.8f, true}};
    IntRect const area(4, 2, 61, 45);
    auto in = randomImage(area, 1, 4, 9);
    // The step of 3000 right of x = 30 gives discs that cross it a larger range than the texture
    // alone.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            setSample(*in, x, y, 0, 12000.0f + 4000.0f * sampleAt(*in, x, y, 0) + (x > 30 ? 3000.0f : 0.0f));
    for (Case const& c : cases)
    {
        LocalRangeFilter f;
        ASSERT_TRUE(f.setRadiusAndSigma(c.radius, c.sigma));
        ASSERT_TRUE(f.setShaperTable(65536, 2.0f, 1.0f));
        f.shaperEnable = c.shaper ? 1.0f : 0.0f;
        auto out = makeImage(area, 1, 4);
        ASSERT_TRUE(f.setImages(in, out, IntRect()));
        ASSERT_TRUE(f.filter());
        // The reference takes the radius, window and sigma the filter stored; that these are right
        // is checked by the sizes test above.
        cv::Mat const expected = gaussian(bruteForceRange(*in, f.radius), f.preBlurWindow, f.preBlurSigma);
        double worst = 0.0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                float const r = expected.at<float>(y - area.top, x - area.left);
                // The range is divided by 1000 before it enters the curve, so 2000 is looked up at
                // 2. Without the shaper the output is the plain range in image units, and its
                // error is divided by 1000 so that one tolerance serves both.
                float const want = c.shaper ? logistic(r / 1000.0f, 2.0f, 1.0f) : r;
                float const scale = c.shaper ? 1.0f : 1000.0f;
                worst = std::max(worst, double(std::abs(sampleAt(*out, x, y, 0) - want)) / scale);
            }
        EXPECT_LE(worst, 1e-4) << c.radius;
    }
}

TEST(LocalRangeFilter, EdgeCasesAndRefusals)
{
    IntRect const area(0, 0, 20, 16);
    // A constant image, negative included: no range anywhere, the border band too.
    for (float v : {15000.0f, -300.0f})
    {
        LocalRangeFilter f;
        ASSERT_TRUE(f.setRadiusAndSigma(2.5f, 1.2f));
        // With the shaper off the output is the range itself, so it can be compared with zero
        // directly.
        f.shaperEnable = 0.0f;
        auto in = constantImage(area, 1, 4, v);
        auto out = makeImage(area, 1, 4);
        ASSERT_TRUE(f.setImages(in, out, IntRect()) && f.filter());
        EXPECT_LE(largestDifference(*out, cv::Mat::zeros(16, 20, CV_32F), area), 1e-3) << v;
    }
    // The table's ends: 0 at 0, the last entry (1) at and beyond its range.
    LocalRangeFilter f;
    // The filter has a usable table before setShaperTable is called. The last argument scales the
    // input, so the table ends at 1000 times its range, and 1e9 must stop at the last entry
    // instead of reading past it.
    EXPECT_EQ(LocalRangeFilter::shaperLookup(f.shaperTable, 0.0f, 1000.0f), 0.0f);
    EXPECT_FLOAT_EQ(LocalRangeFilter::shaperLookup(f.shaperTable, 1000.0f * f.shaperTable.range, 1000.0f), 1.0f);
    EXPECT_FLOAT_EQ(LocalRangeFilter::shaperLookup(f.shaperTable, 1e9f, 1000.0f), 1.0f);
    float x0, s, y0, scaler;
    f.shaperParameters(x0, s, y0, scaler);
    EXPECT_EQ(x0, 3.0f);
    EXPECT_FLOAT_EQ(s, 1.73f);

    // No disc yet, or samples that are not float: refused.
    auto in = constantImage(area, 1, 4, 100.0f);
    auto out = makeImage(area, 1, 4);
    // Setting the images succeeds without a disc; it is filter that refuses. Giving the radius
    // afterwards is enough, and the images need not be set again.
    ASSERT_TRUE(f.setImages(in, out, IntRect()));
    EXPECT_FALSE(f.filter());
    ASSERT_TRUE(f.setRadiusAndSigma(1.5f, 1.0f));
    EXPECT_TRUE(f.filter());
    auto out16 = makeImage(area, 1, 2);
    // 16-bit images are accepted here too, and the refusal again comes only from filter, so its
    // result has to be checked.
    ASSERT_TRUE(f.setImages(constantImage(area, 1, 2, 100.0f), out16, IntRect()));
    EXPECT_FALSE(f.filter());
}
