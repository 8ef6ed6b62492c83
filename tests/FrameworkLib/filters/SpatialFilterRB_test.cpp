// The row-buffer frame: the ring's mirrored rows and columns, kernels and
// set-ups, row conversions and alpha, refusals; every row-buffer filter on
// tiles, in place and on the whole image; the 2-D and separable filters
// against OpenCV; chaining one filter into another.
#include "BinarySobelFilterRB.h"
#include "DilationFilterRB.h"
#include "ErosionFilterRB.h"
#include "FilterTestImages.h"
#include "GaussianFilterRB.h"
#include "MaximumFilterRB.h"
#include "MeanFilterRB.h"
#include "MedianFilterRB.h"
#include "MinimumFilterRB.h"
#include "SeparableFilterRB.h"
#include "SigmaFilterCircRB.h"
#include "SigmaFilterRB.h"
#include "SobelFilterRB.h"
#include "SpatialFilterRB2d.h"
#include "StdevFilterRB.h"
#include "ThresholdSobelFilterRB.h"
#include "VarianceFilterRB.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <functional>
#include <memory>

using namespace filtertest;

namespace
{

// Records, for each output row, the whole window of output column 0 and
// writes the centre sample.
class RingProbe : public SpatialFilterRB
{
public:
    // The weights are never used by filterRow below; the kernel of ones is set only because it
    // fixes the size of the window.
    RingProbe(int rows, int cols)
    {
        std::vector<float> ones(size_t(rows * cols), 1.0f);
        setKernel(ones.data(), rows, cols, false);
    }
    // Runs once for each output row, so windows[n] belongs to the n-th row of the output area.
    void filterRow() override
    {
        std::vector<float> window;
        // A ring row starts with its border, so index 0 lies cols() / 2 samples left of output
        // column 0. With 5 columns, indices 0 to 4 are columns -2 to 2 relative to the output's
        // left edge.
        for (int r = 0; r < rows(); ++r)
            for (int c = 0; c < cols(); ++c)
                window.push_back(row(r)[c]);
        windows.push_back(window);
        for (int i = 0; i < width(); ++i)
            outputLine()[i] = centreRow()[i];
    }
    std::vector<std::vector<float>> windows;
};

// Samples 100 y + x, as floats of maximum 1.
BFImageBufferPtr coordinateImage(IntRect const& area)
{
    auto b = makeImage(area, 1, 4);
    // A sample names its own place as long as x stays below 100: 203 can only be row 2, column 3.
    // Values far above 1 survive because float images are not clipped.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            setSample(*b, x, y, 0, float(100 * y + x));
    return b;
}

// Builds the expected window row by row, in the order in which RingProbe records it. A repeated
// index stands for a mirrored row or column.
std::vector<float> windowOf(std::vector<int> const& rows, std::vector<int> const& columns)
{
    std::vector<float> w;
    for (int y : rows)
        for (int x : columns)
            w.push_back(float(100 * y + x));
    return w;
}

using Factory = std::function<std::unique_ptr<SpatialFilterRB>()>;

template <class F, class... Args>
Factory make(Args... args)
{
    // The arguments are captured by value, so the factory can be called after make has returned,
    // and each call gives a new filter.
    return [=] { return std::unique_ptr<SpatialFilterRB>(new F(args...)); };
}

// The name appears only in failure messages; create hands ownership of a fresh filter to the
// caller.
struct NamedFilter
{
    char const* name;
    Factory create;
};

std::vector<NamedFilter> everyFilter()
{
    // The lambdas below capture the array by value, which copies its three elements. The pointer
    // they pass to a constructor therefore points into the closure and not into this function's
    // finished frame.
    float const sigmas[3] = {0.2f, 0.3f, 0.4f};
    return {
        {"Sobel", make<SobelFilterRB>()},
        {"BinarySobel", make<BinarySobelFilterRB>(0.5f)},
        {"ThresholdSobel",
         [] {
             auto f = std::make_unique<ThresholdSobelFilterRB>();
             f->setThresholds(0.5f, 0.3f);
             return std::unique_ptr<SpatialFilterRB>(std::move(f));
         }},
        {"Laplacian",
         [] {
             auto f = std::make_unique<SpatialFilterRB2d>();
             f->setLaplacian();
             return std::unique_ptr<SpatialFilterRB>(std::move(f));
         }},
        {"Gaussian",
         [] {
             auto f = std::make_unique<GaussianFilterRB>();
             f->setSigma(21, 1.5f, 0.8f);
             return std::unique_ptr<SpatialFilterRB>(std::move(f));
         }},
        {"Mean", make<MeanFilterRB>(5.0f)},
        {"Median", make<MedianFilterRB>(4.0f)},
        {"Minimum", make<MinimumFilterRB>(3.0f)},
        {"Maximum", make<MaximumFilterRB>(7.0f)},
        {"Stdev", make<StdevFilterRB>(5.0f)},
        {"Variance", make<VarianceFilterRB>(5.0f)},
        {"SigmaCircular", [sigmas] { return std::unique_ptr<SpatialFilterRB>(new SigmaFilterCircRB(2, sigmas, 5.0f)); }},
        {"SigmaBox", [sigmas] { return std::unique_ptr<SpatialFilterRB>(new SigmaFilterRB(5, 3, sigmas)); }},
        {"Erosion",
         [] {
             auto f = std::make_unique<ErosionFilterRB>();
             f->setNormalizedGaussian(1.0f, 1.0f);
             return std::unique_ptr<SpatialFilterRB>(std::move(f));
         }},
        {"Dilation",
         [] {
             auto f = std::make_unique<DilationFilterRB>();
             f->setLine(30.0f, 7.0f);
             return std::unique_ptr<SpatialFilterRB>(std::move(f));
         }},
    };
}

// Filtering starts only if the images were accepted; false means that either step refused.
bool run(SpatialFilterRB& f, BFImageBuffer const& in, BFImageBuffer const& out)
{
    return f.setImages(in, out) && f.filterImage();
}

} // namespace

