/*
 * Checks the reader of layered image files mostly on bytes held in memory. Documents with known
 * samples are encoded by PsdWriter, read back by PsdReader and compared plane by plane. For the
 * refusals, a valid file is encoded first, then single fields are overwritten at computed offsets,
 * and the reader must return the status named for that damage. Composites that are one zlib stream
 * are also built by hand, so that the reader is checked without the writer. The layer's own
 * channels are decoded only when the options ask for it.
 */
#include "PsdReader.h"
#include "PsdWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A document of width × height with a distinct pattern in every colour
// channel and an opaque alpha plane: where the alpha is partial the stored
// composite is matted with white, which costs precision on the way back.
PsdDocument makeDocument(uint32_t width, uint32_t height, uint16_t depth, uint16_t mode, bool alpha)
{
    PsdDocument document;
    // Size and depth have to be set before planeBytes() is asked for the length of a plane below.
    document.width = width;
    document.height = height;
    document.depth = depth;
    document.colorMode = mode;
    const int colors = mode == PsdDocument::Grayscale ? 1 : 3;
    // Alpha is the last plane, so its index equals the number of colour planes: 1 for grey, 3 for
    // RGB.
    document.channelCount = uint16_t(colors + (alpha ? 1 : 0));
    document.transparency = alpha;
    document.layerName = "Base Layer";
    for (int c = 0; c < document.channelCount; ++c) {
        Bytes plane(size_t(document.planeBytes()));
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // Counts samples, not bytes; a 16-bit sample lies at twice this offset.
                const size_t i = size_t(y) * width + x;
                const bool alphaPlane = alpha && c == colors;
                if (depth == 8) {
                    // The sum wraps at 256. Channel 1 at x 2, y 1 holds 6 + 5 + 60 = 71, so
                    // swapped channels, rows or columns change the values.
                    plane[i] = alphaPlane ? uint8_t(255) : uint8_t(x * 3 + y * 5 + c * 60);
                } else {
                    // Kept in the machine's own byte order, as the planes of a document are; the
                    // order in the file is a matter for the writer and reader.
                    const uint16_t v = alphaPlane ? uint16_t(65535) : uint16_t(x * 997 + y * 6007 + c * 20011);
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
    // An ASSERT cannot be used in a function that returns a value, so a failed encoding is
    // recorded and the test goes on with the bytes there are.
    EXPECT_TRUE(PsdWriter::encode(document, bytes));
    return bytes;
}

PsdReader::Status readBack(const Bytes& bytes, PsdDocument& document)
{
    // Default options: the layer's channels are not decoded.
    return PsdReader::readBytes(bytes.data(), bytes.size(), document, PsdReader::Options());
}

// Overwrites two bytes in place, high byte first: 0x1234 becomes 0x12, 0x34. The vector must
// already reach past them.
void putU16(Bytes& bytes, size_t at, uint16_t v)
{
    bytes[at] = uint8_t(v >> 8);
    bytes[at + 1] = uint8_t(v);
}

void putU32(Bytes& bytes, size_t at, uint32_t v)
{
    // The high half goes first, so all four bytes end up in big-endian order.
    putU16(bytes, at, uint16_t(v >> 16));
    putU16(bytes, at + 2, uint16_t(v));
}

struct RoundTripCase
{
    const char* name;
    uint16_t depth;
    uint16_t mode;
    bool alpha;
    // The composite's coding as stored in the file: 0 is raw samples and 1 is run lengths; 2 and
    // 3, zlib without and with row differences, have tests of their own further down.
    uint16_t compression;
};

class PsdRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(PsdRoundTrip, ReadsBackEverySample)
{
    const RoundTripCase& c = GetParam();
    // Width and height differ, so a reader that swapped them would fail.
    PsdDocument written = makeDocument(37, 23, c.depth, c.mode, c.alpha);
    written.compositeCompression = c.compression;
    PsdDocument read;
    ASSERT_EQ(readBack(encoded(written), read), PsdReader::Status::Ok);
    EXPECT_EQ(read.width, 37u);
    EXPECT_EQ(read.height, 23u);
    EXPECT_EQ(read.depth, c.depth);
    EXPECT_EQ(read.colorMode, c.mode);
    // makeDocument names a layer, and the name is what makes the writer add a layer section.
    EXPECT_TRUE(read.hasLayerSection);
    EXPECT_TRUE(read.hasRealMergedData);
    EXPECT_EQ(read.transparency, c.alpha);
    EXPECT_EQ(read.compositeHasAlpha(), c.alpha);
    // Has to stop the test on a mismatch, since the loop indexes both lists by the same number.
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
    // With raw samples and no layer section, the composite ends the file, and its only sample is
    // the last two bytes.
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
    // The planes come after the resources, so they also show that the padding of the odd lengths
    // was skipped correctly.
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
    // Four planes were written. Without the flag the fourth is not taken for alpha, and only the
    // three colours are kept.
    EXPECT_EQ(read.channels.size(), 3u);
}

TEST(PsdReader, GreyWithTwoChannelsHasAlphaWithoutTheFlag)
{
    PsdDocument written = makeDocument(5, 4, 8, PsdDocument::Grayscale, true);
    written.layerName.clear();
    PsdDocument read;
    ASSERT_EQ(readBack(encoded(written), read), PsdReader::Status::Ok);
    EXPECT_TRUE(read.compositeHasAlpha());
    // Unlike RGB with a fourth channel, grey with a second one keeps both planes and treats the
    // second as alpha.
    EXPECT_EQ(read.channels, written.channels);
}

// Header fields: channels at 12, height 14, width 18, depth 22, mode 24.
struct HeaderCase
{
    const char* name;
    size_t offset;
    // Width of the field in bytes: 2 writes the low half of value, anything else writes four
    // bytes.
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
    // Everything but the one field stays valid, so the status can only come from that field.
    Bytes bytes = encoded(makeDocument(6, 5, 8, PsdDocument::RGB, false));
    if (c.size == 2)
        putU16(bytes, c.offset, uint16_t(c.value));
    else
        putU32(bytes, c.offset, c.value);
    PsdDocument read;
    EXPECT_EQ(readBack(bytes, read), c.expected);
    // A refused file must leave no planes behind that a caller could take for an image.
    EXPECT_TRUE(read.channels.empty());
}

// The limits are approached from both sides: 30001 is too wide, while 30000 passes that check and
// fails later, because the stored rows are too short for it. 57 channels is one more than the
// format allows, and two are too few for RGB. A zero height shares its status with sizes that are
// too large.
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
    // The image has 30 * 20 = 600 pixels: a limit of 599 refuses it and 600 lets it through, so
    // the limit itself is allowed.
    options.maxPixels = 599;
    PsdDocument read;
    EXPECT_EQ(PsdReader::readBytes(bytes.data(), bytes.size(), read, options), PsdReader::Status::TooLarge);
    options.maxPixels = 600;
    EXPECT_EQ(PsdReader::readBytes(bytes.data(), bytes.size(), read, options), PsdReader::Status::Ok);
}

TEST(PsdReader, EveryTruncationFailsCleanly)
{
    // Profile, thumbnail, layer and alpha are all present, so that the cuts fall inside each kind
    // of section.
    PsdDocument written = makeDocument(19, 7, 16, PsdDocument::RGB, true);
    written.iccProfile = Bytes(33, 7);
    written.thumbnailJpeg = Bytes(21, 9);
    written.thumbnailWidth = 2;
    written.thumbnailHeight = 2;
    const Bytes bytes = encoded(written);
    // Starts at no bytes at all and stops one short of the whole file. The status depends on where
    // the cut falls, so the test only demands that it is not Ok.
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
    // Each section is a four-byte big-endian length followed by that many bytes; adding both steps
    // to the next one.
    for (int section = 0; section < 3; ++section)
        at += 4 + ((size_t(good[at]) << 24) | (size_t(good[at + 1]) << 16) | (size_t(good[at + 2]) << 8) | good[at + 3]);
    // The composite begins with its two-byte compression, then holds one two-byte count per row.
    // Four rows of one channel make 8 bytes of counts, after which the first row's coding starts.
    const size_t counts = at + 2;
    const size_t rows = counts + 2 * 4;

    struct Damage
    {
        const char* name;
        // Receives the bytes, the offset of the row counts and the offset of the first coded row;
        // the compression lies two bytes before the counts.
        void (*apply)(Bytes&, size_t, size_t);
        PsdReader::Status expected;
    };
    // Switching the compression to 2 or 3 makes the reader take the row counts for a zlib stream.
    // A count of 60000 points past the end of the file, a count of 0 leaves nothing to fill a row
    // with, and a first header of 129 repeats a byte 128 times in a row of 16.
    const Damage damages[] = {
        {"unknownCompression", [](Bytes& b, size_t c, size_t) { putU16(b, c - 2, 7); },
         PsdReader::Status::UnsupportedCompression},
        {"runLengthReadAsZip", [](Bytes& b, size_t c, size_t) { putU16(b, c - 2, 2); },
         PsdReader::Status::BadZipData},
        {"runLengthReadAsZipWithPrediction", [](Bytes& b, size_t c, size_t) { putU16(b, c - 2, 3); },
         PsdReader::Status::BadZipData},
        {"rowCountBeyondData", [](Bytes& b, size_t c, size_t) { putU16(b, c, 60000); }, PsdReader::Status::Truncated},
        {"rowCountZero", [](Bytes& b, size_t c, size_t) { putU16(b, c, 0); }, PsdReader::Status::BadRunLength},
        {"runPastRow", [](Bytes& b, size_t, size_t r) { b[r] = 129; }, PsdReader::Status::BadRunLength},
    };
    for (const Damage& damage : damages) {
        // Each damage starts from a fresh copy, so that they do not add up.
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
    // Height and width of 20000 stay below the side limit, so the claim of 1.2 billion bytes has
    // to be refused by comparing it with the little data there is.
    putU32(bytes, 14, 20000);
    putU32(bytes, 18, 20000);
    PsdDocument read;
    const PsdReader::Status status = readBack(bytes, read);
    // Either status will do: which one comes depends on whether the row counts or the rows are
    // found too short first.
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
    // Zero means not found: the file starts with its own signature, so no resource can lie there.
    ASSERT_NE(at, 0u);
    // The 12-byte head is signature (4), number (2), empty name (2) and length (4). The flag
    // follows the version, 16 bytes on; zero says that the composite is not a real merged image.
    bytes[at + 12 + 4] = 0;
    PsdDocument read;
    EXPECT_EQ(readBack(bytes, read), PsdReader::Status::NoCompositeImage);
}

struct LayerCase
{
    const char* name;
    uint16_t depth;
    uint16_t mode;
    bool alpha;
};

class PsdLayerRoundTrip : public ::testing::TestWithParam<LayerCase>
{
};

TEST_P(PsdLayerRoundTrip, LayerChannelsAreDeflatedWithPrediction)
{
    const LayerCase& c = GetParam();
    const PsdDocument written = makeDocument(29, 17, c.depth, c.mode, c.alpha);
    const Bytes bytes = encoded(written);
    PsdReader::Options options;
    // Without this the layer's channels would not be decoded and the lists compared below could
    // not be filled.
    options.readFirstLayer = true;
    PsdDocument read;
    ASSERT_EQ(PsdReader::readBytes(bytes.data(), bytes.size(), read, options), PsdReader::Status::Ok);
    EXPECT_EQ(read.layerName, "Base Layer");
    EXPECT_EQ(read.layerTop, 0);
    EXPECT_EQ(read.layerLeft, 0);
    // Bottom and right are one past the last row and column, so with top and left at 0 they equal
    // the height and width.
    EXPECT_EQ(read.layerBottom, 17);
    EXPECT_EQ(read.layerRight, 29);
    ASSERT_EQ(read.layerChannels.size(), written.channels.size());
    ASSERT_EQ(read.layerChannelIds.size(), written.channels.size());
    const int colors = written.colorChannelCount();
    for (size_t i = 0; i < read.layerChannels.size(); ++i) {
        // Colour channels are numbered from 0 and alpha is -1. An RGB layer with alpha reads 0, 1,
        // 2, -1; without alpha the index never reaches colors.
        EXPECT_EQ(read.layerChannelIds[i], int(i) == colors ? -1 : int16_t(i)) << "channel " << i;
        // 3 is zlib over row differences, in which the layer is stored whatever coding the
        // composite has.
        EXPECT_EQ(read.layerChannelCompression[i], 3) << "channel " << i;
        EXPECT_EQ(read.layerChannels[i], written.channels[i]) << "channel " << i;
    }
    // Asking for the layer must not cost the composite: one call returns both.
    EXPECT_EQ(read.channels, written.channels);
}

INSTANTIATE_TEST_SUITE_P(Table, PsdLayerRoundTrip,
                         ::testing::Values(LayerCase{"rgb8", 8, PsdDocument::RGB, false},
                                           LayerCase{"rgba8", 8, PsdDocument::RGB, true},
                                           LayerCase{"rgb16", 16, PsdDocument::RGB, false},
                                           LayerCase{"rgba16", 16, PsdDocument::RGB, true},
                                           LayerCase{"grey8", 8, PsdDocument::Grayscale, false},
                                           LayerCase{"greyAlpha16", 16, PsdDocument::Grayscale, true}),
                         [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

// A flat document whose composite is the given zlib stream.
Bytes flatDocument(uint32_t width, uint32_t height, uint16_t depth, uint16_t channels, uint16_t compression,
                   const Bytes& stream)
{
    // Signature, version 1 and six reserved zero bytes; the fields that follow are filled in by
    // offset.
    Bytes bytes = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    // 26 bytes of header, three section lengths of four bytes and the two-byte compression. resize
    // fills with zeros, and that is what makes the three sections empty.
    bytes.resize(26 + 12 + 2);
    putU16(bytes, 12, channels);
    putU32(bytes, 14, height);
    putU32(bytes, 18, width);
    putU16(bytes, 22, depth);
    putU16(bytes, 24, PsdDocument::RGB);
    // Colour mode data, resources and layer section all empty.
    putU16(bytes, 38, compression);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

Bytes zlibStream(const Bytes& data)
{
    // In and out: compress2 is told the room there is and puts back the bytes used, to which the
    // stream is then cut.
    uLongf size = compressBound(uLong(data.size()));
    Bytes stream(size);
    EXPECT_EQ(compress2(stream.data(), &size, data.data(), uLong(data.size()), 9), Z_OK);
    stream.resize(size);
    return stream;
}

struct ZipCompositeCase
{
    const char* name;
    uint16_t depth;
    uint16_t compression;
};

class PsdZipComposite : public ::testing::TestWithParam<ZipCompositeCase>
{
};

TEST_P(PsdZipComposite, IsReadFromOneStream)
{
    const ZipCompositeCase& c = GetParam();
    const uint32_t width = 13;
    const uint32_t height = 5;
    const int bytesPerSample = c.depth / 8;
    // Samples per channel; the stream holds them channel after channel, with
    // the row differences worked out here for compression 3.
    std::vector<std::vector<uint32_t>> samples(3);
    Bytes stream;
    for (int channel = 0; channel < 3; ++channel) {
        for (uint32_t y = 0; y < height; ++y) {
            // Differences start anew in each row, so the first sample of a row is stored as it is.
            uint32_t previous = 0;
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t modulus = c.depth == 8 ? 256u : 65536u;
                // Quadratic in x, so that the differences vary along the row; a constant step
                // could hide an error in undoing them.
                const uint32_t value = (x * x * 331u + y * 4099u + uint32_t(channel) * 17u) % modulus;
                samples[size_t(channel)].push_back(value);
                // Adding modulus first keeps the difference from going below zero. With 8 bits the
                // first row of channel 0 is 0, 75, 44, and it is stored as 0, 75, 225, since 44 +
                // 256 - 75 = 225.
                const uint32_t stored = c.compression == 3 && x > 0 ? (value + modulus - previous) % modulus : value;
                previous = value;
                // The stream is big-endian: a 16-bit sample puts its high byte first, and the
                // difference is taken over the whole sample, not byte by byte.
                if (bytesPerSample == 2)
                    stream.push_back(uint8_t(stored >> 8));
                stream.push_back(uint8_t(stored));
            }
        }
    }
    const Bytes bytes = flatDocument(width, height, c.depth, 3, c.compression, zlibStream(stream));
    PsdDocument read;
    ASSERT_EQ(readBack(bytes, read), PsdReader::Status::Ok);
    ASSERT_EQ(read.channels.size(), 3u);
    for (int channel = 0; channel < 3; ++channel) {
        const Bytes& plane = read.channels[size_t(channel)];
        // 13 * 5 samples: 65 bytes at 8 bits, 130 at 16.
        ASSERT_EQ(plane.size(), size_t(width * height * uint32_t(bytesPerSample)));
        for (size_t i = 0; i < size_t(width * height); ++i) {
            uint32_t value = plane[i];
            if (bytesPerSample == 2) {
                // The planes hold samples in the machine's byte order, so they are copied out
                // whole and not put together from high and low bytes.
                uint16_t native = 0;
                std::memcpy(&native, &plane[i * 2], 2);
                value = native;
            }
            ASSERT_EQ(value, samples[size_t(channel)][i]) << "channel " << channel << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PsdZipComposite,
                         ::testing::Values(ZipCompositeCase{"zip8", 8, 2}, ZipCompositeCase{"zip16", 16, 2},
                                           ZipCompositeCase{"zipPrediction8", 8, 3},
                                           ZipCompositeCase{"zipPrediction16", 16, 3}),
                         [](const ::testing::TestParamInfo<ZipCompositeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PsdReader, ZipWriterCompositesReadBack)
{
    for (uint16_t compression : {uint16_t(2), uint16_t(3)}) {
        for (uint16_t depth : {uint16_t(8), uint16_t(16)}) {
            // The writer's own zlib composites, with alpha as a fourth plane; the hand-made
            // streams above have three.
            PsdDocument written = makeDocument(19, 7, depth, PsdDocument::RGB, true);
            written.compositeCompression = compression;
            PsdDocument read;
            ASSERT_EQ(readBack(encoded(written), read), PsdReader::Status::Ok) << compression << " " << depth;
            EXPECT_EQ(read.channels, written.channels) << compression << " " << depth;
        }
    }
}

// Straight (200, 100, 0) at alpha 128 is stored as 128/255 of it plus
// 127/255 of white, (227, 177, 127); it reads back as (199, 100, 0), while the
// layer keeps the straight colours.
TEST(PsdReader, TransparentCompositeIsStoredMattedWithWhite)
{
    PsdDocument written;
    written.width = 1;
    written.height = 1;
    written.channelCount = 4;
    written.transparency = true;
    written.layerName = "Base Layer";
    written.compositeCompression = 0;
    // One pixel, one byte per plane; depth and colour mode keep the document's defaults.
    written.channels = {{200}, {100}, {0}, {128}};
    const Bytes bytes = encoded(written);
    ASSERT_GE(bytes.size(), 4u);
    // 200 * 128 / 255 + 127 is about 227.4, 100 gives 177.2 and 0 gives 127. Raw storage puts the
    // four planes, one byte each, at the very end.
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{227, 177, 127, 128}));
    PsdDocument read;
    PsdReader::Options options;
    options.readFirstLayer = true;
    ASSERT_EQ(PsdReader::readBytes(bytes.data(), bytes.size(), read, options), PsdReader::Status::Ok);
    // Undoing the white, (227 - 127) * 255 / 128 is about 199.2, so the rounding in the file costs
    // one step. The second channel gives 99.6 and rounds back to 100.
    EXPECT_EQ(read.channels, (std::vector<Bytes>{{199}, {100}, {0}, {128}}));
    EXPECT_EQ(read.layerChannels, written.channels);
}

TEST(PsdReader, HostileZipCompositesAreRefused)
{
    const uint32_t width = 64;
    const uint32_t height = 32;
    // Exactly the 64 * 32 * 3 = 6144 bytes that an image of the full height needs; the cases below
    // change the height or the stream so that the two no longer agree.
    const Bytes good = zlibStream(Bytes(size_t(width) * height * 3, 7));
    const Bytes bomb = zlibStream(Bytes(size_t(16) << 20, 0));
    struct Case
    {
        const char* name;
        uint32_t height;
        Bytes stream;
    };
    // One row fewer needs 5952 bytes and the stream gives more; one row more needs 6336 and it
    // gives fewer. The bomb unpacks to 16 MB where 6144 bytes are due. With the checksum cut all
    // samples are there, but the stream does not end properly and must still be refused.
    const Case cases[] = {
        {"bomb", height, bomb},
        {"expandsFurther", height - 1, good},
        {"endsEarly", height + 1, good},
        {"truncated", height, Bytes(good.begin(), good.begin() + long(good.size() / 2))},
        {"checksumCut", height, Bytes(good.begin(), good.end() - 2)},
        {"garbage", height, Bytes(40, 0xA5)},
        {"empty", height, Bytes{}},
        {"tinyStreamHugeComposite", 20000, good},
    };
    for (const Case& c : cases) {
        for (uint16_t compression : {uint16_t(2), uint16_t(3)}) {
            // A height of 20000 marks the huge case, which gets the same width; the others keep
            // 64.
            const uint32_t w = c.height == 20000 ? 20000 : width;
            const Bytes bytes = flatDocument(w, c.height, 8, 3, compression, c.stream);
            PsdDocument read;
            EXPECT_EQ(readBack(bytes, read), PsdReader::Status::BadZipData) << c.name << " " << compression;
            // Part of the samples may have been unpacked before the error, but none may be handed
            // out.
            EXPECT_TRUE(read.channels.empty()) << c.name;
        }
    }
}

TEST(PsdReader, HostileZipLayerChannelsAreRefused)
{
    const PsdDocument written = makeDocument(24, 16, 8, PsdDocument::RGB, false);
    const Bytes good = encoded(written);
    // The layer section's length field follows the header and two sections.
    size_t at = 26;
    // Steps over the colour mode data and the resources, which leaves at on the length field of
    // the layer section.
    for (int section = 0; section < 2; ++section)
        at += 4 + ((size_t(good[at]) << 24) | (size_t(good[at + 1]) << 16) | (size_t(good[at + 2]) << 8) | good[at + 3]);
    // Section length, layer info length, layer count, then the record.
    const size_t record = at + 4 + 4 + 2;
    // The record opens with top, left, bottom and right, four bytes each, so bottom lies 8 bytes
    // in.
    const size_t bottom = record + 8;
    // After the 16 bytes of bounds come the channel count and the first channel's number, two
    // bytes each, and then that channel's length.
    const size_t firstChannelLength = record + 16 + 2 + 2;

    struct Damage
    {
        const char* name;
        void (*apply)(Bytes&, size_t bottom, size_t channelLength);
    };
    // The layer has 16 rows: a bottom of 8 makes the stream too long for its bounds and 17 makes
    // it too short. The last case cuts the first channel to its two-byte compression and six bytes
    // of stream.
    const Damage damages[] = {
        // The stream holds more rows than the bounds say.
        {"expandsFurther", [](Bytes& b, size_t at, size_t) { putU32(b, at, 8); }},
        {"endsEarly", [](Bytes& b, size_t at, size_t) { putU32(b, at, 17); }},
        {"truncated", [](Bytes& b, size_t, size_t at) { putU32(b, at, 2 + 6); }},
    };
    PsdReader::Options options;
    options.readFirstLayer = true;
    for (const Damage& damage : damages) {
        Bytes bytes = good;
        damage.apply(bytes, bottom, firstChannelLength);
        PsdDocument read;
        EXPECT_EQ(PsdReader::readBytes(bytes.data(), bytes.size(), read, options), PsdReader::Status::BadZipData)
            << damage.name;
    }
    // Without readFirstLayer the layer channels are not decoded.
    Bytes bytes = good;
    // The damage of the first case again, now read with default options: the composite is intact,
    // so the file is accepted.
    putU32(bytes, bottom, 8);
    PsdDocument read;
    EXPECT_EQ(readBack(bytes, read), PsdReader::Status::Ok);
}

TEST(PsdReader, MissingFileFailsToOpen)
{
    PsdDocument read;
    // The one test here that goes through readFile: a path that cannot be opened has its own
    // status, apart from those for bad contents.
    EXPECT_EQ(PsdReader::readFile("/nonexistent/folder/a.psd", read, PsdReader::Options()),
              PsdReader::Status::OpenFailed);
}
}  // namespace
