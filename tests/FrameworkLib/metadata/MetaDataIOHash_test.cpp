// The content hash sidecars record and the image hash read back from XMP.
// Expected UUIDs were worked out with an independent SHA-1 script over the
// bytes "1", the size and the samples.
#include <gtest/gtest.h>

#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "XMPLibInitContainer.h"

#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// Byte i is i * step modulo 256, so a step of 1 counts up and starts again every 256 bytes, while
// 7 gives neighbouring stretches different contents.
QByteArray pattern(int size, int step)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * step) % 256);
    return bytes;
}

TEST(ComputeImageHash, SmallFilesWholeLargerOnesByFiveSamples)
{
    QTemporaryDir dir;
    // 640 and 641 bytes sit on either side of the change of method. 640 is five times 128 and is
    // hashed whole. From 641 on, five samples of 128 bytes stand for the file, the last one ending
    // at its end: 513 + 128 = 641, and 872 + 128 = 1000.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* uuid;
    } cases[] = {
        {"empty", QByteArray(), "dd56b598-9e74-58c3-b3e8-2c623780b8ed"},
        {"abc", QByteArray("abc"), "8fb0a919-cb4d-5c9a-9d28-3d8002d4d2e0"},
        // Samples at 0, 72, 272, 472 and 872.
        {"ramp", pattern(1000, 1), "6372a1f5-53bc-5d3e-8011-d99dfb03e203"},
        {"640", pattern(640, 7), "94e8fcb1-b097-5eb0-87dd-33a62f5f78fa"},
        // Samples at 0, 0, 128, 257 and 513.
        {"641", pattern(641, 7), "9b3d7c60-9a46-5f36-b3f6-f472992a1cfc"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(MetadataTestFiles::writeFile(path, c.bytes));
        EXPECT_EQ(MetaDataIO::ComputeImageHash(path), QUuid(QString::fromLatin1(c.uuid))) << c.name;
        // The overload over bytes in memory has to agree with the one that opens the file, the
        // empty input included.
        EXPECT_EQ(MetaDataIO::ComputeImageHash(reinterpret_cast<const unsigned char*>(c.bytes.constData()),
                                               c.bytes.size()),
                  QUuid(QString::fromLatin1(c.uuid)))
            << c.name;
    }

    // A byte outside the samples does not change the hash of a large file.
    QByteArray ramp = pattern(1000, 1);
    // The fourth sample covers bytes 472 to 599, so 600 is the first byte after it. Its old value
    // is 600 % 256 = 88, an upper-case X, so the lower-case x is a real change.
    ramp[600] = 'x';
    ASSERT_TRUE(MetadataTestFiles::writeFile(dir.filePath("ramp"), ramp));
    EXPECT_EQ(MetaDataIO::ComputeImageHash(dir.filePath("ramp")), QUuid("6372a1f5-53bc-5d3e-8011-d99dfb03e203"));
}

TEST(ComputeImageHash, UnreadableFilesHashTheirPath)
{
    const QString missing = QStringLiteral("/no/such/folder/a.jpg");
    const QUuid hash = MetaDataIO::ComputeImageHash(missing);
    EXPECT_FALSE(hash.isNull());
    EXPECT_EQ(hash, MetaDataIO::ComputeImageHash(missing));
    // The fallback is a version 5 UUID of the path's bytes in the null namespace. It is therefore
    // stable between calls and differs from one missing file to another.
    EXPECT_EQ(hash, QUuid::createUuidV5(QUuid(), QByteArray("/no/such/folder/a.jpg")));
    EXPECT_NE(hash, MetaDataIO::ComputeImageHash(QStringLiteral("/no/such/folder/b.jpg")));
}

TEST(ReadImageHash, TheRecordedHashWithOrWithoutBraces)
{
    static XMPLibInitContainer xmp;
    EXPECT_TRUE(MetaDataIO::ReadImageHash(nullptr).isNull());
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(Exiv2::ImageType::xmp);
    EXPECT_TRUE(MetaDataIO::ReadImageHash(image.get()).isNull());
    // Exiv2 throws on a key whose namespace prefix is not registered, so registration must have
    // happened before this line. Assigning to the same key again below replaces the value.
    image->xmpData()["Xmp.brackenfoldlumivane.image_hash"] = "6372a1f5-53bc-5d3e-8011-d99dfb03e203";
    EXPECT_EQ(MetaDataIO::ReadImageHash(image.get()), QUuid("6372a1f5-53bc-5d3e-8011-d99dfb03e203"));
    image->xmpData()["Xmp.brackenfoldlumivane.image_hash"] = "{6372a1f5-53bc-5d3e-8011-d99dfb03e203}";
    EXPECT_EQ(MetaDataIO::ReadImageHash(image.get()), QUuid("6372a1f5-53bc-5d3e-8011-d99dfb03e203"));
    // Text that does not parse as a UUID gives the same null result as a missing key or a null
    // image.
    image->xmpData()["Xmp.brackenfoldlumivane.image_hash"] = "not a uuid";
    EXPECT_TRUE(MetaDataIO::ReadImageHash(image.get()).isNull());
}

} // namespace
