/*
 * Checks how image buffers are converted between 8-bit, 16-bit and float samples and from grey to
 * RGB. Small buffers are filled at pixel coordinates, passed to toStandarizedImage, toByteImage or
 * changeType, and mostly read back the same way, which keeps row padding out of the comparison
 * unless a test looks at it. Full scale is 255 for bytes, 32768 for 16-bit samples and 1 for
 * floats; the expected values follow from scaling, clamping and dropping the fraction. An
 * unsupported sample size gives a null result, not an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "BFImageBuffer.h"
#include "PixelOrganization.h"

namespace {

PixelOrganization Rgb() { return PixelOrganization(ColorModelRGB, 3, false); }
PixelOrganization Rgba() { return PixelOrganization(ColorModelRGB, 3, true); }
PixelOrganization Gray(bool alpha = false) { return PixelOrganization(ColorModelGray, 1, alpha); }

// Coordinates are absolute, so they start at the area's left and top, not at 0. T must have the
// buffer's sample size, as the cast checks nothing.
template <typename T>
T& At(BFImageBuffer const& b, int x, int y, int c)
{
    return *static_cast<T*>(b(Vector2<int>(x, y), c));
}

// A one-row buffer whose pixels hold the given samples, pixel after pixel.
template <typename T>
BFImageBufferPtr Row(PixelOrganization const& org, std::vector<T> const& samples)
{
    // totalChannels counts alpha, so for grey with alpha {128, 255, 0, 1} makes two pixels. The
    // sample count should be a multiple of it, because the division drops a remainder.
    int const channels = org.totalChannels;
    int const width = int(samples.size()) / channels;
    auto b = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, width, 1), int(sizeof(T)), false);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c)
            At<T>(*b, x, 0, c) = samples[size_t(x * channels + c)];
    return b;
}

// Reads in the order in which Row takes its samples, so both can be compared as plain lists; going
// through At skips the padding at the row ends.
template <typename T>
std::vector<T> Samples(BFImageBuffer const& b)
{
    std::vector<T> out;
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            for (int c = 0; c < b.organization.totalChannels; ++c)
                out.push_back(At<T>(b, x, y, c));
    return out;
}

// ---- toStandarizedImage

TEST(ToStandarizedImage, GrayBytesBecomeSixteenBitRgb)
{
    // A byte g becomes g * 32768 / 255 with the fraction dropped: 128 gives 16448.25 and so 16448,
    // and 1 gives 128.5 and so 128.
    auto result = BFImageBuffer::toStandarizedImage(Row<unsigned char>(Gray(), {255, 128, 1, 0}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytesPerSample, 2);
    EXPECT_EQ(result->organization.colorModel, ColorModelRGB);
    EXPECT_EQ(result->organization.colorChannels, 3);
    EXPECT_EQ(result->organization.totalChannels, 3);
    EXPECT_TRUE(result->ownsMemory);
    EXPECT_EQ(Samples<unsigned short>(*result),
              (std::vector<unsigned short>{32768, 32768, 32768, 16448, 16448, 16448, 128, 128, 128, 0, 0, 0}));
}

TEST(ToStandarizedImage, GrayWithAlphaKeepsAlpha)
{
    auto result = BFImageBuffer::toStandarizedImage(Row<unsigned char>(Gray(true), {128, 255, 0, 1}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->organization.totalChannels, 4);
    EXPECT_EQ(Samples<unsigned short>(*result),
              (std::vector<unsigned short>{16448, 16448, 16448, 32768, 0, 0, 0, 128}));
}

TEST(ToStandarizedImage, FloatRgbIsClamped)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Values outside 0 to 1 end at 0 or 32768. NaN needs care of its own, since converting it
    // straight to an integer is undefined in C++.
    auto result = BFImageBuffer::toStandarizedImage(Row<float>(Rgb(), {-0.2f, 0.25f, 0.5f, 1.0f, 1.5f, nan}));
    ASSERT_TRUE(result);
    EXPECT_EQ(Samples<unsigned short>(*result), (std::vector<unsigned short>{0, 8192, 16384, 32768, 32768, 0}));
}

TEST(ToStandarizedImage, SixteenBitColourIsReturnedItself)
{
    auto source = Row<unsigned short>(Rgba(), {1, 2, 3, 4});
    BFImageBuffer* raw = source.get();
    // The source is moved in, so a use count of 1 shows that the same pointer is handed on and no
    // second reference is kept.
    auto result = BFImageBuffer::toStandarizedImage(std::move(source));
    EXPECT_EQ(result.get(), raw);
    EXPECT_EQ(result.use_count(), 1);
}

TEST(ToStandarizedImage, SixteenBitGrayIsExpandedAndClamped)
{
    // Grey lacks the three colour channels, so it can't be passed through even at 16 bits. 40000
    // lies above full scale and is cut to 32768.
    auto source = Row<unsigned short>(Gray(), {100, 32768, 40000});
    auto result = BFImageBuffer::toStandarizedImage(source);
    ASSERT_TRUE(result);
    EXPECT_NE(result, source);
    EXPECT_EQ(Samples<unsigned short>(*result),
              (std::vector<unsigned short>{100, 100, 100, 32768, 32768, 32768, 32768, 32768, 32768}));
}

// Row ranges handed out of order and of uneven sizes give the very image the
// whole conversion gives, row padding included.
TEST(ToStandarizedImage, RowRangesInAnyOrderGiveTheWholeConversion)
{
    struct Case
    {
        const char* name;
        PixelOrganization organization;
        int bytesPerSample;
    };
    const Case cases[] = {{"rgb bytes", Rgb(), 1}, {"grey with alpha", Gray(true), 1}, {"rgba floats", Rgba(), 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The area starts at (3, 2), so mixing up row numbers and absolute coordinates would show.
        // At 5 pixels wide, a 16-bit RGB row has 30 bytes of samples and 2 of padding.
        auto source = std::make_shared<BFImageBuffer>(c.organization, IntRect(3, 2, 8, 9), c.bytesPerSample);
        source->maxValue = c.bytesPerSample == 4 ? 1 : 255;
        for (int y = 2; y < 9; ++y)
            for (int x = 3; x < 8; ++x)
                for (int ch = 0; ch < c.organization.totalChannels; ++ch) {
                    // The value depends on row, column and channel, so misplaced rows change the
                    // result. Divided by 200 below, the larger values become floats above 1 and
                    // reach the clamping too.
                    const int v = (x * 37 + y * 11 + ch * 5) % 256;
                    if (c.bytesPerSample == 4)
                        At<float>(*source, x, y, ch) = float(v) / 200.0f;
                    else
                        At<unsigned char>(*source, x, y, ch) = static_cast<unsigned char>(v);
                }
        const auto whole = BFImageBuffer::toStandarizedImage(source);
        std::vector<int> covered(7, 0);
        const auto banded = BFImageBuffer::toStandarizedImage(
            source, [&](int rows, const std::function<void(int, int)>& work) {
                // Ranges are half-open and count from 0, not from the area's top of 2. A failed
                // ASSERT leaves just this lambda, but covered then stays at 0 and the check after
                // the call fails.
                ASSERT_EQ(rows, 7);
                for (const auto& range : {std::make_pair(4, 7), std::make_pair(1, 4), std::make_pair(0, 1)}) {
                    for (int y = range.first; y < range.second; ++y)
                        ++covered[size_t(y)];
                    work(range.first, range.second);
                }
            });
        ASSERT_TRUE(whole && banded);
        EXPECT_EQ(covered, std::vector<int>(7, 1));
        ASSERT_EQ(banded->bufferSize, whole->bufferSize);
        EXPECT_EQ(banded->organization.totalChannels, whole->organization.totalChannels);
        // bufferSize is rounded up to whole pages, so the comparison stops after the last row: for
        // the RGB case 7 rows of 32 bytes, or 224.
        const size_t used = size_t(banded->rowStride) * size_t(banded->Height());
        EXPECT_EQ(std::memcmp(banded->data, whole->data, used), 0);
    }
}

TEST(ToStandarizedImage, EmptyAndUnsupportedGiveNothing)
{
    EXPECT_FALSE(BFImageBuffer::toStandarizedImage(nullptr));
    // A buffer with 3 bytes per sample can be built, so the conversion itself has to refuse it.
    auto threeBytes = std::make_shared<BFImageBuffer>(Rgb(), IntRect(0, 0, 2, 2), 3, false);
    EXPECT_FALSE(BFImageBuffer::toStandarizedImage(threeBytes));
}

TEST(ToStandarizedImage, KeepsProfileAndUserFlag)
{
    PixelOrganization gray = Gray();
    gray.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(4, 1));
    auto source = std::make_shared<BFImageBuffer>(gray, IntRect(3, 4, 5, 6), 1, true);
    std::memset(source->data, 0, source->bufferSize);
    auto result = BFImageBuffer::toStandarizedImage(source);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->area, IntRect(3, 4, 5, 6));
    EXPECT_TRUE(result->userFlag);
    EXPECT_EQ(result->organization.colorSpace, 5000);
    EXPECT_EQ(result->organization.iccProfile, gray.iccProfile);
}

// ---- toByteImage

TEST(ToByteImage, SixteenBitRgbTruncates)
{
    // The way back is v * 255 / 32768 with the fraction dropped: 16384 gives 127.5 and so 127, 128
    // gives 0.996 and so 0, and 129 is the smallest value that gives 1. 65535 is above full scale
    // and clamps to 255.
    auto result = BFImageBuffer::toByteImage(*Row<unsigned short>(Rgb(), {32768, 16384, 128, 129, 65535, 0}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytesPerSample, 1);
    EXPECT_EQ(Samples<unsigned char>(*result), (std::vector<unsigned char>{255, 127, 0, 1, 255, 0}));
}

TEST(ToByteImage, GrayBytesWithAlphaExpandUnchanged)
{
    auto result = BFImageBuffer::toByteImage(*Row<unsigned char>(Gray(true), {17, 255, 200, 3}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->organization.colorModel, ColorModelRGB);
    EXPECT_EQ(Samples<unsigned char>(*result), (std::vector<unsigned char>{17, 17, 17, 255, 200, 200, 200, 3}));
}

TEST(ToByteImage, EveryGrayByteSurvivesTheRoundTrip)
{
    // Going through 16-bit samples and truncating twice would lose values: 1 would become 128 and
    // then 0. Trying each byte value shows that none is lost.
    std::vector<unsigned char> values(256);
    for (int g = 0; g < 256; ++g)
        values[size_t(g)] = (unsigned char)g;
    auto result = BFImageBuffer::toByteImage(*Row<unsigned char>(Gray(), values));
    ASSERT_TRUE(result);
    for (int g = 0; g < 256; ++g)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(At<unsigned char>(*result, g, 0, c), g);
}

TEST(ToByteImage, RgbaBytesAreCopied)
{
    auto source = Row<unsigned char>(Rgba(), {1, 2, 3, 4, 250, 251, 252, 253});
    auto result = BFImageBuffer::toByteImage(*source);
    ASSERT_TRUE(result);
    EXPECT_NE(result, source);
    EXPECT_EQ(Samples<unsigned char>(*result), Samples<unsigned char>(*source));
}

TEST(ToByteImage, FloatRgb)
{
    auto result = BFImageBuffer::toByteImage(*Row<float>(Rgb(), {0.5f, -1.0f, 2.0f}));
    ASSERT_TRUE(result);
    EXPECT_EQ(Samples<unsigned char>(*result), (std::vector<unsigned char>{127, 0, 255}));
}

TEST(ToByteImage, UnsupportedSampleSizeGivesNothing)
{
    BFImageBuffer threeBytes(Rgb(), IntRect(0, 0, 2, 2), 3, false);
    EXPECT_FALSE(BFImageBuffer::toByteImage(threeBytes));
}

// ---- changeType

TEST(ChangeType, SameSizeReturnsTheSourceAndOddSizesNothing)
{
    auto source = Row<unsigned short>(Rgb(), {1, 2, 3});
    EXPECT_EQ(BFImageBuffer::changeType(source, 2), source);
    EXPECT_FALSE(BFImageBuffer::changeType(source, 3));
    EXPECT_FALSE(BFImageBuffer::changeType(nullptr, 1));
}

// Sizes are in bytes. The values are floats for every sample type, which is exact for 16-bit
// integers, as a float holds whole numbers up to 2^24.
struct ChangeCase
{
    int from;
    int to;
    float input;
    float expected;
};

class ChangeTypeValues : public ::testing::TestWithParam<ChangeCase>
{
};

// bytes has to be the buffer's own sample size, since it decides the type the first sample is read
// as.
float ReadAs(BFImageBuffer const& b, int bytes)
{
    switch (bytes)
    {
    case 1:
        return At<unsigned char>(b, 0, 0, 0);
    case 2:
        return At<unsigned short>(b, 0, 0, 0);
    default:
        return At<float>(b, 0, 0, 0);
    }
}

TEST_P(ChangeTypeValues, PlainRuleTruncatesAndClamps)
{
    ChangeCase const& c = GetParam();
    BFImageBufferPtr source;
    // The casts put the input into the source's type, so for integer sources the table must stick
    // to whole values within their range.
    switch (c.from)
    {
    case 1:
        source = Row<unsigned char>(Gray(), {(unsigned char)c.input});
        break;
    case 2:
        source = Row<unsigned short>(Gray(), {(unsigned short)c.input});
        break;
    default:
        source = Row<float>(Gray(), {c.input});
        break;
    }
    auto result = BFImageBuffer::changeType(source, c.to);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytesPerSample, c.to);
    EXPECT_EQ(result->organization.colorModel, ColorModelGray);
    EXPECT_FLOAT_EQ(ReadAs(*result, c.to), c.expected) << c.from << "->" << c.to << " of " << c.input;
}

// 255 and 32768 both stand for 1.0, so 51 becomes 51 / 255 = 0.2, and 254 becomes about 32639.5,
// truncated to 32639. Conversion from 16 bits to float has no upper clamp: 65535 ends just below
// 2.
INSTANTIATE_TEST_SUITE_P(Table,
                         ChangeTypeValues,
                         ::testing::Values(ChangeCase{2, 1, 32768, 255},
                                           ChangeCase{2, 1, 16384, 127},
                                           ChangeCase{2, 1, 65535, 255},  // clamped, not wrapped
                                           ChangeCase{2, 4, 16384, 0.5f},
                                           ChangeCase{2, 4, 65535, 65535.0f / 32768.0f},
                                           ChangeCase{1, 2, 1, 128},
                                           ChangeCase{1, 2, 254, 32639},
                                           ChangeCase{1, 2, 255, 32768},
                                           ChangeCase{1, 4, 51, 0.2f},
                                           ChangeCase{4, 2, 0.25f, 8192},
                                           ChangeCase{4, 2, -0.5f, 0},    // no negative float to unsigned
                                           ChangeCase{4, 2, 3.0f, 32768},
                                           ChangeCase{4, 1, 0.5f, 127},
                                           ChangeCase{4, 1, -1.0f, 0}));

TEST(ChangeType, OddWidthRowsStayAligned)
{
    // 3 grey bytes per row are padded to 4; 3 floats are not: memory order would shear.
    auto source = std::make_shared<BFImageBuffer>(Gray(), IntRect(0, 0, 3, 3), 1, true);
    // x + y runs from 0 to 4, which gives 0, 25, 51, 76 and 102, so a read shifted within a row
    // hits a different value.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            At<unsigned char>(*source, x, y, 0) = (unsigned char)(51 * (x + y) / 2);
    auto result = BFImageBuffer::changeType(source, 4);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->userFlag);
    EXPECT_EQ(result->area, source->area);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_FLOAT_EQ(At<float>(*result, x, y, 0), float(At<unsigned char>(*source, x, y, 0)) / 255.0f);
}

TEST(ChangeType, TightlyWrappedSourceIsReadOnlyWithinItsRows)
{
    // A row stride of 0 means packed rows, here 6 bytes each and 12 in total. A buffer with its
    // own memory pads such a row to 8 bytes; reading at that stride would run past the end of the
    // vector.
    std::vector<unsigned short> memory = {32768, 0, 16384, 8192, 4096, 2048};
    auto wrapped = std::make_shared<BFImageBuffer>(memory.data(), memory.size() * 2, IntRect(0, 0, 3, 2), 0, 2,
                                                   Gray());
    auto result = BFImageBuffer::changeType(wrapped, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(Samples<unsigned char>(*result), (std::vector<unsigned char>{255, 0, 127, 63, 31, 15}));
}

TEST(ChangeType, RowPaddingOfTheResultIsCleared)
{
    auto source = std::make_shared<BFImageBuffer>(Gray(), IntRect(0, 0, 3, 4), 2, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            At<unsigned short>(*source, x, y, 0) = 32768;
    auto result = BFImageBuffer::changeType(source, 1);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->rowStride, 4);
    // At doesn't address padding, so the result is read as raw bytes: y * 4 + 2 is the last pixel
    // of a row and y * 4 + 3 its padding byte.
    unsigned char const* bytes = static_cast<unsigned char const*>(result->data);
    for (int y = 0; y < 4; ++y)
    {
        EXPECT_EQ(bytes[y * 4 + 2], 255);
        EXPECT_EQ(bytes[y * 4 + 3], 0);
    }
}

TEST(ChangeType, PlanarBuffersConvertEveryPlane)
{
    PixelOrganization planar(ColorModelPlanar, 3, false);
    auto source = std::make_shared<BFImageBuffer>(planar, IntRect(0, 0, 3, 2), 4, false);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                At<float>(*source, x, y, c) = 0.25f * float(c + 1);
    auto result = BFImageBuffer::changeType(source, 2);
    ASSERT_TRUE(result);
    // Plane c holds 0.25 * (c + 1), so plane 2 holds 0.75 and becomes 24576. Reading the last
    // pixel of the last plane shows that the work doesn't stop after the first one.
    EXPECT_EQ(At<unsigned short>(*result, 2, 1, 0), 8192);
    EXPECT_EQ(At<unsigned short>(*result, 2, 1, 2), 24576);
}

} // namespace