TEST(SpatialFilterRB, TheRingHoldsMirroredRowsAndColumns)
{
    // Nine columns by eight rows: different sizes, so that swapped axes would show.
    IntRect const area(0, 0, 9, 8);
    auto in = coordinateImage(area);
    auto out = makeImage(area, 1, 4);
    RingProbe probe(5, 5);
    ASSERT_TRUE(run(probe, *in, *out));
    // Fatal on purpose, since front() and back() below need a window that was recorded.
    ASSERT_EQ(probe.windows.size(), 8u);
    // Row 0 needs rows -2 to 2. Rows -2 and -1 mirror to 2 and 1, and the edge row itself is not
    // repeated.
    EXPECT_EQ(probe.windows.front(), windowOf({2, 1, 0, 1, 2}, {2, 1, 0, 1, 2}));
    // Row 7 needs rows 5 to 9, where 8 mirrors to 6 and 9 to 5. The columns are still those around
    // column 0.
    EXPECT_EQ(probe.windows.back(), windowOf({5, 6, 7, 6, 5}, {2, 1, 0, 1, 2}));
    // The probe writes the centre sample, so an unchanged image shows that the window is centred
    // on its output sample.
    EXPECT_TRUE(sameSamples(*out, *in, area));

    // An area inside a larger input reads the real neighbours, mirroring
    // only at the input's edges; in place the rows below still come from
    // the input as it was.
    RingProbe inner(5, 5);
    // The view covers columns 3 to 7 and rows 5 to 7 of the input and writes into it. The probe
    // puts back the value it read, so the input still holds its coordinates afterwards.
    BFImageBuffer view(*in, IntRect(3, 5, 8, 8));
    ASSERT_TRUE(run(inner, *in, view));
    // At row 5, column 3 the window spans rows 3 to 7 and columns 1 to 5, all of them real samples
    // outside or inside the view.
    EXPECT_EQ(inner.windows.front(), windowOf({3, 4, 5, 6, 7}, {1, 2, 3, 4, 5}));
    EXPECT_EQ(inner.windows.back(), windowOf({5, 6, 7, 6, 5}, {1, 2, 3, 4, 5}));

    // An input smaller than the window mirrors, then clamps.
    auto tiny = coordinateImage(IntRect(0, 0, 2, 1));
    auto tinyOut = makeImage(IntRect(0, 0, 2, 1), 1, 4);
    RingProbe wide(5, 7);
    ASSERT_TRUE(run(wide, *tiny, *tinyOut));
    // With columns 0 and 1 alone, columns -3 to 3 read 0, 0, 1, 0, 1, 0, 0. Column -1 mirrors to 1
    // and 2 to 0; -2 mirrors to 2 and again to 0; 3 mirrors to -1, which is clamped to 0.
    EXPECT_EQ(wide.windows.front(), windowOf({0, 0, 0, 0, 0}, {0, 0, 1, 0, 1, 0, 0}));

    // A 1 x 1 kernel reads each output row's own row alone.
    RingProbe single(1, 1);
    ASSERT_TRUE(run(single, *in, *out));
    EXPECT_EQ(single.windows[3], windowOf({3}, {0}));
}

