/*
 * Tests the median zone filter from its parts up to whole runs. The small median routines are
 * compared with a sort, and the weighting and combining of estimates with a calculation by hand.
 * Whole runs then filter synthetic images, mostly through the shared helpers: filled makes the
 * input, NoiseTables the variances, and run sets up a new filter for each call. Some runs are
 * compared with each other (sample type, thread count, mirrored border), others with values worked
 * out from the formulas. Those values depend on the strengths set in configure, so a change there
 * changes them too.
 */
#include "DirectionalMedianZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Takes its own copy because nth_element reorders the data, and needs at least one value. For an
// even count the upper middle value is saved before the second partition moves things: {5, 1, 4,
// 2} gives upper 4, then lower 2, and the result 3. Averaging in double keeps the reference free
// of float rounding.
double exactMedian(std::vector<float> v)
{
    size_t const n = v.size();
    std::nth_element(v.begin(), v.begin() + long(n / 2), v.end());
    double const upper = v[n / 2];
    if (n & 1)
        return upper;
    std::nth_element(v.begin(), v.begin() + long(n / 2 - 1), v.end());
    return 0.5 * (double(v[n / 2 - 1]) + upper);
}

// Every array of n values drawn from {0, 1, 2} (all orders, with ties).
template <typename F>
void forAllSmallArrays(int n, F const& f)
{
    int total = 1;
    for (int i = 0; i < n; ++i)
        total *= 3;
    // Each code is read as a number in base three, lowest digit first: with n = 3, code 5 gives
    // {2, 1, 0}. Three values give 27 arrays and five give 243.
    for (int code = 0; code < total; ++code)
    {
        std::vector<float> v(static_cast<size_t>(n));
        int rest = code;
        for (int i = 0; i < n; ++i, rest /= 3)
            v[size_t(i)] = float(rest % 3);
        f(v);
    }
}

// The linear noise law of a camera: variance = value x 0.5 + 20, per channel.
struct NoiseTables
{
    // The table is indexed by sample value: with the defaults, a sample of 4000 has variance 2020.
    // Slope 0 gives every sample the same variance.
    NoiseTables(float slope = 0.5f, float offset = 20.0f)
        : values(DirectionalMedianZone::kVarianceTableSize)
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(i) * slope + offset;
    }
    // Only pointers are handed over, so this object must outlive the filter and its vector must
    // not be resized.
    void attach(NoiseFilter2D& f) const
    {
        for (float const*& t : f.varianceTables)
            t = values.data();
    }
    std::vector<float> values;
};

BFImageBufferPtr makeImage(int width, int height, int bytes, int channels = 3)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, channels, false),
                                           IntRect(0, 0, width, height), bytes, false);
}

