// Hashes of whole strip-chain outputs, recorded before the chain was made
// faster: any change to the kernels' arithmetic shows here as a changed hash.
// All but the blur-free case were pinned again when the recursive blur moved
// from single to double precision (outputs then changed by at most 1 level
// in 3 of a million 8-bit samples and 2 of 32768 in 0.1 % of 16-bit ones),
// and all again when the edge warp's bilinear sum began to be truncated
// instead of rounded, and all again when the edge map's rows beyond the
// image began to repeat its first and last rows' strength; the 16-bit ones
// went back to their earlier hashes when that rule was kept to 8 bits.
// Its own program, so that the mesh is not checked after every swap (the
// checks change nothing but would take minutes at these sizes).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "EnlargeInStrips.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// Photograph-like content: smooth shading, a fixed pseudo-random texture and
// straight edges at odd angles, 0 .. full.
double Scene(int x, int y, int c, double full)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    double const noise = (double(h & 0xffff) / 65535.0 - 0.5) * 0.04;
    double edge = ((x * 3 + y * 5) / 41) % 2 ? 0.25 : 0.0;
    edge += (x - 2 * y + 1000) / 23 % 2 ? 0.15 : 0.0;
    double const v = 0.3 + 0.2 * std::sin(0.05 * x + c) * std::cos(0.04 * y - c) + edge + noise;
    return std::floor(std::clamp(v, 0.0, 1.0) * full + 0.5);
}

struct Case
{
    PixelOrganization org;
    IntRect input;
    IntRect crop;
    IntRect output;
    int threads;
    int stripHeight;
    int texture, sharpen, grain, seed;
    float resolution;
};

uint64_t Fnv1a(uint64_t h, void const* data, size_t bytes)
{
    auto const* p = static_cast<unsigned char const*>(data);
    for (size_t i = 0; i < bytes; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

template <typename T>
uint64_t OutputHash(Case const& k)
{
    double const full = SampleTraits<T>::kFullScale;
    auto const input = MakeImage<T>(k.org, k.input, [&](int x, int y, int c) {
        // Alpha, where there is one, varies slowly and reaches 0 in a corner.
        if (k.org.hasAlpha && c == k.org.AlphaIndex())
            return std::floor(std::clamp((x + y - 10) / 60.0, 0.0, 1.0) * full);
        return Scene(x, y, c, full);
    });
    StripSettings s;
    s.area.outputImage = k.output;
    s.area.crop = k.crop;
    s.area.textureAmount = k.texture;
    s.area.sharpeningMethod = 1;
    s.area.resolution = k.resolution;
    s.sharpenAmount = k.sharpen;
    s.grainAmount = k.grain;
    s.seedBase = k.seed;
    Image<T> out(k.org, k.output);
    out.Fill(T(0), k.output);
    NoAbort abort;
    EnlargeInStrips(input, out, s, k.threads, k.stripHeight, abort);
    uint64_t h = 1469598103934665603ull;
    for (int y = k.output.top; y < k.output.bottom; ++y)
        h = Fnv1a(h, out.PixelAt(k.output.left, y), size_t(k.output.Width()) * size_t(out.pixelStep) * sizeof(T));
    return h;
}

PixelOrganization Rgba(int alphaMode)
{
    PixelOrganization org(ColorModelRGB, 3, true);
    org.alphaMode = alphaMode;
    return org;
}

std::string Hex(uint64_t h)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

} // namespace

TEST(StripChainHashes, SixteenBitRgbFourTimes)
{
    Case const k{Rgb(), IntRect(0, 0, 150, 110), IntRect(0, 0, 150, 110), IntRect(0, 0, 600, 440), 3, 128, 50, 25, 15, 0, 240.0f};
    EXPECT_EQ(Hex(OutputHash<unsigned short>(k)), "dd0f7cb38b749b2a");
}

TEST(StripChainHashes, EightBitRgbFourTimes)
{
    Case const k{Rgb(), IntRect(0, 0, 150, 110), IntRect(0, 0, 150, 110), IntRect(0, 0, 600, 440), 4, 96, 50, 25, 15, 0, 240.0f};
    EXPECT_EQ(Hex(OutputHash<unsigned char>(k)), "62f441a4afbf37e9");
}

TEST(StripChainHashes, SixteenBitCroppedTwoAndAHalfTimes)
{
    Case const k{Rgb(), IntRect(0, 0, 160, 120), IntRect(13, 7, 133, 97), IntRect(0, 0, 300, 225), 2, 50, 80, 70, 40, 5, 300.0f};
    EXPECT_EQ(Hex(OutputHash<unsigned short>(k)), "148ab16e3c6a8f20");
}

TEST(StripChainHashes, EightBitTwiceWithoutTexture)
{
    Case const k{Rgb(), IntRect(0, 0, 140, 100), IntRect(0, 0, 140, 100), IntRect(0, 0, 280, 200), 1, 512, 0, 0, 100, 3, 100.0f};
    EXPECT_EQ(Hex(OutputHash<unsigned char>(k)), "004159d0a7ac964e");
}

TEST(StripChainHashes, SixteenBitOneAndAHalfTimesAnisotropic)
{
    Case const k{Rgb(), IntRect(0, 0, 120, 90), IntRect(0, 0, 120, 90), IntRect(0, 0, 180, 110), 2, 40, 100, 100, 0, 0, 240.0f};
    EXPECT_EQ(Hex(OutputHash<unsigned short>(k)), "3d8cb0a8c5c13dbd");
}

// Re-pinned when premultiplied outputs began to receive their alpha and
// premultiplied colour (before, only the straight colour reached them).
TEST(StripChainHashes, SixteenBitPremultipliedAlphaThreeTimes)
{
    Case const k{Rgba(0), IntRect(0, 0, 90, 70), IntRect(0, 0, 90, 70), IntRect(0, 0, 270, 210), 2, 64, 50, 25, 15, 0, 240.0f};
    EXPECT_EQ(Hex(OutputHash<unsigned short>(k)), "5de2b94435f4a5c6");
}

TEST(StripChainHashes, EightBitStraightAlphaFourTimes)
{
    Case const k{Rgba(1), IntRect(0, 0, 90, 70), IntRect(0, 0, 90, 70), IntRect(0, 0, 360, 280), 3, 100, 50, 25, 15, 0, 240.0f};
    EXPECT_EQ(Hex(OutputHash<unsigned char>(k)), "487e762b45a2455d");
}

TEST(StripChainHashes, SixteenBitGreyFiveTimes)
{
    Case const k{Grey(), IntRect(0, 0, 80, 60), IntRect(0, 0, 80, 60), IntRect(0, 0, 400, 300), 2, 77, 50, 25, 15, 0, 240.0f};
    EXPECT_EQ(Hex(OutputHash<unsigned short>(k)), "34ea90f2ecfd6b4e");
}

TEST(StripChainHashes, SixteenBitRgbFourTimesTallStrips)
{
    Case const k{Rgb(), IntRect(0, 0, 300, 220), IntRect(0, 0, 300, 220), IntRect(0, 0, 1200, 880), 4, 512, 50, 25, 15, 0, 240.0f};
    EXPECT_EQ(Hex(OutputHash<unsigned short>(k)), "4f6071c10ba328e7");
}

TEST(StripChainHashes, EightBitRgbFourTimesEightThreads)
{
    Case const k{Rgb(), IntRect(0, 0, 400, 300), IntRect(0, 0, 400, 300), IntRect(0, 0, 1600, 1200), 8, 512, 50, 25, 15, 0, 240.0f};
    EXPECT_EQ(Hex(OutputHash<unsigned char>(k)), "8c07d410e0b0cb06");
}