TEST(SpatialFilterRB, KernelsAndSetUps)
{
    SpatialFilterRB2d f;
    EXPECT_EQ(f.rows(), 1);
    // An even size is raised to the next odd one, here 4 to 5, so that the window has a centre
    // row. Zero is refused and the earlier size stays.
    EXPECT_TRUE(f.setRows(4));
    EXPECT_EQ(f.rows(), 5);
    EXPECT_FALSE(f.setRows(0));
    EXPECT_EQ(f.rows(), 5);
    float const nine[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(f.setKernel(nine, 1, 1, false));
    EXPECT_EQ(f.rows(), 1);
    EXPECT_EQ(f.cols(), 1);
    ASSERT_TRUE(f.setKernel(nine, 3, 3, true));
    // The last argument asks for normalisation: nine ones sum to 9, so each weight becomes 1 / 9.
    EXPECT_EQ(f.kernel()[4], 1.0f / 9.0f);
    // New rows enter at the last slot, rows() - 1, and lower slots hold the rows above it.
    EXPECT_EQ(f.currentSlot(), 2);
    // Even sizes and kernels summing to zero are refused, the kernel kept.
    EXPECT_FALSE(f.setKernel(nine, 2, 3, false));
    // The weights sum to 0, so there is nothing to divide by when normalising.
    float const zeroSum[3] = {-1, 0, 1};
    EXPECT_FALSE(f.setKernel(zeroSum, 1, 3, true));
    EXPECT_EQ(f.rows(), 3);
    EXPECT_EQ(f.kernel()[0], 1.0f / 9.0f);

    // Set-ups: a kernel as wide as the area, no images, empty outputs.
    EXPECT_FALSE(f.setupForArea(IntRect(0, 0, 3, 5)));
    EXPECT_TRUE(f.setupForArea(IntRect(0, 0, 4, 5)));
    // Reading starts above the area: half of 3 rows is 1, so the first row is -1 and the expanded
    // area grows by one sample on each side.
    EXPECT_EQ(f.currentRow(), -1);
    EXPECT_EQ(f.expandedArea(), IntRect(-1, -1, 5, 6));
    EXPECT_FALSE(f.filterChannel(0, 0));
    // The same width rule as for areas. The next call has a sufficient width of 5 but no line to
    // write to.
    EXPECT_FALSE(f.setWidth(3));
    EXPECT_FALSE(f.setWidthAndOutputLine(nullptr, 5));
    BFImageBuffer empty(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, 1, 1), 4);
    // Left equals right and top equals bottom, so the output has no samples. After this refusal
    // filterImage has no images to work on.
    BFImageBuffer noArea(empty, IntRect(2, 2, 2, 2));
    EXPECT_FALSE(f.setImages(empty, noArea));
    EXPECT_FALSE(f.filterImage());
}