// Two bytes store the value as uint16_t, which drops fractions and needs values from 0 to 65535.
// Any other size is written as float, so pass 4.
template <typename G>
BFImageBufferPtr filled(int width, int height, int bytes, G const& value, int channels = 3)
{
    BFImageBufferPtr b = makeImage(width, height, bytes, channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                float const v = value(x, y, c);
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

struct Mode
{
    const char* name;
    int method;
    int window;
    int colorSpace;
};
// Tests pick entries by position: 2 is the zonal 3x3 mode and 6 the dark mode. Keep the order or
// adjust those indices. The LCC entries need color space 1, since the filter refuses a mode and
// color space that do not match.
const Mode kModes[] = {
    {"signal-independent 3", 0, 3, 0}, {"signal-independent 5", 0, 5, 0}, {"zonal 3x3", 1, 3, 0},
    {"zonal 5x5", 2, 5, 0},            {"LCC 3", 6, 3, 1},               {"LCC 5", 7, 5, 1},
    {"dark 5x5", 3, 5, 0},             {"area 3", 5, 3, 0},              {"area 5", 5, 5, 0},
};

// Sets both sigmas and tables, so one setup serves every mode. The luma strength of 1.5 reappears
// in the hand calculation for the thin line.
void configure(DirectionalMedianZone& f, Mode const& m, NoiseTables const& tables)
{
    f.setMethod(m.method);
    f.setWindowSize(m.window, false);
    f.colorSpace = m.colorSpace;
    f.setNoiseSigmas(30.0f, 30.0f, 30.0f);
    f.setLumaStrength(1.5f);
    f.setChromaStrength(2.0f);
    f.lumaMaxPyramidLevel = 3;
    f.chromaMaxPyramidLevel = 3;
    f.useAverageLowValues = true;
    f.useMedianLowValues = true;
    f.lowValueSNR = 40.0f;
    tables.attach(f);
}

// Noisy texture with an edge, reproducible.
float texture(int x, int y, int c)
{
    // Unsigned arithmetic wraps by definition, so the hash is the same on every platform.
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(c) * 83492791u;
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    // The noise is a whole number from -100 to 99. All texture values are therefore positive
    // integers that uint16_t and float both hold exactly, which the comparison of the two sample
    // types relies on.
    float const noise = float(h % 200u) - 100.0f;
    return (x > 2 * y ? 9000.0f : 3000.0f) + 500.0f * float(c) + noise;
}

BFImageBufferPtr run(Mode const& m, BFImageBufferPtr const& input, NoiseTables const& tables, int threads = 0,
                     float lumaStrength = 1.5f)
{
    DirectionalMedianZone f;
    configure(f, m, tables);
    f.setLumaStrength(lumaStrength);
    // Strength 0 has to cover chroma as well, or those channels would still be filtered and the
    // test for an unchanged image would fail.
    if (lumaStrength == 0.0f)
        f.setChromaStrength(0.0f);
    f.setThreadLimit(threads);
    BFImageBufferPtr out = makeImage(input->Width(), input->Height(), 4, input->organization.colorChannels);
    EXPECT_TRUE(f.setImages(*input, *out, IntRect()));
    EXPECT_TRUE(f.filter());
    return out;
}

} // namespace

TEST(DirectionalMedianZone, SmallMediansMatchASortOnEveryArray)
{
    // The lambdas take the array by value and compute the reference first, so a routine may
    // reorder its input. A second routine on the same array is still valid, because order does not
    // affect a median.
    forAllSmallArrays(3, [](std::vector<float> v) {
        double const m = exactMedian(v);
        EXPECT_EQ(DirectionalMedianZone::median_3x1(v.data()), m);
        EXPECT_EQ(DirectionalMedianZone::optimum_median3(v.data()), m);
    });
    forAllSmallArrays(4, [](std::vector<float> v) {
        double const m = exactMedian(v);
        EXPECT_EQ(DirectionalMedianZone::optimum_median4(v.data()), m);
    });
    forAllSmallArrays(5, [](std::vector<float> v) {
        double const m = exactMedian(v);
        std::vector<float> copy = v;
        EXPECT_EQ(DirectionalMedianZone::optimum_median5(v.data()), m);
        EXPECT_EQ(DirectionalMedianZone::calc_median(copy.data(), 5), m);
    });
    float even[4] = {5, 1, 4, 2};
    EXPECT_EQ(DirectionalMedianZone::calc_median(even, 4), 3.0f);
    float four[4] = {1, 2, 3, 4};
    EXPECT_EQ(DirectionalMedianZone::optimum_median4(four), 2.5f);
}

TEST(DirectionalMedianZone, NineAndTwentyFiveMediansMatchNthElement)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 20000; ++trial)
    {
        // Few distinct values give many ties.
        int const spread = trial % 2 ? 4 : 1000;
        std::uniform_int_distribution<int> pick(0, spread);
        std::vector<float> nine(9), twentyFive(25);
        for (float& v : nine)
            v = float(pick(random));
        for (float& v : twentyFive)
            v = float(pick(random));
        double const m9 = exactMedian(nine);
        double const m25 = exactMedian(twentyFive);
        ASSERT_EQ(DirectionalMedianZone::opt_median_3x3(nine.data()), m9) << trial;
        ASSERT_EQ(DirectionalMedianZone::opt_median_5x5(twentyFive.data()), m25) << trial;
    }
}

