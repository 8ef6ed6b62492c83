/*
 * Compresses known bytes with qCompress and checks that BoundedDecompressor restores them, refuses
 * damaged or oversized input and stays within a byte limit. Input for uncompress is a four-byte
 * big-endian length followed by a zlib stream, while inflateUpTo and inflatePrefix take the bare
 * stream. The two forms differ on failure: uncompress leaves the caller's output as it was, but
 * inflateUpTo empties it. Random data comes from fixed seeds, so every run sees the same bytes.
 */
#include "BoundedDecompressor.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

namespace {
// One MiB, 1048576 bytes. The largest sample has 300005 bytes, so a round trip never fails because
// of the limit.
const int kLimit = 1 << 20;

// The same kind gives the same bytes on every call, which tests use when they compress one call's
// result and take the size from another.
QByteArray sample(int kind)
{
    QByteArray bytes;
    QRandomGenerator random(7);
    switch (kind) {
    case 0: // empty
        break;
    case 1:
        bytes = "a";
        break;
    case 2: // text with repeats, as edit texts are
        for (int i = 0; i < 3000; ++i)
            bytes += QByteArray("{\"EXva\":") + QByteArray::number(i % 17) + ",\"desc\":\"Exposure;+0.50;1.25\"}";
        break;
    case 3: // incompressible
        for (int i = 0; i < 70000; ++i)
            bytes += char(random.bounded(256));
        break;
    case 4: // long runs (overlapping copies at distance 1)
        bytes = QByteArray(200000, 'x') + QByteArray(5, 'y') + QByteArray(100000, '\0');
        break;
    }
    return bytes;
}

struct RoundTrip
{
    int kind;
    int level;
};

class BoundedDecompressorRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(BoundedDecompressorRoundTrip, ReadsWhatQCompressWrote)
{
    const QByteArray original = sample(GetParam().kind);
    const QByteArray compressed = qCompress(original, GetParam().level);
    // The old content must be replaced, even when the restored data is empty.
    QByteArray out("stale");
    QString error;
    ASSERT_TRUE(BoundedDecompressor::uncompress(compressed, kLimit, &out, &error)) << error.toStdString();
    EXPECT_EQ(out, original);
}

// Level 0 gives stored blocks, level 1 mostly fixed codes, 8 and 9 dynamic codes.
INSTANTIATE_TEST_SUITE_P(Levels, BoundedDecompressorRoundTrip,
                         ::testing::Values(RoundTrip{0, 8}, RoundTrip{1, 8}, RoundTrip{2, 8},
                                           RoundTrip{2, 0}, RoundTrip{2, 1}, RoundTrip{2, 9},
                                           RoundTrip{3, 8}, RoundTrip{3, 0}, RoundTrip{4, 8},
                                           RoundTrip{4, 1}));

// Overwrites just the length, highest byte first: 100 becomes 0, 0, 0, 0x64. The stream behind it
// stays intact, and the array must already hold at least four bytes.
QByteArray withHeader(QByteArray compressed, quint32 announced)
{
    compressed[0] = char(announced >> 24);
    compressed[1] = char(announced >> 16);
    compressed[2] = char(announced >> 8);
    compressed[3] = char(announced);
    return compressed;
}

TEST(BoundedDecompressor, RejectsAnAnnouncedSizeOverTheLimitBeforeInflating)
{
    const QByteArray compressed = qCompress(sample(2));
    QByteArray out("kept");
    QString error;
    EXPECT_FALSE(BoundedDecompressor::uncompress(withHeader(compressed, 0x7fffffff), kLimit, &out, &error));
    EXPECT_EQ(out, QByteArray("kept"));
    EXPECT_FALSE(error.isEmpty());
    // Here the announced size is true but one byte over the limit, which is enough for a refusal.
    // The error argument may be left out.
    EXPECT_FALSE(BoundedDecompressor::uncompress(compressed, sample(2).size() - 1, &out));
}

TEST(BoundedDecompressor, StopsAStreamThatExpandsBeyondItsAnnouncedSize)
{
    // A bomb: a small announced size in front of a stream of many megabytes.
    const QByteArray compressed = qCompress(QByteArray(8 << 20, '\0'));
    // An announced size equal to kLimit is not itself too large, so that case can fail only while
    // the stream is being inflated.
    for (quint32 announced : {0u, 1u, 100u, quint32(kLimit)}) {
        QByteArray out;
        EXPECT_FALSE(BoundedDecompressor::uncompress(withHeader(compressed, announced), kLimit, &out))
            << announced;
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST(BoundedDecompressor, RejectsDamagedStreams)
{
    const QByteArray original = sample(2);
    const QByteArray compressed = qCompress(original);
    QList<QByteArray> damaged;
    // The cuts fall inside the length, inside or just after the two-byte zlib header, in the data,
    // and in the four-byte checksum at the end.
    for (int cut : {0, 3, 5, 6, 7, 20, compressed.size() / 2, compressed.size() - 5, compressed.size() - 1})
        damaged << compressed.left(cut);
    QByteArray badChecksum = compressed;
    // All the data still inflates to the right bytes; just the last checksum byte is wrong.
    badChecksum[badChecksum.size() - 1] = char(badChecksum.at(badChecksum.size() - 1) ^ 1);
    damaged << badChecksum;
    QByteArray notZlib = compressed;
    // Byte 4 is the first of the zlib header. Its low four bits name the method, and 9 is not
    // deflate, which is 8.
    notZlib[4] = char(0x79);
    damaged << notZlib;
    damaged << withHeader(compressed, original.size() + 10); // shorter than announced
    // The length 9 is given because the leading zero bytes would otherwise end the string at once.
    damaged << QByteArray("\0\0\0\x05" "hello", 9);
    damaged << QByteArray("\0\0\0\x01", 4);
    for (int i = 0; i < damaged.size(); ++i) {
        QByteArray out("kept");
        QString error;
        EXPECT_FALSE(BoundedDecompressor::uncompress(damaged.at(i), kLimit, &out, &error)) << i;
        EXPECT_EQ(out, QByteArray("kept")) << i;
        EXPECT_FALSE(error.isEmpty()) << i;
    }
}

TEST(BoundedDecompressor, SurvivesRandomCorruption)
{
    const QByteArray compressed = qCompress(sample(2));
    QRandomGenerator random(11);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = compressed;
        for (int flips = 0; flips < 3; ++flips) {
            // Starting at 6 spares the length and the zlib header, so the damage reaches the data
            // or the checksum. A random byte may equal the old one, so success is possible and
            // just the output size is checked.
            const int at = 6 + random.bounded(bytes.size() - 6);
            bytes[at] = char(random.bounded(256));
        }
        QByteArray out;
        BoundedDecompressor::uncompress(bytes, kLimit, &out);
        EXPECT_LE(out.size(), kLimit);
    }
}
} // namespace

// A bare zlib stream (qCompress's output past its length header) inflates
// only up to the limit, whatever its ratio.
TEST(BoundedDecompressor, BareStreamsStopAtTheLimit)
{
    const QByteArray zeros(3000000, '\0');
    // Removes the four length bytes, leaving the stream alone to show how much it will give.
    const QByteArray stream = qCompress(zeros, 9).mid(4);
    struct Case
    {
        const char *what;
        QByteArray stream;
        int limit;
        BoundedDecompressor::Inflated expected;
    };
    const std::vector<Case> cases = {
        { "exactly the limit", stream, zeros.size(), BoundedDecompressor::Inflated::Whole },
        { "one byte over", stream, zeros.size() - 1, BoundedDecompressor::Inflated::TooLarge },
        { "far over", stream, 1000, BoundedDecompressor::Inflated::TooLarge },
        { "cut off", stream.left(stream.size() / 2), zeros.size(), BoundedDecompressor::Inflated::Damaged },
        { "no stream", QByteArray("not zlib at all"), zeros.size(), BoundedDecompressor::Inflated::Damaged },
        { "nothing", QByteArray(), zeros.size(), BoundedDecompressor::Inflated::Damaged },
    };
    for (const Case &c : cases) {
        QByteArray out("left over");
        EXPECT_EQ(BoundedDecompressor::inflateUpTo(c.stream.constData(), c.stream.size(), c.limit, &out), c.expected)
            << c.what;
        if (c.expected == BoundedDecompressor::Inflated::Whole)
            EXPECT_EQ(out, zeros) << c.what;
        else
            EXPECT_TRUE(out.isEmpty()) << c.what;
        // The prefix form keeps what came up to the limit.
        QByteArray prefix("left over");
        // When the limit is 1000, the result is TooLarge and the first 1000 zeros are kept. A
        // damaged stream leaves nothing, even if its first half could be inflated.
        EXPECT_EQ(BoundedDecompressor::inflatePrefix(c.stream.constData(), c.stream.size(), c.limit, &prefix),
                  c.expected)
            << c.what;
        if (c.expected == BoundedDecompressor::Inflated::Damaged)
            EXPECT_TRUE(prefix.isEmpty()) << c.what;
        else
            EXPECT_EQ(prefix, zeros.left(c.limit)) << c.what;
    }
}
