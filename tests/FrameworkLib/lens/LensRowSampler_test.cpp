#include "LensRowSampler.h"

#include "NoisyInterleavedImage.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

// The picture's buffer, its area starting at (left, top).
LensRowSampler::Source sourceOf(const NoisyInterleavedImage& image, float left = 0, float top = 0)
{
    LensRowSampler::Source from;
    from.base = image.samples.data();
    from.pixelStep = image.channels;
    from.rowStep = image.rowStep();
    from.samples = int64_t(image.samples.size());
    from.left = left;
    from.top = top;
    from.spanX = float(image.width - 1);
    from.spanY = float(image.height - 1);
    return from;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A copy of the picture's samples that ends where an unreadable page
// begins: any read beyond the last sample stops the test.
struct AtPageEnd {
    const uint16_t* samples = nullptr;
    void* region = MAP_FAILED;
    size_t span = 0;

    explicit AtPageEnd(const NoisyInterleavedImage& image)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t bytes = image.samples.size() * sizeof(uint16_t);
        span = (bytes + page - 1) / page * page + page;
        region = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED)
            return;
        char* guard = static_cast<char*>(region) + span - page;
        if (mprotect(guard, page, PROT_NONE) != 0)
            return;
        std::memcpy(guard - bytes, image.samples.data(), bytes);
        samples = reinterpret_cast<const uint16_t*>(guard - bytes);
    }
    ~AtPageEnd()
    {
        if (region != MAP_FAILED)
            munmap(region, span);
    }
};

}  // namespace

TEST(LensRowSampler, BlendsTheFourNeighboursAndGivesTheMaximumOutside)
{
    const NoisyInterleavedImage image(5, 4, 3);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        bool inside;
    };
    const std::vector<Case> cases = {
        {0, 0, true},       {1.25f, 2.5f, true}, {3.99f, 2.99f, true}, {4, 1, false},   {1, 3, false},
        {-0.01f, 1, false}, {1, -0.5f, false},   {nan, 1, false},      {1, nan, false}, {inf, 1, false},
        {-inf, 1, false},   {1e9f, 1e9f, false},
    };
    std::vector<float> xs, ys;
    for (const Case& c : cases) {
        xs.push_back(c.x);
        ys.push_back(c.y);
    }
    const float maximum = 65535;
    for (int channel = 0; channel < 3; ++channel) {
        std::vector<float> values(cases.size());
        LensRowSampler::sample(sourceOf(image), channel, xs.data(), ys.data(), int(cases.size()), nullptr, maximum,
                               values.data());
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "channel " << channel << " at " << cases[i].x << ", " << cases[i].y);
            if (!cases[i].inside) {
                EXPECT_EQ(values[i], maximum);
                continue;
            }
            const int x = int(cases[i].x), y = int(cases[i].y);
            const double fx = cases[i].x - x, fy = cases[i].y - y;
            const double expected = (image.at(x, y, channel) * (1 - fx) + image.at(x + 1, y, channel) * fx) * (1 - fy)
                                    + (image.at(x, y + 1, channel) * (1 - fx) + image.at(x + 1, y + 1, channel) * fx) * fy;
            EXPECT_NEAR(values[i], expected, 0.02);
        }
    }
}

// The wide form is chosen on processors that have it; every float it gives
// must be the plain form's, for every channel, any row length (tails
// included), gains held at the maximum and positions off the image.
TEST(LensRowSampler, TheWideFormGivesThePlainFormsBitsExactly)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    for (const int channels : {2, 3, 4}) {
        const NoisyInterleavedImage image(61, 23, channels);
        const LensRowSampler::Source from = sourceOf(image, 3, 2);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> spreadX(-2, 68), spreadY(-1, 27), gain(0.5f, 3.0f);
        for (const int count : {1, 7, 8, 9, 37, 64}) {
            std::vector<float> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                xs[size_t(i)] = spreadX(random);
                ys[size_t(i)] = spreadY(random);
            }
            if (count > 8)
                xs[3] = std::numeric_limits<float>::quiet_NaN();
            std::vector<float> gains(static_cast<size_t>(count));
            for (float& g : gains)
                g = gain(random);
            const float* const withGains = gains.data();
            for (int channel = 0; channel < channels; ++channel) {
                for (const float* g : {static_cast<const float*>(nullptr), withGains}) {
                    std::vector<float> wide(static_cast<size_t>(count)), plain(static_cast<size_t>(count));
                    LensRowSampler::sampleWide(from, channel, xs.data(), ys.data(), count, g, 60000, wide.data());
                    LensRowSampler::samplePlain(from, channel, xs.data(), ys.data(), 0, count, g, 60000,
                                                plain.data());
                    for (int i = 0; i < count; ++i)
                        ASSERT_TRUE(sameBits(wide[size_t(i)], plain[size_t(i)]))
                            << channels << " channels, channel " << channel << ", pixel " << i << " of " << count
                            << ": " << wide[size_t(i)] << " against " << plain[size_t(i)];
                }
            }
        }
    }
}