TEST(DirectionalMedianZone, RangeWeightAndCombination)
{
    DirectionalMedianZone f;
    ASSERT_TRUE(f.prepareNoiseModel());
    EXPECT_EQ(f.rangeWeight(0.0f), 1.0f);
    EXPECT_EQ(f.rangeWeight(18.5f), 0.0f);
    EXPECT_EQ(f.rangeWeight(NAN), 0.0f);
    EXPECT_EQ(f.rangeWeight(INFINITY), 0.0f);
    // The weight is exp(-a) read in steps of 18 / 65535, and is zero above 18. For 0.5 the step is
    // floor(0.5 x 65535 / 18) = 1820, which gives about 0.607.
    EXPECT_NEAR(f.rangeWeight(0.5f), std::exp(-18.0 * 1820 / 65535), 1e-7);
    float const e[3] = {10.0f, 12.0f, 14.0f};
    // Zero variance or zero gamma returns the prior untouched, with no division by zero reaching
    // the result.
    EXPECT_EQ(f.combine_estimates(e, 3, 11.0f, 0.0f, 2.0f, 3), 11.0f);
    EXPECT_EQ(f.combine_estimates(e, 3, 11.0f, 4.0f, 0.0f, 3), 11.0f);
    float const same[2] = {7.0f, 7.0f};
    EXPECT_EQ(f.combine_estimates(same, 2, 7.0f, 4.0f, 2.0f, 3), 7.0f);
    // One iteration by hand: the prior moves after each estimate.
    double po = 11.0, psum = po, wsum = 1.0;
    // The divisor 8 is variance 4 times gamma 2. The first estimate, 10, lies 1 from the prior 11
    // and gets weight 0.8825, which moves the prior to about 10.53. The next estimate, 12, is
    // measured from there, so the order of the estimates matters.
    for (float v : e)
    {
        double const a = (v - po) * (v - po) / 8.0;
        double const w = std::exp(-18.0 * std::floor(a * 65535.0 / 18.0) / 65535.0);
        psum += w * v;
        wsum += w;
        po = psum / wsum;
    }
    EXPECT_NEAR(f.combine_estimates(e, 3, 11.0f, 4.0f, 2.0f, 1), po, 1e-4);
}

TEST(DirectionalMedianZone, SideBySideCombinationsEqualSingleOnes)
{
    DirectionalMedianZone f;
    ASSERT_TRUE(f.prepareNoiseModel());
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 30.0f);
    // Zero is included, so some chains have no estimates at all.
    std::uniform_int_distribution<int> counts(0, 8);
    constexpr int kChains = 3 * DirectionalMedianZone::kRun;
    for (int trial = 0; trial < 2000; ++trial)
    {
        float e[kChains][8];
        int n[kChains];
        float po[kChains], eVar[kChains], gamma[kChains];
        for (int k = 0; k < kChains; ++k)
        {
            n[k] = counts(random);
            po[k] = 1000.0f + noise(random);
            for (float& v : e[k])
                v = po[k] + noise(random);
            eVar[k] = trial % 7 == 0 && k == 2 ? 0.0f : 400.0f + noise(random);
            gamma[k] = 0.5f + float(k % 4) * 0.5f;
        }
        // Unusable estimates, a chain far from its estimates.
        e[1][0] = NAN;
        e[4][2] = 1.0e30f;
        // Set after the estimates were drawn around the old prior, which leaves them near 1000 and
        // the prior far away.
        po[5] = 40000.0f;
        // Cycles through every chain count from 1 to kChains, so counts that are not a multiple of
        // kRun are covered as well.
        int const chains = 1 + trial % kChains;
        float expected[kChains];
        // The results below are written over po, so the single-chain references have to be
        // computed first. The comparison is bit for bit, and a rearranged sum that rounds
        // differently fails.
        for (int k = 0; k < chains; ++k)
            expected[k] = f.combine_estimates(e[k], n[k], po[k], eVar[k], gamma[k], 3);
        f.combine_estimates_side_by_side(e, n, po, eVar, gamma, chains, 3);
        for (int k = 0; k < chains; ++k)
            ASSERT_EQ(std::memcmp(&po[k], &expected[k], sizeof(float)), 0)
                << "trial " << trial << " chain " << k << ": " << po[k] << " against " << expected[k];
    }
}

