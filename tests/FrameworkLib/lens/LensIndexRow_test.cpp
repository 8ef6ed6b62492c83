/*
 * Tests the binary records that LensIndexRow makes from lenses and cameras. ofLens and ofCamera
 * produce the bytes; readLens and readCamera fill an object and return an empty string on success
 * or the reason for refusing. The first test checks a round trip, and the second damages a valid
 * record at computed offsets, so those offsets and the sample lens must change together.
 */
#include "LensIndexRow.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

// The lengths of "3:2", "de" and "Beispiel 17-40mm" and the number of mounts enter the offset
// arithmetic further down. Changing one of them here moves the bytes that the damage cases aim at.
XML::Lens sampleLens()
{
    XML::Lens lens;
    lens.maker = QStringLiteral("Example");
    lens.model = QStringLiteral("Example 17-40mm f/4");
    lens.modelForLang.insert(QStringLiteral("de"), QStringLiteral("Beispiel 17-40mm"));
    lens.type = XML::LensRectilinear;
    lens.cropFactor = 1.534;
    lens.focal = {17, 40, 0};
    lens.aperture = {4, 22, 0};
    lens.aspectRatio = QStringLiteral("3:2");
    lens.mounts = QStringList{QStringLiteral("mountA"), QStringLiteral("mountB")};
    return lens;
}

// Where the mount count sits: the form byte, the type, five doubles and the
// aspect text ("3:2": its length and three UTF-16 units).
constexpr int kMountCountAt = 1 + 4 + 5 * 8 + 4 + 3 * 2;

// Takes its own copy, so the caller's record stays intact. It overwrites four bytes, high byte
// first, and at + 4 must not exceed the size.
QByteArray withWord(QByteArray bytes, int at, quint32 word)
{
    qToBigEndian(word, bytes.data() + at);
    return bytes;
}

TEST(LensIndexRow, AWholeRecordReadsBackWhatWasWritten)
{
    const XML::Lens lens = sampleLens();
    XML::Lens read;
    ASSERT_EQ(LensIndexRow::readLens(LensIndexRow::ofLens(lens), read), QString());
    EXPECT_EQ(read.maker, lens.maker);
    EXPECT_EQ(read.model, lens.model);
    EXPECT_EQ(read.modelForLang, lens.modelForLang);
    EXPECT_EQ(read.type, XML::LensRectilinear);
    EXPECT_EQ(read.cropFactor, 1.534);
    EXPECT_EQ(read.focal.min, 17);
    EXPECT_EQ(read.focal.max, 40);
    EXPECT_EQ(read.aperture.min, 4);
    EXPECT_EQ(read.aperture.max, 22);
    EXPECT_EQ(read.aspectRatio, QStringLiteral("3:2"));
    EXPECT_EQ(read.mounts, lens.mounts);

    XML::Camera camera;
    camera.maker = QStringLiteral("Example");
    camera.makerForLang.insert(QStringLiteral("ja"), QStringLiteral("Rei"));
    camera.model = QStringLiteral("Body B");
    XML::Camera readCamera;
    ASSERT_EQ(LensIndexRow::readCamera(LensIndexRow::ofCamera(camera), readCamera), QString());
    EXPECT_EQ(readCamera.maker, camera.maker);
    EXPECT_EQ(readCamera.makerForLang, camera.makerForLang);
    EXPECT_EQ(readCamera.model, camera.model);
    EXPECT_TRUE(readCamera.modelForLang.isEmpty());
}

TEST(LensIndexRow, DamagedRecordsAreRefusedWithTheirReason)
{
    const QByteArray whole = LensIndexRow::ofLens(sampleLens());
    // Writing the 2 that should already be there must change nothing. This proves that offset 55
    // really is the mount count, so the cases below damage the intended field.
    ASSERT_EQ(withWord(whole, kMountCountAt, 2), whole);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    QByteArray otherForm = whole;
    // Byte 0 is the form byte, and the expected reason quotes its value.
    otherForm[0] = 2;
    // The name count is found from the end: 4 bytes for itself, 8 for "de" and 36 for the
    // 16-letter name put it 48 bytes before the end.
    const Case cases[] = {
        {"empty", QByteArray(), "no index record"},
        {"another form", otherForm, "form 2"},
        {"one byte more", whole + QByteArray(1, '\0'), "1 bytes after"},
        {"unknown lens type", withWord(whole, 1, 99), "lens type 99"},
        // Counts that would have the reader reserve gigabytes, or more
        // entries than the bytes left could hold.
        {"huge mount count", withWord(whole, kMountCountAt, 0xfffffff0u), "a list of 4294967280 entries"},
        {"count past the bytes", withWord(whole, kMountCountAt, 1000), "a list of 1000 entries"},
        // The names in other languages come last: "de" and a 16-letter name.
        {"huge name count", withWord(whole, whole.size() - (4 + (4 + 2 * 2) + (4 + 2 * 16)), 0x7fffffffu),
         "a list of 2147483647 entries"},
    };
    for (const Case& c : cases) {
        XML::Lens lens;
        const QString why = LensIndexRow::readLens(c.bytes, lens);
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.name << ": " << why.toStdString();
    }
    // Every record cut short.
    for (int size = 1; size < whole.size(); ++size) {
        XML::Lens lens;
        EXPECT_FALSE(LensIndexRow::readLens(whole.left(size), lens).isEmpty()) << size;
    }
    XML::Camera camera;
    // A lens record must not pass as a camera.
    EXPECT_FALSE(LensIndexRow::readCamera(whole, camera).isEmpty());
    // One leading byte and the word 0xffffff00 with nothing after it: a huge value in place of
    // real content must end in a refusal.
    EXPECT_FALSE(LensIndexRow::readCamera(withWord(QByteArray(5, '\1'), 1, 0xffffff00u), camera).isEmpty());
}

} // namespace
