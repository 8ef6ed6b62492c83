// The walk of a JPEG's header that spares the metadata read libjpeg's second
// header read: it passes the plain headers of real files, and never one that
// libjpeg would refuse, however the header's bytes are changed.
#include <gtest/gtest.h>

#include "ExternalTools.h"
#include "ImageIO2.h"
#include "JpegImageIO2.h"
#include "MetadataTestFiles.h"
#include "PlainJpegHeader.h"

#include <QTemporaryDir>

namespace {

bool libjpegPasses(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    return JpegImageIO2::checkJpegData(data, bytes.size(), true).Succeeded();
}

bool walkPasses(const QByteArray& bytes)
{
    return PlainJpegHeader::passes(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                                   ImageIO2::kMaxPixels);
}

// Where the first scan's entropy-coded data starts; the header is all before it.
int headerEnd(const QByteArray& bytes)
{
    int at = 2;
    while (at + 4 <= bytes.size()) {
        const int length = (uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]);
        at += 2 + length;
        if (uchar(bytes[at - 2 - length + 1]) == 0xDA)
            return at;
    }
    return bytes.size();
}

class PlainJpegHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
            GTEST_SKIP() << "convert and exiftool are needed";
    }

    // A 60 x 40 JPEG made by ImageMagick with these options.
    QByteArray made(const QStringList& options, const QStringList& exiftool = {})
    {
        const QString path = dir_.filePath(QStringLiteral("made.jpg"));
        QStringList arguments = {QStringLiteral("-size"), QStringLiteral("60x40"), QStringLiteral("gradient:orange-blue")};
        arguments << options << path;
        if (!ExternalTools::run(QStringLiteral("convert"), arguments))
            return QByteArray();
        if (!exiftool.isEmpty() && !ExternalTools::exiftoolWrite(path, exiftool))
            return QByteArray();
        return MetadataTestFiles::readFile(path);
    }

    QTemporaryDir dir_;
};

TEST_F(PlainJpegHeaderTest, RealFilesOfGreyAndColourPass)
{
    const struct {
        const char* name;
        QStringList options;
        QStringList exiftool;
    } cases[] = {
        {"baseline 4:2:0", {QStringLiteral("-sampling-factor"), QStringLiteral("2x2")}, {}},
        {"baseline 4:4:4", {QStringLiteral("-sampling-factor"), QStringLiteral("1x1")}, {}},
        {"progressive", {QStringLiteral("-interlace"), QStringLiteral("JPEG")}, {}},
        {"grey", {QStringLiteral("-colorspace"), QStringLiteral("Gray")}, {}},
        {"with Exif, XMP and a comment",
         {QStringLiteral("-comment"), QStringLiteral("a comment")},
         {QStringLiteral("-Make=Canon"), QStringLiteral("-XMP-xmp:Rating=3"), QStringLiteral("-IPTC:Keywords=Owl")}},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = made(c.options, c.exiftool);
        ASSERT_FALSE(bytes.isEmpty()) << c.name;
        EXPECT_TRUE(walkPasses(bytes)) << c.name;
        EXPECT_TRUE(libjpegPasses(bytes)) << c.name;
    }
}

// What libjpeg refuses, or what is not plain, the walk leaves to libjpeg.
TEST_F(PlainJpegHeaderTest, NoVerdictOnWhatIsNotPlain)
{
    const QByteArray plain = made({});
    ASSERT_TRUE(walkPasses(plain));
    const int sof = plain.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    QByteArray tooBig = plain;  // 30000 x 25000 pixels
    tooBig[sof + 5] = char(30000 >> 8);
    tooBig[sof + 6] = char(30000 & 0xFF);
    tooBig[sof + 7] = char(25000 >> 8);
    tooBig[sof + 8] = char(25000 & 0xFF);
    QByteArray stray = plain;  // a byte of padding before the frame
    stray.insert(sof, char(0));
    QByteArray reordered = plain;  // the scan's second and third components swapped
    const int sos = plain.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(sos, 0);
    ASSERT_EQ(plain[sos + 4], char(3));
    reordered.replace(sos + 7, 4, plain.mid(sos + 9, 2) + plain.mid(sos + 7, 2));
    const struct {
        const char* name;
        QByteArray bytes;
        bool libjpeg;
    } cases[] = {
        {"CMYK", made({QStringLiteral("-colorspace"), QStringLiteral("CMYK")}), false},
        {"over the pixel limit", tooBig, false},
        {"cut inside the header", plain.left(sof + 6), false},
        {"stray byte between markers", stray, true},
        {"scan components out of the frame's order", reordered, false},
        {"not a JPEG", QByteArray("GIF89a not a jpeg at all"), false},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(walkPasses(c.bytes)) << c.name;
        EXPECT_EQ(libjpegPasses(c.bytes), c.libjpeg) << c.name;
    }
    // Without a limit, only the pixel count was in the way.
    EXPECT_TRUE(PlainJpegHeader::passes(reinterpret_cast<const unsigned char*>(tooBig.constData()), tooBig.size(), -1));
}

// Every byte of real headers, changed four ways: whatever the walk passes,
// libjpeg passes too.
TEST_F(PlainJpegHeaderTest, PassesNothingLibjpegRefuses)
{
    const QByteArray seeds[] = {made({}), made({QStringLiteral("-interlace"), QStringLiteral("JPEG")}),
                                made({QStringLiteral("-colorspace"), QStringLiteral("Gray")})};
    for (const QByteArray& seed : seeds) {
        ASSERT_TRUE(walkPasses(seed));
        const int end = headerEnd(seed);
        for (int at = 0; at < end; ++at) {
            const char original = seed[at];
            for (const char changed : {char(0x00), char(0xFF), char(original ^ 0x10), char(original + 1)}) {
                if (changed == original)
                    continue;
                QByteArray bytes = seed;
                bytes[at] = changed;
                if (walkPasses(bytes)) {
                    ASSERT_TRUE(libjpegPasses(bytes)) << "byte " << at << " to " << int(uchar(changed));
                }
            }
        }
    }
}

} // namespace