TEST(DirectionalMedianZone, SignalIndependentOutlierExample)
{
    // Flat 1000 with one 1001 at sigma 1: each estimate 1000 with weight
    // exp(-18 x 1820 / 65535).
    BFImageBufferPtr input = filled(9, 9, 2, [](int x, int y, int) { return x == 4 && y == 4 ? 1001.0f : 1000.0f; });
    DirectionalMedianZone f;
    f.setMethod(0);
    f.setWindowSize(3, false);
    f.setNoiseSigmas(1.0f, 1.0f, 1.0f);
    BFImageBufferPtr out = makeImage(9, 9, 4);
    ASSERT_TRUE(f.setImages(*input, *out, IntRect()));
    ASSERT_TRUE(f.filter());
    double const w = std::exp(-18.0 * 1820.0 / 65535.0);
    // This is 1000 + 1 / (1 + 4w), with w about 0.607. All four weights are equal because this
    // mode measures each estimate from the centre value 1001, while in combine_estimates the prior
    // moves.
    EXPECT_NEAR(at(*out, 4, 4, 1), (1001.0 + 4.0 * w * 1000.0) / (1.0 + 4.0 * w), 1e-3);
    EXPECT_NEAR(at(*out, 4, 4, 1), 1000.292, 1e-3);
    EXPECT_EQ(at(*out, 3, 4, 0), 1000.0f);
    EXPECT_EQ(at(*out, 0, 0, 2), 1000.0f);
}

TEST(DirectionalMedianZone, ModeInvariants)
{
    NoiseTables const tables;
    for (Mode const& m : kModes)
    {
        SCOPED_TRACE(m.name);
        // A constant image stays as it is.
        BFImageBufferPtr flat = filled(13, 11, 2, [](int, int, int c) { return 4000.0f + 10.0f * float(c); });
        BFImageBufferPtr out = run(m, flat, tables);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 13; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(at(*out, x, y, c), 4000.0f + 10.0f * float(c));
        // 16-bit and float input of the same values give the same output.
        BFImageBufferPtr shorts = filled(40, 30, 2, texture);
        BFImageBufferPtr floats = filled(40, 30, 4, texture);
        BFImageBufferPtr a = run(m, shorts, tables);
        BFImageBufferPtr b = run(m, floats, tables);
        int changed = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    ASSERT_EQ(at(*a, x, y, c), at(*b, x, y, c));
                    changed += at(*a, x, y, c) != texture(x, y, c);
                }
        EXPECT_GT(changed, 1000);
        // Strength 0 changes nothing in the combining variance modes.
        if (m.method == 1 || m.method == 2 || m.method == 6 || m.method == 7)
        {
            BFImageBufferPtr same = run(m, floats, tables, 0, 0.0f);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(at(*same, x, y, c), texture(x, y, c)) << x << "," << y << "," << c;
        }
    }
}

TEST(DirectionalMedianZone, ResultsDoNotDependOnTheThreadCount)
{
    NoiseTables const tables;
    BFImageBufferPtr input = filled(240, 130, 4, texture);
    for (Mode const& m : kModes)
    {
        SCOPED_TRACE(m.name);
        BFImageBufferPtr one = run(m, input, tables, 1);
        BFImageBufferPtr many = run(m, input, tables, 8);
        // Compares whole rows of interleaved samples in one go, but row by row, so the bytes
        // between rows do not count.
        for (int y = 0; y < 130; ++y)
            ASSERT_EQ(0, std::memcmp(TypedSample<float>(*one, 0, y, 0), TypedSample<float>(*many, 0, y, 0),
                                     size_t(240 * 3) * sizeof(float)));
    }
}