TEST(SpatialFilterRB, RowsAreConvertedAtEachSampleType)
{
    IntRect const area(0, 0, 4, 3);
    auto in = makeImage(area, 1, 4);
    struct
    {
        int bytes;
        float value, expected;
    } const cases[] = {
        {2, 1.5f, 32768.0f}, {2, -0.25f, 0.0f}, {2, 0.5f, 16384.0f}, {1, 0.5f, 127.0f},
        {1, 2.0f, 255.0f},   {1, NAN, 0.0f},    {4, 1.5f, 1.5f},     {4, -0.25f, -0.25f},
    };
    for (auto const& c : cases)
    {
        auto out = makeImage(area, 1, c.bytes);
        SpatialFilterRB2d f;
        ASSERT_TRUE(f.setImages(*in, *out));
        // Filling the output line by hand tests the conversion in writeRow without any filtering.
        // It has to follow setImages, which gives the filter its width.
        std::fill(f.outputLine(), f.outputLine() + f.width(), c.value);
        ASSERT_TRUE(f.writeRow(1, 0));
        EXPECT_EQ(sampleAt(*out, 2, 1, 0), c.expected) << c.bytes << " " << c.value;
        // The output has rows 0 to 2 and channel 0 only.
        EXPECT_FALSE(f.writeRow(3, 0));
        EXPECT_FALSE(f.writeRow(0, 1));
    }
    // Integer inputs are read on the scale 0..1.
    auto bytes = constantImage(area, 1, 1, 51.0f);
    SpatialFilterRB2d f;
    ASSERT_TRUE(f.setInput(*bytes));
    ASSERT_TRUE(f.loadRow(0, 0));
    // The default 1 x 1 kernel has no border, so index 0 is column 0 itself.
    EXPECT_EQ(f.row(f.currentSlot())[0], 51.0f / 255.0f);
    // Rows outside the expanded area leave the slot as it was.
    f.row(f.currentSlot())[0] = 7.0f;
    // The call succeeds although nothing is read; the marker 7 put into the slot shows this. A
    // channel that does not exist is a failure instead.
    EXPECT_TRUE(f.loadRow(9, 0));
    EXPECT_EQ(f.row(f.currentSlot())[0], 7.0f);
    EXPECT_FALSE(f.loadRow(0, 1));
    // Fed rows are mirrored about their first and last values.
    ASSERT_TRUE(f.setKernel(std::vector<float>(5, 0.2f).data(), 1, 5, false));
    // Six columns and a border of 2 on each side make a ring row of 10 samples.
    ASSERT_TRUE(f.setupForArea(IntRect(0, 0, 6, 1)));
    float const values[3] = {1, 2, 3};
    // The three values go to indices 3 to 5. On the left, positions -1, -2, -3 give 2, 3, 2, the
    // last after mirroring at both ends. On the right, positions 3 and 4 give 2 and 1, and 5 and 6
    // are clamped to the first value, 1.
    ASSERT_TRUE(f.putRow(values, 3, 3));
    EXPECT_EQ(std::vector<float>(f.row(f.currentSlot()), f.row(f.currentSlot()) + 10),
              (std::vector<float>{2, 3, 2, 1, 2, 3, 2, 1, 1, 1}));
    // A border of 8 and three values need 11 samples, one more than the row holds.
    EXPECT_FALSE(f.putRow(values, 8, 3));
}