// The wide form reads two neighbours with one 64-bit load when a pixel has
// three samples; at the last pixels of the image that load must end at the
// last sample. The picture is placed so that its buffer ends where an
// unreadable page begins: any read beyond it stops the test.
TEST(LensRowSampler, TheWideFormNeverReadsBeyondTheLastSample)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    const NoisyInterleavedImage image(13, 5, 3);
    const AtPageEnd copy(image);
    ASSERT_TRUE(copy.samples) << "no guarded page";
    LensRowSampler::Source from = sourceOf(image);
    from.base = copy.samples;

    // Eight lanes in the last cell of the image and eight along its last row.
    std::vector<float> xs, ys;
    for (int i = 0; i < 8; ++i) {
        xs.push_back(11 + 0.1f * float(i) + 0.05f);
        ys.push_back(3 + 0.12f * float(i));
        xs.push_back(float(i) + 0.5f);
        ys.push_back(3.9f);
    }
    const int count = int(xs.size());
    for (int channel = 0; channel < 3; ++channel) {
        std::vector<float> wide(xs.size()), plain(xs.size());
        LensRowSampler::sampleWide(from, channel, xs.data(), ys.data(), count, nullptr, 65535, wide.data());
        LensRowSampler::samplePlain(from, channel, xs.data(), ys.data(), 0, count, nullptr, 65535, plain.data());
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(sameBits(wide[size_t(i)], plain[size_t(i)])) << "channel " << channel << ", lane " << i;
    }
}

namespace
{

// Red and blue positions near green's, as colour fringes move them: the same
// cell for most pixels, a neighbouring one for some.
struct ThreePositions {
    std::vector<float> xs[3], ys[3];

    ThreePositions(int count, float spreadX, float spreadY, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> x(-1.5f, spreadX), y(-1.5f, spreadY), shift(-0.6f, 0.6f);
        for (int i = 0; i < count; ++i) {
            const float gx = x(random), gy = y(random);
            const float dx = i % 3 == 0 ? shift(random) : 0.1f * shift(random), dy = 0.1f * shift(random);
            xs[0].push_back(gx - dx);
            ys[0].push_back(gy - dy);
            xs[1].push_back(gx);
            ys[1].push_back(gy);
            xs[2].push_back(gx + dx);
            ys[2].push_back(gy + dy);
        }
    }
    const float* x(int c) const { return xs[c].data(); }
    const float* y(int c) const { return ys[c].data(); }
};

// The three-channel wide and plain forms over one row's positions, red and
// blue at their own or at green's: every sample must agree.
void expectTheFormsAgree(const LensRowSampler::Source& from, const std::vector<float> (&xs)[3],
                         const std::vector<float> (&ys)[3], const std::string& what)
{
    const int count = int(xs[1].size());
    for (const bool shared : {true, false}) {
        const float* x[3] = {xs[shared ? 1 : 0].data(), xs[1].data(), xs[shared ? 1 : 2].data()};
        const float* y[3] = {ys[shared ? 1 : 0].data(), ys[1].data(), ys[shared ? 1 : 2].data()};
        std::vector<uint16_t> wide(size_t(count) * 3), plain(size_t(count) * 3);
        LensRowSampler::sampleThreeWide(from, x, y, count, nullptr, 65535, wide.data());
        LensRowSampler::sampleThreePlain(from, x, y, 0, count, nullptr, 65535, plain.data());
        for (size_t i = 0; i < wide.size(); ++i)
            if (wide[i] != plain[i]) {
                ADD_FAILURE() << what << ", " << (shared ? "shared" : "own") << ", pixel " << i / 3 << ", channel "
                              << i % 3 << ": " << wide[i] << " against " << plain[i];
                return;
            }
    }
}

}  // namespace