TEST(DirectionalMedianZone, BorderPixelsSeeTheMirroredImage)
{
    // The border pass must read what an explicitly mirrored copy holds:
    // neighbour -1 is +1 and -2 is +2 (the edge sample is not repeated).
    NoiseTables const tables;
    // A pad of 2 is the reach of the 5x5 window, so each original pixel is an interior pixel of
    // the padded copy.
    int const w = 17, h = 12, pad = 2;
    // Reflects once only: with last = 16, index 17 becomes 15. In an image one pixel wide, -1
    // would become 1, outside again, so the thin images below are checked only for finite values.
    auto mirror = [](int u, int last) { return u < 0 ? -u : (u > last ? 2 * last - u : u); };
    BFImageBufferPtr input = filled(w, h, 4, texture);
    BFImageBufferPtr padded = filled(w + 2 * pad, h + 2 * pad, 4, [&](int x, int y, int c) {
        return texture(mirror(x - pad, w - 1), mirror(y - pad, h - 1), c);
    });
    for (Mode const& m : kModes)
    {
        SCOPED_TRACE(m.name);
        // The dark mode takes the median of its zones at the border, not
        // their mean: it cannot match an interior pixel.
        if (m.method == 3)
            continue;
        BFImageBufferPtr direct = run(m, input, tables);
        BFImageBufferPtr inside = run(m, padded, tables);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(at(*direct, x, y, c), at(*inside, x + pad, y + pad, c)) << x << "," << y;
    }
    // Images of one or two pixels go through the border pass alone.
    for (Mode const& m : kModes)
        for (int side : {1, 2})
        {
            BFImageBufferPtr thin = filled(side, 9, 4, texture);
            BFImageBufferPtr out = run(m, thin, tables);
            for (int y = 0; y < 9; ++y)
                ASSERT_TRUE(std::isfinite(at(*out, side - 1, y, 0)));
        }
}

TEST(DirectionalMedianZone, ZonalEstimatesOfAThinLine)
{
    // A vertical line of L on background b, 3x3 zones: at a line pixel the
    // vertical estimate is L, the other lines b, each block (b + L) / 2.
    NoiseTables const tables(0.0f, 400.0f);
    float const b = 1000.0f, L = 1060.0f;
    BFImageBufferPtr input = filled(9, 9, 4, [&](int x, int, int) { return x == 4 ? L : b; });
    DirectionalMedianZone f;
    configure(f, kModes[2], tables);
    f.useAverageLowValues = f.useMedianLowValues = false;
    BFImageBufferPtr out = makeImage(9, 9, 4);
    ASSERT_TRUE(f.setImages(*input, *out, IntRect()));
    ASSERT_TRUE(f.filter());
    // The estimates must be listed in the order the filter combines them, because the prior moves
    // after each one.
    float const e[8] = {b, L, b, b, 0.5f * (b + L), 0.5f * (b + L), 0.5f * (b + L), 0.5f * (b + L)};
    // With L = 1060, s2 is 1061 x 1061 / 400, about 2814, so prime raises the variance by only
    // 0.07 percent. Gamma is twice the squared luma strength, 4.5 here, which also explains why
    // strength 0 returns the input.
    float const s2 = (L + 1.0f) * (L + 1.0f) / 400.0f;
    float const prime = 1.0f + 2.0f / s2;
    float const gamma = 2.0f * 1.5f * 1.5f;
    EXPECT_FLOAT_EQ(at(*out, 4, 4, 0), f.combine_estimates(e, 8, L, prime * 400.0f, gamma, 3));
    EXPECT_LT(at(*out, 4, 4, 0), L);
    EXPECT_GT(at(*out, 4, 4, 0), b);
}

