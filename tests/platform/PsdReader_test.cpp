#include "PsdReader.h"
#include "PsdWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A document of width × height with a distinct pattern in every channel.
PsdDocument makeDocument(uint32_t width, uint32_t height, uint16_t depth, uint16_t mode, bool alpha)
{
    PsdDocument document;
    document.width = width;
    document.height = height;
    document.depth = depth;
    document.colorMode = mode;
    const int colors = mode == PsdDocument::Grayscale ? 1 : 3;
    document.channelCount = uint16_t(colors + (alpha ? 1 : 0));
    document.transparency = alpha;
    document.layerName = "Base Layer";
    for (int c = 0; c < document.channelCount; ++c) {
        Bytes plane(size_t(document.planeBytes()));
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const size_t i = size_t(y) * width + x;
                if (depth == 8) {
                    plane[i] = uint8_t(x * 3 + y * 5 + c * 60);
                } else {
                    const uint16_t v = uint16_t(x * 997 + y * 6007 + c * 20011);
                    std::memcpy(&plane[i * 2], &v, 2);
                }
            }
        }
        document.channels.push_back(plane);
    }
    return document;
}

Bytes encoded(const PsdDocument& document)
{
    Bytes bytes;
    EXPECT_TRUE(PsdWriter::encode(document, bytes));
    return bytes;
}

PsdReader::Status readBack(const Bytes& bytes, PsdDocument& document)
{
    return PsdReader::readBytes(bytes.data(), bytes.size(), document, PsdReader::Options());
}

void putU16(Bytes& bytes, size_t at, uint16_t v)
{
    bytes[at] = uint8_t(v >> 8);
    bytes[at + 1] = uint8_t(v);
}

void putU32(Bytes& bytes, size_t at, uint32_t v)
{
    putU16(bytes, at, uint16_t(v >> 16));
    putU16(bytes, at + 2, uint16_t(v));
}

struct RoundTripCase
{
    const char* name;
    uint16_t depth;
    uint16_t mode;
    bool alpha;
    uint16_t compression;
};

class PsdRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(PsdRoundTrip, ReadsBackEverySample)
{
    const RoundTripCase& c = GetParam();
    PsdDocument written = makeDocument(37, 23, c.depth, c.mode, c.alpha);
    written.compositeCompression = c.compression;
    PsdDocument read;
    ASSERT_EQ(readBack(encoded(written), read), PsdReader::Status::Ok);
    EXPECT_EQ(read.width, 37u);
    EXPECT_EQ(read.height, 23u);
    EXPECT_EQ(read.depth, c.depth);
    EXPECT_EQ(read.colorMode, c.mode);
    EXPECT_TRUE(read.hasLayerSection);
    EXPECT_TRUE(read.hasRealMergedData);
    EXPECT_EQ(read.transparency, c.alpha);
    EXPECT_EQ(read.compositeHasAlpha(), c.alpha);
    ASSERT_EQ(read.channels.size(), written.channels.size());
    for (size_t i = 0; i < read.channels.size(); ++i)
        EXPECT_EQ(read.channels[i], written.channels[i]) << "channel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PsdRoundTrip,
    ::testing::Values(RoundTripCase{"rgb8", 8, PsdDocument::RGB, false, 1},
                      RoundTripCase{"rgba8", 8, PsdDocument::RGB, true, 1},
                      RoundTripCase{"rgb16", 16, PsdDocument::RGB, false, 1},
                      RoundTripCase{"rgba16", 16, PsdDocument::RGB, true, 1},
                      RoundTripCase{"grey8", 8, PsdDocument::Grayscale, false, 1},
                      RoundTripCase{"greyAlpha8", 8, PsdDocument::Grayscale, true, 1},
                      RoundTripCase{"grey16", 16, PsdDocument::Grayscale, false, 1},
                      RoundTripCase{"greyAlpha16", 16, PsdDocument::Grayscale, true, 1},
                      RoundTripCase{"rgb8Raw", 8, PsdDocument::RGB, false, 0},
                      RoundTripCase{"rgba16Raw", 16, PsdDocument::RGB, true, 0}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(PsdReader, SixteenBitSamplesAreBigEndianInTheFile)
{
    PsdDocument written = makeDocument(1, 1, 16, PsdDocument::Grayscale, false);
    const uint16_t v = 0x1234;
    std::memcpy(written.channels[0].data(), &v, 2);
    written.compositeCompression = 0;
    written.layerName.clear();
    const Bytes bytes = encoded(written);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[bytes.size() - 2], 0x12);
    EXPECT_EQ(bytes[bytes.size() - 1], 0x34);
}

TEST(PsdReader, KeepsProfileAndThumbnail)
{
    PsdDocument written = makeDocument(8, 6, 8, PsdDocument::RGB, false);
    written.iccProfile = Bytes{1, 2, 3, 4, 5};  // odd length, padded in the file
    written.thumbnailJpeg = Bytes{0xFF, 0xD8, 9, 8, 7, 0xFF, 0xD9};
    written.thumbnailWidth = 4;
    written.thumbnailHeight = 3;
    PsdDocument read;
    ASSERT_EQ(readBack(encoded(written), read), PsdReader::Status::Ok);
    EXPECT_EQ(read.iccProfile, written.iccProfile);
    EXPECT_EQ(read.thumbnailJpeg, written.thumbnailJpeg);
    EXPECT_EQ(read.thumbnailWidth, 4u);
    EXPECT_EQ(read.thumbnailHeight, 3u);
    EXPECT_EQ(read.channels, written.channels);
}

TEST(PsdReader, FlatDocumentWithExtraChannelHasNoAlpha)
{
    PsdDocument written = makeDocument(5, 4, 8, PsdDocument::RGB, true);
    written.layerName.clear();  // no layer section, so no transparency flag
    PsdDocument read;
    ASSERT_EQ(readBack(encoded(written), read), PsdReader::Status::Ok);
    EXPECT_FALSE(read.hasLayerSection);
    EXPECT_FALSE(read.compositeHasAlpha());
    EXPECT_EQ(read.channels.size(), 3u);
}

TEST(PsdReader, GreyWithTwoChannelsHasAlphaWithoutTheFlag)
{
    PsdDocument written = makeDocument(5, 4, 8, PsdDocument::Grayscale, true);
    written.layerName.clear();
    PsdDocument read;
    ASSERT_EQ(readBack(encoded(written), read), PsdReader::Status::Ok);
    EXPECT_TRUE(read.compositeHasAlpha());
    EXPECT_EQ(read.channels, written.channels);
}

// Header fields: channels at 12, height 14, width 18, depth 22, mode 24.
struct HeaderCase
{
    const char* name;
    size_t offset;
    int size;
    uint32_t value;
    PsdReader::Status expected;
};

class PsdHeaderDamage : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(PsdHeaderDamage, IsRefusedWithItsStatus)
{
    const HeaderCase& c = GetParam();
    Bytes bytes = encoded(makeDocument(6, 5, 8, PsdDocument::RGB, false));
    if (c.size == 2)
        putU16(bytes, c.offset, uint16_t(c.value));
    else
        putU32(bytes, c.offset, c.value);
    PsdDocument read;
    EXPECT_EQ(readBack(bytes, read), c.expected);
    EXPECT_TRUE(read.channels.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PsdHeaderDamage,
    ::testing::Values(HeaderCase{"signature", 0, 4, 0x38425054, PsdReader::Status::NotDocument},
                      HeaderCase{"largeDocumentVersion", 4, 2, 2, PsdReader::Status::NotDocument},
                      HeaderCase{"noChannels", 12, 2, 0, PsdReader::Status::BadLength},
                      HeaderCase{"tooManyChannels", 12, 2, 57, PsdReader::Status::BadLength},
                      HeaderCase{"fewerChannelsThanColours", 12, 2, 2, PsdReader::Status::BadLength},
                      HeaderCase{"zeroHeight", 14, 4, 0, PsdReader::Status::TooLarge},
                      HeaderCase{"hugeHeight", 14, 4, 0xFFFFFFFF, PsdReader::Status::TooLarge},
                      HeaderCase{"hugeWidth", 18, 4, 30001, PsdReader::Status::TooLarge},
                      HeaderCase{"widthBeyondData", 18, 4, 30000, PsdReader::Status::BadRunLength},
                      HeaderCase{"depth32", 22, 2, 32, PsdReader::Status::UnsupportedDepth},
                      HeaderCase{"depth1", 22, 2, 1, PsdReader::Status::UnsupportedDepth},
                      HeaderCase{"cmyk", 24, 2, PsdDocument::CMYK, PsdReader::Status::UnsupportedMode},
                      HeaderCase{"lab", 24, 2, PsdDocument::Lab, PsdReader::Status::UnsupportedMode},
                      HeaderCase{"colourDataLength", 26, 4, 0x7FFFFFFF, PsdReader::Status::Truncated},
                      HeaderCase{"resourcesLength", 30, 4, 0xFFFFFFF0, PsdReader::Status::Truncated}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(PsdReader, PixelLimitIsCheckedBeforeReading)
{
    Bytes bytes = encoded(makeDocument(30, 20, 8, PsdDocument::RGB, false));
    PsdReader::Options options;
    options.maxPixels = 599;
    PsdDocument read;
    EXPECT_EQ(PsdReader::readBytes(bytes.data(), bytes.size(), read, options), PsdReader::Status::TooLarge);
    options.maxPixels = 600;
    EXPECT_EQ(PsdReader::readBytes(bytes.data(), bytes.size(), read, options), PsdReader::Status::Ok);
}

TEST(PsdReader, EveryTruncationFailsCleanly)
{
    PsdDocument written = makeDocument(19, 7, 16, PsdDocument::RGB, true);
    written.iccProfile = Bytes(33, 7);
    written.thumbnailJpeg = Bytes(21, 9);
    written.thumbnailWidth = 2;
    written.thumbnailHeight = 2;
    const Bytes bytes = encoded(written);
    for (size_t length = 0; length < bytes.size(); ++length) {
        // A copy of just this length, so that reading past it is a real overrun.
        const Bytes cut(bytes.begin(), bytes.begin() + long(length));
        PsdDocument read;
        EXPECT_NE(PsdReader::readBytes(cut.data(), cut.size(), read, PsdReader::Options()), PsdReader::Status::Ok)
            << "length " << length;
    }
}

TEST(PsdReader, DamagedRunLengthDataIsRefused)
{
    PsdDocument written = makeDocument(16, 4, 8, PsdDocument::Grayscale, false);
    written.layerName.clear();
    written.compositeCompression = 1;
    const Bytes good = encoded(written);
    // The composite starts after the 26-byte header and three sections.
    size_t at = 26;
    for (int section = 0; section < 3; ++section)
        at += 4 + ((size_t(good[at]) << 24) | (size_t(good[at + 1]) << 16) | (size_t(good[at + 2]) << 8) | good[at + 3]);
    const size_t counts = at + 2;
    const size_t rows = counts + 2 * 4;

    struct Damage
    {
        const char* name;
        void (*apply)(Bytes&, size_t, size_t);
        PsdReader::Status expected;
    };
    const Damage damages[] = {
        {"unknownCompression", [](Bytes& b, size_t c, size_t) { putU16(b, c - 2, 7); },
         PsdReader::Status::UnsupportedCompression},
        {"zipCompression", [](Bytes& b, size_t c, size_t) { putU16(b, c - 2, 2); },
         PsdReader::Status::UnsupportedCompression},
        {"rowCountBeyondData", [](Bytes& b, size_t c, size_t) { putU16(b, c, 60000); }, PsdReader::Status::Truncated},
        {"rowCountZero", [](Bytes& b, size_t c, size_t) { putU16(b, c, 0); }, PsdReader::Status::BadRunLength},
        {"runPastRow", [](Bytes& b, size_t, size_t r) { b[r] = 129; }, PsdReader::Status::BadRunLength},
    };
    for (const Damage& damage : damages) {
        Bytes bytes = good;
        damage.apply(bytes, counts, rows);
        PsdDocument read;
        EXPECT_EQ(readBack(bytes, read), damage.expected) << damage.name;
    }
}

TEST(PsdReader, TinyFileClaimingHugeCompositeIsRefusedBeforeAllocating)
{
    PsdDocument written = makeDocument(4, 4, 8, PsdDocument::RGB, false);
    written.layerName.clear();
    Bytes bytes = encoded(written);
    putU32(bytes, 14, 20000);
    putU32(bytes, 18, 20000);
    PsdDocument read;
    const PsdReader::Status status = readBack(bytes, read);
    EXPECT_TRUE(status == PsdReader::Status::Truncated || status == PsdReader::Status::BadRunLength)
        << PsdReader::statusText(status);
}

TEST(PsdReader, LayeredDocumentWithoutMergedDataHasNoComposite)
{
    Bytes bytes = encoded(makeDocument(4, 4, 8, PsdDocument::RGB, false));
    // The version resource is the last resource: its merged flag follows the
    // resource's 12-byte head and its 4-byte version.
    const uint8_t version[] = {'8', 'B', 'I', 'M', 0x04, 0x21};
    size_t at = 0;
    for (size_t i = 0; i + sizeof(version) < bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], version, sizeof(version)) == 0) {
            at = i;
            break;
        }
    }
    ASSERT_NE(at, 0u);
    bytes[at + 12 + 4] = 0;
    PsdDocument read;
    EXPECT_EQ(readBack(bytes, read), PsdReader::Status::NoCompositeImage);
}

TEST(PsdReader, MissingFileFailsToOpen)
{
    PsdDocument read;
    EXPECT_EQ(PsdReader::readFile("/nonexistent/folder/a.psd", read, PsdReader::Options()),
              PsdReader::Status::OpenFailed);
}
}  // namespace
