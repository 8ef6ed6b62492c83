#include "PsdZip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

struct PredictionCase
{
    const char* name;
    uint32_t width;
    uint32_t height;
    int bytesPerSample;
    Bytes samples;
    Bytes differences;
};

class PsdZipPrediction : public ::testing::TestWithParam<PredictionCase>
{
};

TEST_P(PsdZipPrediction, TurnsRowsIntoDifferencesAndBack)
{
    const PredictionCase& c = GetParam();
    Bytes plane = c.samples;
    PsdZip::predict(plane.data(), c.width, c.height, c.bytesPerSample);
    EXPECT_EQ(plane, c.differences);
    PsdZip::unpredict(plane.data(), c.width, c.height, c.bytesPerSample);
    EXPECT_EQ(plane, c.samples);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PsdZipPrediction,
    ::testing::Values(
        // Every row starts afresh; differences wrap around.
        PredictionCase{"eightBit", 4, 2, 1, {10, 12, 9, 255, 0, 1, 1, 0}, {10, 2, 253, 246, 0, 1, 0, 255}},
        PredictionCase{"oneColumn", 1, 3, 1, {7, 9, 200}, {7, 9, 200}},
        // Big-endian values: 0x0102 0x0305 0x0001, then 0xFFFF 0x0000.
        PredictionCase{"sixteenBit", 3, 1, 2, {1, 2, 3, 5, 0, 1}, {1, 2, 2, 3, 0xFC, 0xFC}},
        PredictionCase{"sixteenBitCarries", 2, 2, 2, {0, 0xFF, 1, 0, 0xFF, 0xFF, 0, 0}, {0, 0xFF, 0, 1, 0xFF, 0xFF, 0, 1}}),
    [](const ::testing::TestParamInfo<PredictionCase>& info) { return std::string(info.param.name); });

Bytes deflated(const Bytes& samples)
{
    Bytes coded;
    EXPECT_TRUE(PsdZip::deflate(samples.data(), samples.size(), coded));
    return coded;
}

Bytes pattern(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((i * 7) ^ (i >> 5));
    return bytes;
}

TEST(PsdZip, InflatesExactlyWhatWasDeflated)
{
    const Bytes samples = pattern(5000);
    const Bytes coded = deflated(samples);
    Bytes output(samples.size());
    ASSERT_TRUE(PsdZip::inflateExact(coded.data(), coded.size(), output.data(), output.size(), samples.size()));
    EXPECT_EQ(output, samples);
    // Only the head kept; the rest is decoded and checked all the same.
    Bytes head(1000);
    ASSERT_TRUE(PsdZip::inflateExact(coded.data(), coded.size(), head.data(), head.size(), samples.size()));
    EXPECT_EQ(head, Bytes(samples.begin(), samples.begin() + 1000));
}

TEST(PsdZip, HostileStreamsAreRefused)
{
    const Bytes samples = pattern(5000);
    const Bytes coded = deflated(samples);
    const Bytes bomb = deflated(Bytes(size_t(16) << 20, 0));
    Bytes flipped = coded;
    for (size_t i = 10; i < flipped.size(); i += 7)
        flipped[i] = uint8_t(~flipped[i]);

    struct Case
    {
        const char* name;
        Bytes stream;
        size_t total;
    };
    const Case cases[] = {
        {"expandsFurther", coded, samples.size() - 1},
        {"endsEarly", coded, samples.size() + 1},
        {"bomb", bomb, 4096},
        {"truncatedHalf", Bytes(coded.begin(), coded.begin() + long(coded.size() / 2)), samples.size()},
        {"truncatedChecksum", Bytes(coded.begin(), coded.end() - 1), samples.size()},
        {"damaged", flipped, samples.size()},
        {"notZlib", Bytes{1, 2, 3, 4, 5, 6, 7, 8}, 8},
        {"empty", Bytes{}, 10},
        // A tiny stream that claims a huge result is refused before inflating.
        {"claimBeyondRatio", coded, size_t(1) << 40},
    };
    for (const Case& c : cases) {
        Bytes output(4096);
        const size_t keep = c.total < output.size() ? c.total : output.size();
        EXPECT_FALSE(PsdZip::inflateExact(c.stream.data(), c.stream.size(), output.data(), keep, c.total)) << c.name;
    }
}

// Random bytes that repeat after a stretch shorter than deflate's window,
// with a changed byte now and then: a coder that forgets what came before a
// point codes the next stretch as new bytes.
Bytes repeating(size_t size)
{
    constexpr size_t kPeriod = 30011;
    Bytes bytes(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        if (i < kPeriod || i % 997 == 0) {
            state = state * 1103515245u + 12345u;
            bytes[i] = uint8_t(state >> 24);
        } else {
            bytes[i] = bytes[i - kPeriod];
        }
    }
    return bytes;
}

// Large inputs, one piece past a boundary, exactly two pieces and a ragged
// end: zlib's own inflate reads back every byte, and the stream is no larger
// than zlib's single stream at the same level but for the joins.
TEST(PsdZip, LargeInputsAreOneStreamThatZlibReads)
{
    constexpr size_t kMiB = size_t(1) << 20;
    for (const size_t size : {4 * kMiB + 1, 8 * kMiB, 13 * kMiB + 12345}) {
        SCOPED_TRACE(size);
        const Bytes samples = repeating(size);
        const Bytes coded = deflated(samples);
        Bytes output(size);
        uLongf length = uLongf(output.size());
        ASSERT_EQ(uncompress(output.data(), &length, coded.data(), uLong(coded.size())), Z_OK);
        ASSERT_EQ(length, uLongf(size));
        EXPECT_TRUE(output == samples);

        Bytes whole(compressBound(uLong(size)));
        uLongf wholeLength = uLongf(whole.size());
        ASSERT_EQ(compress2(whole.data(), &wholeLength, samples.data(), uLong(size), Z_DEFAULT_COMPRESSION), Z_OK);
        EXPECT_LE(coded.size(), size_t(wholeLength) + size_t(wholeLength) / 100 + 1024);
    }
}

TEST(PsdZip, KeepBeyondTotalIsRefused)
{
    const Bytes coded = deflated(pattern(100));
    Bytes output(200);
    EXPECT_FALSE(PsdZip::inflateExact(coded.data(), coded.size(), output.data(), 200, 100));
}
}  // namespace