TEST(DirectionalMedianZone, RefusesWhatItCannotFilter)
{
    NoiseTables const tables;
    BFImageBufferPtr input = filled(12, 12, 4, texture);
    struct Case
    {
        const char* what;
        int method, window, colorSpace, outputBytes, channels;
        bool tables;
    };
    const Case cases[] = {
        {"no mode 4", 4, 3, 0, 4, 3, true},          {"no mode 9", 9, 3, 0, 4, 3, true},
        {"window 7", 1, 7, 0, 4, 3, true},            {"window 7, LCC", 6, 7, 1, 4, 3, true},
        {"16-bit output", 1, 3, 0, 2, 3, true},       {"LCC mode on RGB", 6, 3, 0, 4, 3, true},
        {"RGB mode on LCC", 1, 3, 1, 4, 3, true},     {"no variance tables", 1, 5, 0, 4, 3, false},
        {"fourth channel, no sigma", 0, 3, 0, 4, 4, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        DirectionalMedianZone f;
        configure(f, Mode{c.what, c.method, c.window, c.colorSpace}, tables);
        if (!c.tables)
            f.varianceTables[0] = f.varianceTables[1] = f.varianceTables[2] = nullptr;
        BFImageBufferPtr in = c.channels == 3 ? input : filled(12, 12, 4, texture, c.channels);
        // The 7 marks the output: after a refusal it must still be there, so nothing may be
        // written before the settings are checked.
        BFImageBufferPtr out = filled(12, 12, c.outputBytes, [](int, int, int) { return 7.0f; }, c.channels);
        // Binding the images succeeds even for these settings; the refusal comes from filter().
        ASSERT_TRUE(f.setImages(*in, *out, IntRect()));
        EXPECT_FALSE(f.filter());
        // at() reads floats, so the 16-bit output cannot be checked with it.
        if (c.outputBytes == 4) {
            EXPECT_EQ(at(*out, 5, 5, 0), 7.0f);
        }
    }
}

TEST(DirectionalMedianZone, DarkZonesRemoveALoneSampleAndSplitAStep)
{
    NoiseTables const tables;
    Mode const dark = kModes[6];
    BFImageBufferPtr spot = filled(11, 11, 2, [](int x, int y, int) { return x == 5 && y == 5 ? 9000.0f : 1000.0f; });
    BFImageBufferPtr out = run(dark, spot, tables);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(at(*out, x, y, 0), 1000.0f);
    // Step from a (columns up to 5) to c: six zone medians a, three c.
    float const a = 1000.0f, c = 4000.0f;
    BFImageBufferPtr step = filled(11, 11, 4, [&](int x, int, int) { return x <= 5 ? a : c; });
    out = run(dark, step, tables);
    // Six medians of 1000 and three of 4000 average to 2000. At the border the median of the same
    // nine values is 1000.
    EXPECT_FLOAT_EQ(at(*out, 5, 5, 1), (6.0f * a + 3.0f * c) / 9.0f);
    EXPECT_EQ(at(*out, 5, 0, 1), a); // border pixel: the median of the zones
}

TEST(DirectionalMedianZone, AreaModeBlendsTheWindowMedian)
{
    NoiseTables const tables;
    BFImageBufferPtr spot = filled(9, 9, 4, [](int x, int y, int) { return x == 4 && y == 4 ? 1030.0f : 1000.0f; });
    for (int window : {3, 5})
    {
        SCOPED_TRACE(window);
        DirectionalMedianZone f;
        configure(f, Mode{"area", 5, window, 0}, tables);
        // Strength 0: the median in full.
        f.setLumaStrength(0.0f);
        BFImageBufferPtr out = makeImage(9, 9, 4);
        ASSERT_TRUE(f.setImages(*spot, *out, IntRect()));
        ASSERT_TRUE(f.filter());
        EXPECT_EQ(at(*out, 4, 4, 0), 1000.0f);
        // Amount 0: the input.
        f.setLumaStrength(1.0f);
        f.setLumaAmount(0.0f);
        ASSERT_TRUE(f.filter());
        EXPECT_EQ(at(*out, 4, 4, 0), 1030.0f);
        // Amount 1 and a strength: the noise weight of the distance.
        f.setLumaAmount(1.0f);
        ASSERT_TRUE(f.filter());
        // The variance of 1030 is 535, and d = 2140. The squared distance 900 / 2140 is about
        // 0.42, which gives w about 0.657 and an output near 1010.3. Here w is the share of the
        // median, so a sample further from it keeps more of its own value.
        double const d = (1030.0 * 0.5 + 20.0) * 4.0;
        double const index = std::floor(30.0 * 30.0 / d * 65535.0 / 18.0);
        double const w = std::exp(-18.0 * index / 65535.0);
        EXPECT_GT(w, 0.5);
        EXPECT_NEAR(at(*out, 4, 4, 0), w * 1000.0 + (1.0 - w) * 1030.0, 1e-2);
    }
}
