// The window filters of the row-buffer family (mean, median, minimum,
// maximum, deviation, variance and the two sigma means) against a
// brute-force loop over the same mirrored windows; the disc masks; the
// degenerate windows.
#include "FilterTestImages.h"
#include "MaximumFilterRB.h"
#include "MeanFilterRB.h"
#include "MedianFilterRB.h"
#include "MinimumFilterRB.h"
#include "SigmaFilterCircRB.h"
#include "SigmaFilterRB.h"
#include "StdevFilterRB.h"
#include "VarianceFilterRB.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

using namespace filtertest;

namespace
{

// The 0.0 start value makes std::accumulate add in double; a 0.0f there would round the running
// sum to float at each step. The windows passed in have at least one value, as an empty one would
// divide zero by zero.
double meanOf(std::vector<float> const& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// Divides by the number of values, not by one less, so it is the variance of the window itself:
// {1, 3} has mean 2 and variance (1 + 1) / 2 = 1. The stdev case takes its square root.
double varianceOf(std::vector<float> const& v)
{
    double const m = meanOf(v);
    double s = 0.0;
    for (float x : v)
        s += (double(x) - m) * (double(x) - m);
    return s / double(v.size());
}

// In single precision, as the filters compute it: an 8-bit window holds
// many equal values, so a boundary case decides which of them count.
double sigmaMeanOf(std::vector<float> const& v, double centre, double sigma, int iterations)
{
    // The centre sample is only the first estimate. Each pass averages the values closer than
    // sigma to the estimate and recentres on that average. With 0.1, 0.2 and 0.5 around centre 0.1
    // and sigma 0.15, the first pass takes 0.1 and 0.2 and moves to 0.15; 0.5 stays out.
    float estimate = float(centre);
    for (int i = 0; i < iterations; ++i)
    {
        float sum = 0.0f;
        int count = 0;
        for (float x : v)
            if (std::abs(x - estimate) < float(sigma))
            {
                sum += x;
                ++count;
            }
        // If no value is within sigma this is 0 / 0, a NaN, and it stays NaN in later passes
        // because comparisons with NaN are false.
        estimate = sum / float(count);
    }
    return estimate;
}

using Reduce = std::function<double(std::vector<float>, double centre)>;

// One filter and its reference. The factory gives a new filter on each call, so no state carries
// over between sample depths. The reference gets its own copy of the window, which lets the median
// cases sort it, and the centre sample, which the sigma cases need.
struct WindowCase
{
    char const* name;
    std::function<std::unique_ptr<SpatialFilterRB>()> create;
    Reduce expected;
};

} // namespace

TEST(CircularFilterRB, DiscMasks)
{
    // An even diameter is widened to the next odd size so that the mask has a centre: 4 gives 5 x
    // 5. Small discs are not always round: 2 is a plus of 5 members, 3 fills its whole 3 x 3 box,
    // and 5 loses just the four corners, 25 - 4 = 21.
    struct
    {
        float diameter;
        int size, members;
    } const cases[] = {{1, 1, 1}, {2, 3, 5}, {3, 3, 9}, {4, 5, 13}, {5, 5, 21}, {7, 7, 37}, {11, 11, 97}, {0.4f, 1, 1}};
    for (auto const& c : cases)
    {
        MeanFilterRB f(c.diameter);
        EXPECT_EQ(f.rows(), c.size) << c.diameter;
        EXPECT_EQ(f.cols(), c.size) << c.diameter;
        float members = 0;
        for (int i = 0; i < c.size * c.size; ++i)
            members += f.kernel()[i];
        EXPECT_EQ(members, float(c.members)) << c.diameter;
    }
    MeanFilterRB f(11.0f);
    // Members per mask row. They add up to 2 * (5 + 7 + 9) + 5 * 11 = 97, the count expected for
    // diameter 11 above and for the offset table below.
    int const expectedRow[11] = {5, 7, 9, 11, 11, 11, 11, 11, 9, 7, 5};
    for (int r = 0; r < 11; ++r)
    {
        float count = 0;
        for (int c = 0; c < 11; ++c)
            count += f.kernel()[r * 11 + c];
        EXPECT_EQ(count, float(expectedRow[r])) << r;
    }
    // The offset table follows the ring's rotation: one entry per member.
    ASSERT_TRUE(f.setWidth(20));
    f.buildOffsets();
    EXPECT_EQ(f.offsetCount(), 97);
    // Kept by value, because the table is built again after the rotation and its first entry must
    // then differ.
    int const first = f.offsets()[0];
    f.rotate();
    f.buildOffsets();
    EXPECT_NE(f.offsets()[0], first);
}

TEST(CircularFilterRB, WindowFiltersMatchABruteForceLoop)
{
    // The images in this test have one channel, so the references use the first sigma, 0.15.
    float const sigmas[3] = {0.15f, 0.3f, 1e6f};
    std::vector<WindowCase> const cases = {
        {"mean", [] { return std::unique_ptr<SpatialFilterRB>(new MeanFilterRB(5.0f)); },
         [](std::vector<float> v, double) { return meanOf(v); }},
        {"median odd", [] { return std::unique_ptr<SpatialFilterRB>(new MedianFilterRB(7.0f)); },
         [](std::vector<float> v, double) {
             // The 7-pixel disc has 37 members, an odd count, so index 37 / 2 = 18 is the exact
             // middle of the sorted window.
             std::sort(v.begin(), v.end());
             return double(v[v.size() / 2]);
         }},
        {"median even (4 x 4 box)",
         [] {
             // The disc given to the constructor is a placeholder, replaced by setKernel. Clearing
             // the first row and the first column of the 5 x 5 mask leaves 25 - 9 = 16 members, an
             // even count placed off centre.
             auto f = std::make_unique<MedianFilterRB>(1.0f);
             std::vector<float> box(25, 1.0f);
             for (int i = 0; i < 5; ++i)
                 box[size_t(i)] = 0.0f;
             box[5] = box[10] = box[15] = box[20] = 0.0f;
             f->setKernel(box.data(), 5, 5, false);
             return std::unique_ptr<SpatialFilterRB>(std::move(f));
         },
         [](std::vector<float> v, double) {
             std::sort(v.begin(), v.end());
             // With 16 values there are two middle ones, at 7 and 8; the filter is expected to
             // return the lower, not their average.
             return double(v[v.size() / 2 - 1]);
         }},
        {"minimum", [] { return std::unique_ptr<SpatialFilterRB>(new MinimumFilterRB(4.0f)); },
         [](std::vector<float> v, double) { return double(*std::min_element(v.begin(), v.end())); }},
        {"maximum", [] { return std::unique_ptr<SpatialFilterRB>(new MaximumFilterRB(11.0f)); },
         [](std::vector<float> v, double) { return double(*std::max_element(v.begin(), v.end())); }},
        {"stdev", [] { return std::unique_ptr<SpatialFilterRB>(new StdevFilterRB(5.0f)); },
         [](std::vector<float> v, double) { return std::sqrt(varianceOf(v)); }},
        {"variance", [] { return std::unique_ptr<SpatialFilterRB>(new VarianceFilterRB(3.0f)); },
         [](std::vector<float> v, double) { return varianceOf(v); }},
        {"sigma disc", [sigmas] { return std::unique_ptr<SpatialFilterRB>(new SigmaFilterCircRB(3, sigmas, 7.0f)); },
         [](std::vector<float> v, double centre) { return sigmaMeanOf(v, centre, 0.15, 3); }},
        {"sigma box", [sigmas] { return std::unique_ptr<SpatialFilterRB>(new SigmaFilterRB(4, 0, sigmas)); },
         [](std::vector<float> v, double centre) { return sigmaMeanOf(v, centre, 0.15, 1); }},
    };
    // An origin away from zero shows up any mix of image coordinates and buffer indices.
    IntRect const area(3, 2, 30, 24);
    for (int bytes : {1, 2, 4})
    {
        auto in = randomImage(area, 1, bytes, 41u + unsigned(bytes));
        for (WindowCase const& c : cases)
        {
            auto f = c.create();
            auto out = makeImage(area, 1, 4);
            ASSERT_TRUE(f->setImages(*in, *out) && f->filterImage()) << c.name;
            // The reference uses the filter's own mask, so this test checks the arithmetic and the
            // mirrored edges; the shape of the discs is checked in DiscMasks.
            std::vector<float> const kernel(f->kernel(), f->kernel() + f->rows() * f->cols());
            double worst = 0.0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                {
                    auto const values = windowValues(*in, x, y, 0, kernel, f->rows(), f->cols(),
                                                     [](float k) { return k > 0.0f; });
                    double const expected = c.expected(values, mirroredSample(*in, x, y, 0));
                    worst = std::max(worst, std::abs(double(sampleAt(*out, x, y, 0)) - expected));
                }
            EXPECT_LE(worst, 2e-6) << c.name << " " << bytes;
        }
    }
}

TEST(CircularFilterRB, DegenerateWindows)
{
    IntRect const area(0, 0, 8, 6);
    auto in = randomImage(area, 1, 4, 51u);
    // A mask without members: the mean becomes 0 / 0, minimum and maximum keep their start values
    // of 1e30 and -1e30, and the median falls back to the centre sample.
    std::vector<float> const none(9, 0.0f);
    struct
    {
        char const* name;
        std::unique_ptr<SpatialFilterRB> filter;
        float expected;  // NaN: not a number; 2: the centre sample
    } cases[] = {
        {"mean", std::make_unique<MeanFilterRB>(3.0f), NAN},
        {"minimum", std::make_unique<MinimumFilterRB>(3.0f), 1e30f},
        {"maximum", std::make_unique<MaximumFilterRB>(3.0f), -1e30f},
        {"median", std::make_unique<MedianFilterRB>(3.0f), 2.0f},
    };
    for (auto& c : cases)
    {
        ASSERT_TRUE(c.filter->setKernel(none.data(), 3, 3, false));
        auto out = makeImage(area, 1, 4);
        ASSERT_TRUE(c.filter->setImages(*in, *out) && c.filter->filterImage());
        float const v = sampleAt(*out, 4, 3, 0);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(v)) << c.name;
        else
            EXPECT_EQ(v, c.expected == 2.0f ? sampleAt(*in, 4, 3, 0) : c.expected) << c.name;
    }
    // A constant window: the median is the constant, the deviation 0.
    auto flat = constantImage(area, 1, 4, 0.3f);
    // With a reach of 5 pixels, the window at corner (0, 0) lies largely outside the 8 x 6 image,
    // so mirrored samples are covered too.
    MedianFilterRB median(11.0f);
    StdevFilterRB stdev(5.0f);
    for (SpatialFilterRB* f : {static_cast<SpatialFilterRB*>(&median), static_cast<SpatialFilterRB*>(&stdev)})
    {
        auto out = makeImage(area, 1, 4);
        ASSERT_TRUE(f->setImages(*flat, *out) && f->filterImage());
        EXPECT_EQ(sampleAt(*out, 0, 0, 0), f == &median ? 0.3f : 0.0f);
    }
    float values[6] = {5, 1, 4, 2, 3, 0};
    // The rank counts from zero: sorted, the values are 0 to 5 and index 2 holds 2.
    EXPECT_EQ(MedianFilterRB::select(values, 6, 2), 2.0f);
}