TEST(SpatialFilterRB, AlphaAndChannels)
{
    IntRect const area(0, 0, 12, 7);
    float const sigmas[3] = {1, 1, 1};
    for (int bytes : {1, 2, 4})
    {
        auto rgba = randomImage(area, 3, bytes, 5u, true);
        auto out = makeImage(area, 3, bytes, true);
        SigmaFilterRB f(3, 1, sigmas);
        ASSERT_TRUE(run(f, *rgba, *out));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(sampleAt(*out, x, y, 3), sampleAt(*rgba, x, y, 3)) << x << "," << y;
        // A grey input without alpha gives an opaque output.
        auto grey = randomImage(area, 1, bytes, 6u);
        auto greyAlpha = makeImage(area, 1, bytes, true);
        ASSERT_TRUE(run(f, *grey, *greyAlpha));
        // Opaque is the maximum of the output's own sample type, so the expected value changes
        // with bytes.
        EXPECT_EQ(sampleAt(*greyAlpha, 11, 6, 1), float(greyAlpha->maxValue));
        EXPECT_EQ(sampleAt(*greyAlpha, 0, 0, 1), float(greyAlpha->maxValue));
    }
    // Channels beyond either image, and more colour channels than the
    // output holds, are refused before anything is written.
    auto rgb = randomImage(area, 3, 4, 7u);
    // The constant 0.25 makes any write to the output visible.
    auto grey = constantImage(area, 1, 4, 0.25f);
    MeanFilterRB mean(3.0f);
    ASSERT_TRUE(mean.setImages(*rgb, *grey));
    // The input has channels 0 to 2 and the output only channel 0. filterImage is refused because
    // three colours do not fit into one.
    EXPECT_FALSE(mean.filterChannel(3, 0));
    EXPECT_FALSE(mean.filterChannel(0, 1));
    EXPECT_FALSE(mean.filterImage());
    EXPECT_EQ(sampleAt(*grey, 5, 5, 0), 0.25f);
    // One channel chosen by the caller is accepted for the same pair of images that filterImage
    // refused.
    EXPECT_TRUE(mean.filterChannel(2, 0));
    EXPECT_NE(sampleAt(*grey, 5, 5, 0), 0.25f);
}

// Tiles of an image (at its edges and inside), filtered into their own
// buffers and in place, equal the whole image filtered, for every filter
// and sample type.
TEST(SpatialFilterRB, TilesAndInPlaceEqualTheWholeImage)
{
    IntRect const area(0, 0, 37, 29);
    // A corner at the top left, an inner tile, a corner at the bottom right, and a single row at
    // the bottom that has real rows above it and mirrored ones below.
    IntRect const tiles[] = {IntRect(0, 0, 12, 10), IntRect(9, 7, 30, 20), IntRect(25, 20, 37, 29),
                             IntRect(0, 28, 37, 29)};
    for (NamedFilter const& named : everyFilter())
        for (int bytes : {1, 4})
        {
            auto in = randomImage(area, 1, bytes, 11u);
            auto whole = makeImage(area, 1, bytes);
            // One filter object serves the whole image and then all the tiles, so setImages must
            // leave nothing behind from the run before.
            auto filter = named.create();
            ASSERT_TRUE(run(*filter, *in, *whole)) << named.name;
            for (IntRect const& tile : tiles)
            {
                // The buffer keeps the tile's coordinates in the whole image, so both are compared
                // at the same x and y.
                auto separate = makeImage(tile, 1, bytes);
                ASSERT_TRUE(run(*filter, *in, *separate));
                EXPECT_TRUE(sameSamples(*separate, *whole, tile)) << named.name << " " << bytes << " " << tile;
                // Filtering in place overwrites the source, so each tile needs a fresh copy.
                // Windows further down still need the overwritten rows, which must come from the
                // ring; only the tile is compared, the rest of the copy being unfiltered.
                auto copy = makeImage(area, 1, bytes);
                copy->CopyFrom(area, *in);
                BFImageBuffer view(*copy, tile);
                ASSERT_TRUE(run(*filter, *copy, view));
                EXPECT_TRUE(sameSamples(*copy, *whole, tile)) << named.name << " in place " << bytes << " " << tile;
            }
        }
}

