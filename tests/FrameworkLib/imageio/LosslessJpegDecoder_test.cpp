/*
 * Runs the decoder over one small stream made by LosslessJpegEncoder, with chosen header bytes
 * changed, and checks whether it is taken or refused. stream() encodes the fixed samples of
 * picture(), segmentAt() finds the marker segment to alter, and decodes() opens and decodes the
 * result. picture() depends on nothing but the sample index, so a test can call it again to get
 * the expected samples.
 */
#include "LosslessJpegDecoder.h"

#include "LosslessJpegEncoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 10;
constexpr int kComponents = 2;

std::vector<uint16_t> picture()
{
    std::vector<uint16_t> samples(size_t(kWidth) * kHeight * kComponents);
    // Bits 7 to 20 of the product make the sample, so values stay below 16384 and fit the 14 bits
    // stream() encodes with: sample 0 is 0, sample 1 is 12019.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t((i * 2654435761u >> 7) & 0x3fff);
    return samples;
}

std::vector<uint8_t> stream()
{
    return LosslessJpegEncoder::encode(picture(), kWidth, kHeight, kComponents, 14);
}

// Where the segment of marker 0xFF<code> starts in a stream; -1 when none.
int segmentAt(const std::vector<uint8_t>& bytes, uint8_t code)
{
    // The walk begins after the two bytes of the start-of-image marker, which has no length field.
    size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        if (bytes[at + 1] == code)
            return int(at);
        // Coded data follows the scan header and cannot be walked by lengths. This test comes
        // after the comparison so that 0xDA itself can still be found.
        if (bytes[at + 1] == 0xDA)
            break;
        // A segment's length counts its own two bytes but not the marker, so a length of 4 moves
        // on by 6.
        at += 2 + size_t(bytes[at + 2] << 8 | bytes[at + 3]);
    }
    return -1;
}

bool decodes(const std::vector<uint8_t>& bytes, std::vector<uint16_t>* samples = nullptr)
{
    LosslessJpegDecoder decoder;
    if (!decoder.open(bytes.data(), bytes.size()))
        return false;
    std::vector<uint16_t> out(size_t(decoder.width()) * size_t(decoder.height()) * size_t(decoder.components()));
    // The stride is in samples, not bytes: 24 x 2 = 48 for this picture.
    const bool decoded = decoder.decode(out.data(), decoder.width() * decoder.components());
    if (samples)
        *samples = out;
    return decoded;
}

} // namespace

// What the decoder takes, what it refuses and leaves to LibRaw, with the
// stream's header changed one field at a time.
TEST(LosslessJpegDecoder, HeadersOfTheDngFormAreTakenOthersRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        bool taken;
    };
    // Offsets count from the segment's 0xFF. In the scan header byte 4 is the component count, 5
    // to 8 hold an id and a table byte for either component, 9 is the predictor and 11 the point
    // transform. In the frame header the second component starts at 13, with its sampling byte at
    // 14. In the table segment byte 5 counts the codes of length 1, of which two at most can
    // exist.
    const Case cases[] = {
        {"as encoded", [](std::vector<uint8_t>&) {}, true},
        {"an application segment first",
         [](std::vector<uint8_t>& b) { b.insert(b.begin() + 2, {0xFF, 0xE1, 0x00, 0x04, 'a', 'b'}); }, true},
        {"restart interval 0",
         [](std::vector<uint8_t>& b) { b.insert(b.begin() + 2, {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x00}); }, true},
        {"restart interval 8",
         [](std::vector<uint8_t>& b) { b.insert(b.begin() + 2, {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x08}); }, false},
        {"baseline DCT frame", [](std::vector<uint8_t>& b) { b[size_t(segmentAt(b, 0xC3)) + 1] = 0xC0; }, false},
        {"second component sampled 2 x 1",
         [](std::vector<uint8_t>& b) { b[size_t(segmentAt(b, 0xC3)) + 4 + 6 + 3 + 1] = 0x21; }, false},
        {"point transform 1", [](std::vector<uint8_t>& b) { b[size_t(segmentAt(b, 0xDA)) + 4 + 1 + 4 + 2] = 1; },
         false},
        {"predictor 0", [](std::vector<uint8_t>& b) { b[size_t(segmentAt(b, 0xDA)) + 4 + 1 + 4] = 0; }, false},
        {"predictor 8", [](std::vector<uint8_t>& b) { b[size_t(segmentAt(b, 0xDA)) + 4 + 1 + 4] = 8; }, false},
        {"scan of one component",
         [](std::vector<uint8_t>& b) {
             const size_t sos = size_t(segmentAt(b, 0xDA));
             // Taking out the second component's two bytes brings the length from 10 to 8, so the
             // header stays well formed and just the component count differs from the frame's.
             b[sos + 3] = 8;
             b[sos + 4] = 1;
             b.erase(b.begin() + long(sos) + 7, b.begin() + long(sos) + 9);
         },
         false},
        {"first component names table 1",
         [](std::vector<uint8_t>& b) { b[size_t(segmentAt(b, 0xDA)) + 6] = 0x10; }, false},
        {"more codes of one length than it has",
         [](std::vector<uint8_t>& b) { b[size_t(segmentAt(b, 0xC4)) + 5] = 3; }, false},
        {"coded data cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 40); }, false},
    };
    for (const Case& c : cases) {
        // Encoded anew for each case, so that one change does not carry over into the next.
        std::vector<uint8_t> bytes = stream();
        c.change(bytes);
        EXPECT_EQ(decodes(bytes), c.taken) << c.name;
    }
}

// A second table for the second component is taken when the scan names the
// one LibRaw would take (the last table numbered up to the component's
// index), and refused when the scan names another.
TEST(LosslessJpegDecoder, EachComponentTakesTheTableLibRawTakes)
{
    const std::vector<uint8_t> base = stream();
    const int dht = segmentAt(base, 0xC4);
    const int length = base[size_t(dht) + 2] << 8 | base[size_t(dht) + 3];
    // The same table again, as number 1.
    std::vector<uint8_t> second(base.begin() + dht, base.begin() + dht + 2 + length);
    // The high half of this byte is the table class, the low half its number.
    second[4] = 0x01;
    std::vector<uint8_t> bytes = base;
    bytes.insert(bytes.begin() + dht + 2 + length, second.begin(), second.end());

    std::vector<uint16_t> samples;
    std::vector<uint8_t> namesOne = bytes;
    // Byte 8 is the second component's table byte; its high half names the table.
    namesOne[size_t(segmentAt(namesOne, 0xDA)) + 8] = 0x10;
    ASSERT_TRUE(decodes(namesOne, &samples));
    EXPECT_EQ(samples, picture());
    EXPECT_FALSE(decodes(bytes)) << "the second component names table 0";
}