TEST(SigmaFilterRB, SizesSigmasAndIterations)
{
    float const sigmas[3] = {0.0f, 1e6f, 0.5f};
    // Box sizes go up to the next odd number and are at least 3, so 4 becomes 5 and 0 becomes 3;
    // an iteration count of 0 still runs once. The "sigma box" case above relies on both.
    struct
    {
        int size, iterations, box, runs;
    } const cases[] = {{0, 0, 3, 1}, {1, 1, 3, 1}, {2, 5, 3, 5}, {3, 2, 3, 2}, {4, 1, 5, 1}, {5, 1, 5, 1}, {6, 1, 7, 1}};
    for (auto const& c : cases)
    {
        SigmaFilterRB f(c.size, c.iterations, sigmas);
        EXPECT_EQ(f.size(), c.box) << c.size;
        EXPECT_EQ(f.rows(), c.box) << c.size;
        EXPECT_EQ(f.iterations(), c.runs) << c.iterations;
    }
    // Sigma 0 admits nothing; a huge sigma is the box mean; channels past
    // the third use the third sigma.
    IntRect const area(0, 0, 9, 9);
    auto in = randomImage(area, 4, 4, 61u);
    auto out = makeImage(area, 4, 4);
    SigmaFilterRB f(5, 1, sigmas);
    ASSERT_TRUE(f.setImages(*in, *out) && f.filterImage());
    EXPECT_TRUE(std::isnan(sampleAt(*out, 4, 4, 0)));
    std::vector<float> const box(25, 1.0f);
    // Channel 1 has sigma 1e6, which admits the whole box. Around (4, 4) the 5 x 5 window spans 2
    // to 6 and needs no mirroring in a 9 x 9 image.
    auto const values = windowValues(*in, 4, 4, 1, box, 5, 5, [](float) { return true; });
    EXPECT_NEAR(sampleAt(*out, 4, 4, 1), meanOf(values), 1e-6);
    EXPECT_EQ(f.sigma(3), 0.5f);
}