TEST(SpatialFilterRB, TwoDimensionalAndSeparableMatchOpenCV)
{
    IntRect const area(0, 0, 41, 33);
    auto in = randomImage(area, 1, 4, 21u);
    cv::Mat src = toMat(*in);
    std::mt19937 random(3u);
    // Random weights make the kernels asymmetric, so a flipped or transposed kernel would give
    // another result.
    std::uniform_real_distribution<float> weight(-0.5f, 1.0f);
    struct
    {
        int rows, cols;
    } const sizes[] = {{5, 3}, {1, 7}, {9, 9}, {3, 1}};
    for (auto const& s : sizes)
    {
        std::vector<float> kernel(size_t(s.rows * s.cols)), vertical(size_t(s.rows)), horizontal(size_t(s.cols));
        for (float& v : kernel)
            v = weight(random);
        for (float& v : vertical)
            v = weight(random);
        for (float& v : horizontal)
            v = weight(random);
        SpatialFilterRB2d twoD;
        ASSERT_TRUE(twoD.setKernel(kernel.data(), s.rows, s.cols, false));
        auto out = makeImage(area, 1, 4);
        ASSERT_TRUE(run(twoD, *in, *out));
        cv::Mat expected;
        // filter2D applies the kernel without flipping it. The anchor (-1, -1) means the kernel's
        // centre, and BORDER_REFLECT_101 mirrors without repeating the edge, as the ring does.
        cv::filter2D(src, expected, CV_32F, cv::Mat(s.rows, s.cols, CV_32F, kernel.data()), cv::Point(-1, -1), 0.0,
                     cv::BORDER_REFLECT_101);
        EXPECT_LE(largestDifference(*out, expected, area), 1e-5) << s.rows << "x" << s.cols;

        SeparableFilterRB separable;
        ASSERT_TRUE(separable.setKernels(vertical.data(), s.rows, horizontal.data(), s.cols, false));
        ASSERT_TRUE(run(separable, *in, *out));
        // The order of the kernels differs: setKernels takes the vertical one first, sepFilter2D
        // the horizontal one.
        cv::sepFilter2D(src, expected, CV_32F, cv::Mat(1, s.cols, CV_32F, horizontal.data()),
                        cv::Mat(1, s.rows, CV_32F, vertical.data()), cv::Point(-1, -1), 0.0, cv::BORDER_REFLECT_101);
        EXPECT_LE(largestDifference(*out, expected, area), 1e-5) << s.rows << "x" << s.cols;
    }
    SeparableFilterRB separable;
    float const even[4] = {1, 1, 1, 1};
    // The vertical length 3 is valid but the horizontal length 4 is even. Neither is applied, so
    // rows() stays 1.
    EXPECT_FALSE(separable.setKernels(even, 3, even, 4, true));
    EXPECT_EQ(separable.rows(), 1);
}