// Three channels sampled together, each at its own positions or all at
// green's: every sample of the wide form must be the plain form's, for any
// row length, with and without gains, positions off the image or NaN.
TEST(LensRowSampler, TheThreeChannelWideFormGivesThePlainFormsSamples)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    const NoisyInterleavedImage image(61, 23, 3);
    const LensRowSampler::Source from = sourceOf(image, 3, 2);
    for (const int count : {1, 7, 8, 9, 37, 64, 203}) {
        ThreePositions at(count, 67, 27, unsigned(count));
        if (count > 8) {
            at.xs[0][3] = std::numeric_limits<float>::quiet_NaN();
            at.ys[2][5] = std::numeric_limits<float>::infinity();
        }
        std::mt19937 random(5);
        std::uniform_real_distribution<float> gain(0.5f, 3.0f);
        std::vector<float> gains(static_cast<size_t>(count));
        for (float& g : gains)
            g = gain(random);
        for (const bool shared : {true, false}) {
            const float* xs[3] = {at.x(shared ? 1 : 0), at.x(1), at.x(shared ? 1 : 2)};
            const float* ys[3] = {at.y(shared ? 1 : 0), at.y(1), at.y(shared ? 1 : 2)};
            for (const float* g : {static_cast<const float*>(nullptr), static_cast<const float*>(gains.data())}) {
                std::vector<uint16_t> wide(size_t(count) * 3), plain(size_t(count) * 3);
                LensRowSampler::sampleThreeWide(from, xs, ys, count, g, 60000, wide.data());
                LensRowSampler::sampleThreePlain(from, xs, ys, 0, count, g, 60000, plain.data());
                for (size_t i = 0; i < wide.size(); ++i)
                    ASSERT_EQ(wide[i], plain[i]) << (shared ? "shared" : "own") << " positions, "
                                                 << (g ? "gains" : "no gains") << ", pixel " << i / 3 << " of "
                                                 << count << ", channel " << i % 3;
            }
        }
    }
}

// A row whose positions run down the image is sampled from its far end:
// either way, every sample must be the plain form's, the tail included.
TEST(LensRowSampler, TheThreeChannelWideFormGivesThePlainFormsSamplesAlongRisingAndFallingRows)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    const NoisyInterleavedImage image(71, 31, 3);
    const LensRowSampler::Source from = sourceOf(image);
    for (const float slope : {0.11f, -0.11f})
        for (const int count : {16, 21, 60}) {
            std::vector<float> xs[3], ys[3];
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c) {
                    const float fringe = 0.45f * float(c - 1);
                    xs[c].push_back(2.3f + 1.07f * float(i) + fringe);
                    ys[c].push_back((slope > 0 ? 3.2f : 26.7f) + slope * float(i) - fringe);
                }
            expectTheFormsAgree(from, xs, ys,
                                std::string(slope > 0 ? "falling" : "rising") + " row of " + std::to_string(count));
        }
}

// Every sample the three channels give is the one-channel sampler's value,
// rounded.
TEST(LensRowSampler, TheThreeChannelsTogetherAreEachChannelsRoundedValues)
{
    const NoisyInterleavedImage image(29, 11, 3);
    const LensRowSampler::Source from = sourceOf(image);
    const int count = 45;
    const ThreePositions at(count, 30, 12, 3);
    const float* xs[3] = {at.x(0), at.x(1), at.x(2)};
    const float* ys[3] = {at.y(0), at.y(1), at.y(2)};
    std::vector<uint16_t> together(size_t(count) * 3);
    LensRowSampler::sampleThree(from, xs, ys, count, nullptr, 65535, together.data());
    for (int c = 0; c < 3; ++c) {
        std::vector<float> values(static_cast<size_t>(count));
        LensRowSampler::samplePlain(from, c, xs[c], ys[c], 0, count, nullptr, 65535, values.data());
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(together[size_t(3 * i + c)], uint16_t(std::floor(values[size_t(i)] + 0.5f)))
                << "pixel " << i << ", channel " << c;
    }
}

// The three-channel wide form reads a pixel and the next one with a 16-byte
// load, two samples more than the cell holds: at the end of the buffer it
// must leave those pixels to the plain form. The picture ends where an
// unreadable page begins.
TEST(LensRowSampler, TheThreeChannelWideFormNeverReadsBeyondTheLastSample)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    const NoisyInterleavedImage image(13, 5, 3);
    const AtPageEnd copy(image);
    ASSERT_TRUE(copy.samples) << "no guarded page";
    LensRowSampler::Source from = sourceOf(image);
    from.base = copy.samples;

    // Eight lanes in the last cell of the image, eight along its last row,
    // and red and blue moved into the last cell from green's.
    std::vector<float> xs[3], ys[3];
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c) {
            xs[c].push_back(11 + 0.1f * float(i) + 0.05f);
            ys[c].push_back(3 + 0.12f * float(i));
        }
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c) {
            xs[c].push_back(c == 1 ? float(i) + 0.5f : 11.5f);
            ys[c].push_back(c == 1 ? 2.9f : 3.9f);
        }
    expectTheFormsAgree(from, xs, ys, "at the buffer's end");
}
