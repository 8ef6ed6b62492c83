#include "StreamedByteHash.h"

#include <QByteArray>
#include <QDataStream>
#include <QHash>

#include <gtest/gtest.h>

namespace {

// Qt's byte-array hash with seed 0 is the 31-polynomial of Java's
// String.hashCode; these are Java's values for ASCII strings.
TEST(StreamedByteHash, KnownValuesWhateverThePieces)
{
    const struct
    {
        const char* text;
        unsigned hash;
    } cases[] = {
        {"", 0u},
        {"a", 97u},
        {"abc", 96354u},
        {"hello", 99162322u},
        {"Hello, World!", 1498789909u},
    };
    for (const auto& c : cases) {
        const QByteArray bytes(c.text);
        EXPECT_EQ(qHash(bytes, 0), c.hash) << c.text;
        StreamedByteHash whole;
        whole.add(bytes.constData(), bytes.size());
        EXPECT_EQ(whole.value(), c.hash) << c.text;
        StreamedByteHash bytewise;
        for (char byte : bytes)
            bytewise.write(&byte, 1);
        EXPECT_EQ(bytewise.value(), c.hash) << c.text;
    }
}

// A stream of values, the overflow of many bytes and a zero byte among
// them, hashes as the bytes it would have written into a buffer.
TEST(StreamedByteHash, DataStreamLikeItsBuffer)
{
    QByteArray buffer;
    StreamedByteHash hash;
    {
        QDataStream toBuffer(&buffer, QIODevice::WriteOnly);
        QDataStream toHash(&hash);
        for (int i = 0; i < 5000; ++i) {
            toBuffer << qint32(i * 7919) << double(i) / 3 << QStringLiteral("layer %1").arg(i);
            toHash << qint32(i * 7919) << double(i) / 3 << QStringLiteral("layer %1").arg(i);
        }
    }
    ASSERT_GT(buffer.size(), 100000);
    EXPECT_EQ(hash.value(), qHash(buffer, 0));
}

} // namespace
