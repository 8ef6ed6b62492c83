/*
 * Builds image resource blocks holding a JPEG thumbnail with ImageIO2::encode8BIM and reads them
 * back with decode8BIM. The encoder appends to the array it is given, so blocks of other kinds can
 * be put in front of the thumbnail. The tests fix the byte layout, the choice of thumbnail by
 * requested size, and the refusal of damaged data.
 */
#include "ImageIO2.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace {

QByteArray jpegOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", 90));
    return bytes;
}

quint32 be32(const QByteArray& b, int at)
{
    // Read as unsigned, since a signed char of 0x80 or more would spread its sign bits into the
    // result. The range is not checked, so callers need the size confirmed first.
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

quint32 be16(const QByteArray& b, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return (quint32(p[0]) << 8) | p[1];
}

// A resource block of another kind, with its pad byte when the data are odd.
QByteArray otherBlock(quint16 id, const QByteArray& data)
{
    QByteArray b("8BIM");
    b.append(char(id >> 8)).append(char(id)).append(char(0)).append(char(0));
    // The size leaves out the pad byte: "abc" is stored as size 3 followed by four bytes, and a
    // reader has to round up to find the next block.
    const quint32 n = quint32(data.size());
    b.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    b.append(data);
    if (n & 1)
        b.append('\0');
    return b;
}

ReadImageOptions requesting(int w, int h)
{
    ReadImageOptions o;
    o.requestedWidth = w;
    o.requestedHeight = h;
    return o;
}

TEST(ImageIO2ThumbnailsTest, EncodedBlockLayout)
{
    QByteArray out("earlier");
    ASSERT_TRUE(ImageIO2::encode8BIM(QByteArray("JPEG!"), 5, 2, out));
    // Seven earlier bytes, a 12-byte block header with a 28-byte thumbnail header, and the five
    // JPEG bytes padded to six.
    ASSERT_EQ(out.size(), 7 + 40 + 6);
    const QByteArray block = out.mid(7);
    EXPECT_EQ(out.left(7), QByteArray("earlier"));
    EXPECT_EQ(block.left(4), QByteArray("8BIM"));
    EXPECT_EQ(be16(block, 4), 0x040Cu);
    EXPECT_EQ(be16(block, 6), 0u);
    EXPECT_EQ(be32(block, 8), 28u + 6u);  // the pad byte counts
    EXPECT_EQ(be32(block, 12), 1u);
    EXPECT_EQ(be32(block, 16), 5u);
    EXPECT_EQ(be32(block, 20), 2u);
    EXPECT_EQ(be32(block, 24), 16u);  // 15 rounded up to a multiple of 4
    EXPECT_EQ(be32(block, 28), 32u);
    EXPECT_EQ(be32(block, 32), 6u);
    EXPECT_EQ(be16(block, 36), 24u);
    EXPECT_EQ(be16(block, 38), 1u);
    EXPECT_EQ(block.mid(40, 5), QByteArray("JPEG!"));
    EXPECT_EQ(block.at(45), '\0');
}

TEST(ImageIO2ThumbnailsTest, RefusesEmptyThumbnails)
{
    QByteArray out;
    // Empty data and sides of zero or less are refused before anything is appended.
    EXPECT_FALSE(ImageIO2::encode8BIM(QByteArray(), 5, 5, out));
    EXPECT_FALSE(ImageIO2::encode8BIM(QByteArray("x"), 0, 5, out));
    EXPECT_FALSE(ImageIO2::encode8BIM(QByteArray("x"), 5, -1, out));
    EXPECT_TRUE(out.isEmpty());
}

TEST(ImageIO2ThumbnailsTest, RoundTrip)
{
    QByteArray resources;
    ASSERT_TRUE(ImageIO2::encode8BIM(jpegOf(64, 40), 64, 40, resources));
    BFImageBufferPtr out;
    ASSERT_TRUE(ImageIO2::decode8BIM(resources, out, ReadImageOptions(), false));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Width(), 64);
    EXPECT_EQ(out->Height(), 40);
}

TEST(ImageIO2ThumbnailsTest, RequiredSizeDecidesWhetherTheThumbnailQualifies)
{
    QByteArray resources = otherBlock(0x0404, QByteArray("abc"));  // odd, padded
    resources.append(otherBlock(0x0421, QByteArray("abcd")));
    ASSERT_TRUE(ImageIO2::encode8BIM(jpegOf(256, 170), 256, 170, resources));

    // With the last argument true, the thumbnail must cover the request in both directions: 256 x
    // 171 fails by one row against 170. No request (-1) fails as well, yet the same request passes
    // below with false.
    const struct {
        int w, h;
        bool expected;
    } cases[] = {{-1, -1, false}, {300, 150, false}, {256, 171, false}, {200, 150, true}, {256, 170, true}};
    for (const auto& c : cases) {
        BFImageBufferPtr out;
        EXPECT_EQ(ImageIO2::decode8BIM(resources, out, requesting(c.w, c.h), true), c.expected) << c.w << "x" << c.h;
        EXPECT_EQ(bool(out), c.expected);
    }
    BFImageBufferPtr out;
    EXPECT_TRUE(ImageIO2::decode8BIM(resources, out, requesting(-1, -1), false));
}

TEST(ImageIO2ThumbnailsTest, DamagedResourcesAreRefused)
{
    QByteArray good;
    ASSERT_TRUE(ImageIO2::encode8BIM(jpegOf(32, 32), 32, 32, good));

    QByteArray hugeSize = otherBlock(0x0404, QByteArray("abcd"));
    hugeSize[8] = char(0x7F);  // data size far beyond the array
    // An intact thumbnail follows, but the bad size must stop the reading before it is found.
    hugeSize.append(good);

    QByteArray hugeName = good;
    // Byte 6 is the length of the block's name, here 255 instead of 0.
    hugeName[6] = char(0xFF);
    hugeName[7] = char(0xFF);

    QByteArray hugeThumbnailSize = good;
    hugeThumbnailSize[8] = char(0xFF);

    QByteArray corruptJpeg = good;
    // Keeps the 40 header bytes, the first 20 bytes of the JPEG and the last two, so every size
    // still fits and only decoding can fail.
    for (int i = 40 + 20; i < corruptJpeg.size() - 2; ++i)
        corruptJpeg[i] = char(0x11);

    // The cuts fall inside successive fields: the identifier ends at byte 6, the size at 12 and
    // the thumbnail header at 40. "not at start" shows that a signature further in is not searched
    // for.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"no signature", QByteArray("XBIM") + good.mid(4)},
        {"not at start", QByteArray("junk") + good},
        {"cut in the identifier", good.left(5)},
        {"cut in the size", good.left(10)},
        {"cut in the header", good.left(30)},
        {"cut after the header", good.left(40)},
        {"data size too large", hugeSize},
        {"name too long", hugeName},
        {"thumbnail size too large", hugeThumbnailSize.left(200)},
        {"corrupt jpeg", corruptJpeg},
    };
    for (const auto& c : cases) {
        BFImageBufferPtr out;
        EXPECT_FALSE(ImageIO2::decode8BIM(c.bytes, out, ReadImageOptions(), false)) << c.name;
        EXPECT_FALSE(out) << c.name;
    }
}

}  // namespace