// A producer writing its rows straight into a consumer's ring gives what
// filtering the producer's result image gives.
TEST(SpatialFilterRB, ChainedFiltersMatchFilteringAnImageFirst)
{
    IntRect const area(0, 0, 40, 30);
    auto in = randomImage(area, 1, 1, 31u);
    for (IntRect const& target : {area, IntRect(6, 4, 31, 25)})
    {
        BinarySobelFilterRB sobel(0.5f);
        auto edges = makeImage(area, 1, 4);
        ASSERT_TRUE(run(sobel, *in, *edges));
        GaussianFilterRB gauss;
        gauss.setSigma(21, 1.2f, 1.2f);
        auto expected = makeImage(target, 1, 4);
        ASSERT_TRUE(run(gauss, *edges, *expected));

        // The consumer is set up first, because the producer must deliver rows for its expanded
        // area and not just for the target.
        ASSERT_TRUE(gauss.setupForArea(target));
        ASSERT_TRUE(sobel.setInputAndDownstream(*in, gauss));
        // Loads the producer's first rows, so that one more loadCurrentRow in each pass completes
        // its window.
        ASSERT_TRUE(sobel.prime(0));
        auto chained = makeImage(target, 1, 4);
        int filled = 0, written = 0;
        // y only counts the passes. With a consumer window of 5 rows and a target of 30 there
        // would be 34 passes, the first 4 of which only fill the ring.
        for (int y = gauss.expandedArea().top; y < gauss.expandedArea().bottom; ++y)
        {
            // The address has to be fetched again in each pass, since gauss.rotate() changes which
            // buffer the current slot refers to.
            ASSERT_TRUE(sobel.setOutputLine(gauss.row(gauss.currentSlot())));
            ASSERT_TRUE(sobel.loadCurrentRow(0));
            sobel.filterRow();
            sobel.rotate();
            sobel.advanceCurrentRow();
            // Runs once, when the ring is first full and before the first filterRow.
            if (++filled == gauss.rows())
                gauss.filterRowsHorizontally();
            if (filled >= gauss.rows())
            {
                gauss.filterRow();
                for (int i = 0; i < gauss.width(); ++i)
                    setSample(*chained, target.left + i, target.top + written, 0, gauss.outputLine()[i]);
                ++written;
            }
            // Rotates in the filling passes too; otherwise the next row would overwrite the one
            // just written.
            gauss.rotate();
        }
        ASSERT_EQ(written, target.Height());
        EXPECT_LE(largestDifference(*chained, toMat(*expected), target), 1e-6) << target;
    }
}

// Rows fed by the caller (set up for an area, each row put into the current
// slot with its borders mirrored) give what reading them from the image gives.
TEST(SpatialFilterRB, RowsFedByTheCallerMatchRowsReadFromTheImage)
{
    IntRect const area(0, 0, 31, 23);
    auto in = randomImage(area, 1, 4, 41u);
    auto expected = makeImage(area, 1, 4);
    MedianFilterRB read(5.0f);
    ASSERT_TRUE(run(read, *in, *expected));

    MedianFilterRB fed(5.0f);
    ASSERT_TRUE(fed.setupForArea(area));
    // putRow needs the border as well, to know where in the ring row the first value goes.
    int const half = fed.cols() / 2;
    std::vector<float> values(size_t(area.Width()));
    auto feed = [&](int y) {
        // The caller mirrors the rows, putRow the columns. The limits are inclusive: with 23 rows,
        // y = -1 reads row 1 and y = 23 reads row 21.
        int const source = mirroredIndex(y, area.top, area.bottom - 1);
        for (int x = 0; x < area.Width(); ++x)
            values[size_t(x)] = sampleAt(*in, x, source, 0);
        return fed.putRow(values.data(), half, area.Width());
    };
    auto result = makeImage(area, 1, 4);
    int written = 0;
    for (int y = fed.expandedArea().top; y < fed.expandedArea().bottom; ++y)
    {
        ASSERT_TRUE(feed(y));
        // True from the pass in which the ring holds rows() rows. With 5 rows the expanded area
        // starts at -2, so the first output, row 0, appears at y = 2.
        if (y >= fed.expandedArea().top + fed.rows() - 1)
        {
            fed.filterRow();
            std::vector<float> line(size_t(area.Width()));
            ASSERT_TRUE(fed.copyOutputLine(line.data(), area.Width()));
            for (int x = 0; x < area.Width(); ++x)
                setSample(*result, x, written, 0, line[size_t(x)]);
            ++written;
        }
        fed.rotate();
    }
    ASSERT_EQ(written, area.Height());
    EXPECT_TRUE(sameSamples(*result, *expected, area));
    EXPECT_FALSE(fed.copyOutputLine(values.data(), area.Width() + 1));
}
