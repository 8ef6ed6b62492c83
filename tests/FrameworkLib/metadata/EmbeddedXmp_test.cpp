// XMP packets inside images, written there by exiftool: counted before Exiv2
// parses them, left out when over a bound or when they do not parse, while
// the file's other metadata is still read and the file stays as it was.
#include "ConsoleLines.h"
#include "EmbeddedXmp.h"
#include "ExternalTools.h"
#include "ImageMediaItem.h"
#include "MappedImageFile.h"
#include "MetaDataIO.h"
#include "RawTestFiles.h"
#include "XMPLibInitContainer.h"
#include "XmpPropertyCount.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "XmpPacketText.h"

namespace {

const QByteArray& kHead = XmpPacketText::head;
const QByteArray& kTail = XmpPacketText::tail;

using XmpPacketText::keywords;

// Short enough for one JPEG segment (64 KB) up to ~6,000.
using XmpPacketText::distinctNames;

const QByteArray kEps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 16 12\n%%EndComments\n"
                       "newpath 0 0 moveto 16 0 lineto 16 12 lineto closepath fill\nshowpage\n%%EOF\n";

// Well-formed XML that is no XMP: a property element left open.
const QByteArray kMalformed = kHead + "<dc:creator>" + kTail;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

// A JPEG APP1 segment holding the packet as XMP.
QByteArray jpegXmpSegment(const QByteArray& packet)
{
    const QByteArray signature("http://ns.adobe.com/xap/1.0/", 29);
    return QByteArray("\xFF\xE1", 2) + bigEndian(quint32(2 + signature.size() + packet.size())).mid(2) + signature +
           packet;
}

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

// The PNG with a chunk after its header chunk.
QByteArray withChunk(const QByteArray& png, const QByteArray& type, const QByteArray& data)
{
    const QByteArray typed = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()));
    const QByteArray chunk = bigEndian(quint32(data.size())) + typed + bigEndian(quint32(crc));
    const int afterHeader = 8 + 25;
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
}

QByteArray zlibStream(const QByteArray& bytes)
{
    return qCompress(bytes, 9).mid(4);
}

// ImageMagick's raw profile: a name line, the length, the bytes in
// hexadecimal lines of 72 digits.
QByteArray rawProfile(const QByteArray& packet)
{
    const QByteArray hex = packet.toHex();
    QByteArray text = "\nxmp\n" + QByteArray::number(packet.size()).rightJustified(8, ' ') + "\n";
    for (int at = 0; at < hex.size(); at += 72)
        text += hex.mid(at, 72) + "\n";
    return text;
}

// The PNG with the packet in forms exiftool does not write, each read by
// exiv2 -px: either keyword, or a longer one that begins with it, in any of
// the three text chunks; a raw profile for the second keyword.
struct PngForm
{
    QString name;
    QByteArray type;
    QByteArray keyword;
    bool rawProfile;
};

const std::vector<PngForm> kPngForms = {
    { "compress", "iTXt", "XML:com.adobe.xmp", false },
    { "text", "tEXt", "XML:com.adobe.xmp", false },
    { "compressed text", "zTXt", "XML:com.adobe.xmp", false },
    { "longer keyword", "iTXt", "XML:com.adobe.xmpZ", false },
    { "raw profile", "tEXt", "Raw profile type xmp", true },
    { "compressed raw profile", "zTXt", "Raw profile type xmp", true },
    { "international raw profile", "iTXt", "Raw profile type xmp", true },
    { "longer raw keyword", "tEXt", "Raw profile type xmpZ", true },
};

const PngForm* pngForm(const QString& name)
{
    for (const PngForm& form : kPngForms) {
        if (form.name == name)
            return &form;
    }
    return nullptr;
}

QByteArray withPacketAs(const PngForm& form, const QByteArray& png, const QByteArray& packet)
{
    const QByteArray text = form.rawProfile ? rawProfile(packet) : packet;
    QByteArray data = form.keyword + '\0';
    if (form.type == "zTXt")
        return withChunk(png, form.type, data + '\0' + zlibStream(text));
    if (form.type == "tEXt")
        return withChunk(png, form.type, data + text);
    // Compressed only where the name says so: flag, method, no language,
    // no translated keyword.
    if (form.name == "compress")
        return withChunk(png, form.type, data + QByteArray("\x01\0\0\0", 4) + zlibStream(text));
    return withChunk(png, form.type, data + QByteArray(4, '\0') + text);
}

const QByteArray kXmpUuid = QByteArray::fromHex("BE7ACFCB97A942E89C71999491E3AFAC");

QByteArray withBox(const QByteArray& media, bool uuid, const QByteArray& packet)
{
    if (!uuid)
        return media + bigEndian(quint32(8 + packet.size())) + "xml " + packet;
    const int afterType = int(qFromBigEndian<quint32>(media.constData()));
    return QByteArray(media).insert(afterType, bigEndian(quint32(24 + packet.size())) + "uuid" + kXmpUuid + packet);
}

// A Minolta raw of its header's block and a TTW block that is the TIFF.
QByteArray minoltaRaw(const QByteArray& tiff)
{
    const QByteArray blocks = QByteArray("\0PRD", 4) + bigEndian(24) + QByteArray(24, '\0') +
                              QByteArray("\0TTW", 4) + bigEndian(quint32(tiff.size())) + tiff;
    return QByteArray("\0MRM", 4) + bigEndian(quint32(blocks.size())) + blocks;
}

// A Fujifilm raw of its header, the JPEG (without its JFIF segment: Exif
// comes first) and the TIFF as both the CFA header and the CFA.
QByteArray fujifilmRaw(QByteArray jpeg, const QByteArray& tiff)
{
    if (jpeg.mid(2, 2) == "\xFF\xE0")
        jpeg.remove(2, 2 + int(qFromBigEndian<quint16>(jpeg.constData() + 4)));
    QByteArray raw = QByteArray("FUJIFILMCCD-RAW 0201FF383501").leftJustified(84, '\0');
    const int jpegAt = 160;
    raw += bigEndian(jpegAt) + bigEndian(quint32(jpeg.size()));
    raw += bigEndian(quint32(jpegAt + jpeg.size())) + bigEndian(quint32(tiff.size()));
    raw += bigEndian(quint32(jpegAt + jpeg.size() + tiff.size())) + bigEndian(quint32(tiff.size()));
    return raw.leftJustified(jpegAt, '\0') + jpeg + tiff + tiff;
}

long keywordCount(const Exiv2::Image& image)
{
    const auto subject = image.xmpData().findKey(Exiv2::XmpKey("Xmp.dc.subject"));
    return subject == image.xmpData().end() ? 0 : subject->count();
}

std::string exifText(const Exiv2::Image& image, const char* key)
{
    const auto found = image.exifData().findKey(Exiv2::ExifKey(key));
    return found == image.exifData().end() ? std::string() : found->toString();
}

class EmbeddedXmpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    void SetUp() override
    {
        if (!ExternalTools::present("convert") || !ExternalTools::present("exiftool") ||
            !ExternalTools::present("exiv2"))
            GTEST_SKIP() << "convert, exiftool and exiv2 are needed";
    }

    // A small image of the suffix's kind (a DNG written with libtiff, an EPS
    // written here as ImageMagick may not), with an Artist (none in an EPS)
    // and the packet as its raw XMP; extra exiftool options before the file.
    // Exiv2's own metadata file is the JPEG's as exiv2 extracts it; Minolta
    // and Fujifilm raws are built here around such a TIFF. Exiv2 reads no XMP
    // item of the kind exiftool writes into a HEIF or an AVIF: those carry
    // the packet in a box of their own instead, a uuid box after the HEIF's
    // file type box, an XML box at the AVIF's end. A PNG made with one of the
    // own forms as its option carries the packet in that form and no Artist.
    QString image(const QString& name, const QByteArray& packet, const QStringList& options = {})
    {
        const QString path = dir_.filePath(name);
        const QString packetPath = dir_.filePath(name + ".packet");
        if (path.endsWith(".mrw") || path.endsWith(".raf")) {
            const QByteArray tiff = readAll(image(name + ".tif", packet, options));
            const QByteArray raw =
                path.endsWith(".mrw") ? minoltaRaw(tiff) : fujifilmRaw(readAll(image(name + ".jpg", {})), tiff);
            EXPECT_TRUE(writeAll(path, raw));
            return path;
        }
        if (path.endsWith(".exv")) {
            // exiv2 writes the JPEG's metadata into one of its own files.
            const QString jpeg = image(name + ".jpg", packet, options);
            EXPECT_TRUE(ExternalTools::run("exiv2", { "-f", "ex", jpeg }));
            EXPECT_TRUE(QFile::rename(dir_.filePath(name + ".exv"), path));
            return path;
        }
        if (path.endsWith(".dng")) {
            // Big-endian, unlike the TIFF ImageMagick writes.
            RawTestFiles::RawFileSpec spec;
            spec.bigEndian = true;
            EXPECT_TRUE(RawTestFiles::writeRawFile(path, spec));
        } else if (path.endsWith(".eps")) {
            EXPECT_TRUE(writeAll(path, kEps));
        } else {
            EXPECT_TRUE(ExternalTools::run("convert", { "-size", "16x12", "xc:gray", path }));
        }
        if (path.endsWith(".heic") || path.endsWith(".avif")) {
            EXPECT_TRUE(writeAll(path, withBox(readAll(path), path.endsWith(".heic"), packet)));
            return path;
        }
        if (options.size() == 1 && pngForm(options.first())) {
            EXPECT_TRUE(writeAll(path, withPacketAs(*pngForm(options.first()), readAll(path), packet)));
            return path;
        }
        EXPECT_TRUE(writeAll(packetPath, packet));
        EXPECT_TRUE(ExternalTools::run("exiftool", QStringList{ "-q", "-q", "-overwrite_original", "-Artist=Someone",
                                                                "-xmp<=" + packetPath } +
                                                       options + QStringList{ path }));
        return path;
    }

    QTemporaryDir dir_;
};

} // namespace

// 500,000 keywords take Exiv2 seconds in a TIFF, DNG, PNG, Photoshop, WebP,
// JPEG 2000 or EPS file, and 5,001 distinct names fit in a JPEG's segment. Exiv2 never sees
// such a packet; Exif is still read where Exiv2 reads it from the kind (not
// from PNG or EPS), and the one warning names the file and the bound. The
// file keeps its bytes and its time.
TEST_F(EmbeddedXmpTest, PacketsOverABoundAreLeftOutAndTheRestIsRead)
{
    const QByteArray many = keywords(500000);
    struct Case
    {
        QString name;
        QByteArray packet;
        QStringList options;
        QString why;
        bool exif;
        // The width Exiv2 takes from the file where it reads no Exif: a
        // HEIF's first tile's (ImageMagick writes a grid of 64-pixel tiles).
        int width = 0;
    };
    const QString elements = QStringLiteral("holds more than 400000 elements and attributes");
    std::vector<Case> cases = {
        { "names.jpg", distinctNames(5001), {}, QStringLiteral("names more than 5000 distinct properties"), true },
        { "keywords.tif", many, {}, elements, true },
        { "keywords.dng", many, {}, elements, true },
        { "keywords.png", many, {}, elements, false },
        { "keywords.psd", many, {}, elements, true },
        { "keywords.webp", many, {}, elements, true },
        { "keywords.jp2", many, {}, elements, true },
        { "keywords.eps", many, {}, elements, false },
        { "names.exv", distinctNames(5001), {}, QStringLiteral("names more than 5000 distinct properties"), true },
        { "keywords.mrw", many, {}, elements, true },
        { "keywords.raf", many, {}, elements, true },
        { "keywords.heic", many, {}, elements, false, 64 },
        { "keywords.avif", many, {}, elements, false, 16 },
    };
    for (const PngForm& form : kPngForms)
        cases.push_back({ form.name + ".png", many, { form.name }, elements, false });
    for (const Case& c : cases) {
        const QString path = image(c.name, c.packet, c.options);
        const QByteArray before = readAll(path);
        const QDateTime modified = QFileInfo(path).lastModified();
        ConsoleLines console;
        const EmbeddedXmp::Check check = EmbeddedXmp::check(path);
        EXPECT_TRUE(check.refused()) << c.name.toStdString();
        EXPECT_EQ(check.excess, c.why) << c.name.toStdString();

        MetaDataIO::OpenNotes notes;
        MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path, &notes);
        ASSERT_TRUE(opened) << c.name.toStdString();
        EXPECT_TRUE(opened->xmpData().empty()) << c.name.toStdString();
        EXPECT_TRUE(notes.xmpLeftOut.contains(c.why)) << notes.xmpLeftOut.toStdString();
        if (c.exif) {
            EXPECT_EQ(exifText(*opened, "Exif.Image.Artist"), "Someone") << c.name.toStdString();
        }
        if (c.width > 0) {
            EXPECT_EQ(opened->pixelWidth(), c.width) << c.name.toStdString();
        }
        EXPECT_EQ(exifText(*opened, "Exif.Image.XMLPacket"), "") << c.name.toStdString();
        opened.reset();
        EXPECT_TRUE(MetaDataIO::OpenExiv(path));
        // As the catalog's scan reads a mapped file.
        const MetaDataIO::ImagePtr fromMemory =
            OpenExivFromMemory(reinterpret_cast<const unsigned char*>(before.constData()), long(before.size()), path);
        ASSERT_TRUE(fromMemory) << c.name.toStdString();
        EXPECT_TRUE(fromMemory->xmpData().empty()) << c.name.toStdString();
        if (c.exif) {
            EXPECT_EQ(exifText(*fromMemory, "Exif.Image.Artist"), "Someone") << c.name.toStdString();
        }
        EXPECT_EQ(console.count("the XMP of " + path + " is left out"), 1) << c.name.toStdString();
        EXPECT_EQ(readAll(path), before) << c.name.toStdString();
        EXPECT_EQ(QFileInfo(path).lastModified(), modified) << c.name.toStdString();
    }
}

// The catalog's read of a TIFF whose packet is left out takes the Exif and
// none of the packet's keywords.
TEST_F(EmbeddedXmpTest, TheCatalogReadTakesTheExifWithoutThePacket)
{
    const QString path = image("keywords.tif", keywords(500000), { "-Make=Canon", "-Model=Canon EOS R5" });
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
    item->setFilePath(FilePathString(path));
    EXPECT_EQ(MetaDataIO().PushMetaData(item), 1);
    EXPECT_EQ(item->metadata().cameraModel, QStringLiteral("EOS R5"));
    EXPECT_TRUE(item->virtualPaths().keywords().isEmpty());
    EXPECT_EQ(item->imageSize(), QSize(16, 12));
}

// A packet within the bounds is read from each kind as before.
TEST_F(EmbeddedXmpTest, PacketsWithinTheBoundsAreRead)
{
    std::vector<std::pair<QString, QStringList>> files = {
        { "small.jpg", {} },
        { "small.tif", {} },
        { "small.png", {} },
        { "small.psd", {} },
        { "small.webp", {} },
        { "small.jp2", {} },
        { "small.eps", {} },
        { "small.exv", {} },
        { "small.mrw", {} },
        { "small.raf", {} },
        { "small.heic", {} },
        { "small.avif", {} },
    };
    for (const PngForm& form : kPngForms)
        files.push_back({ form.name + ".png", { form.name } });
    for (const auto& [name, options] : files) {
        const QString path = image(name, keywords(2500), options);
        EXPECT_FALSE(EmbeddedXmp::check(path).refused()) << name.toStdString();
        MetaDataIO::OpenNotes notes;
        const MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path, &notes);
        ASSERT_TRUE(opened) << name.toStdString();
        EXPECT_TRUE(notes.xmpLeftOut.isEmpty()) << notes.xmpLeftOut.toStdString();
        const auto subject = opened->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.subject"));
        ASSERT_NE(subject, opened->xmpData().end()) << name.toStdString();
        EXPECT_EQ(subject->count(), 2500) << name.toStdString();
    }
}

// With one packet refused, Exiv2 reads another: a JPEG's second XMP
// segment, a PNG's second text chunk, a WebP's earlier XMP chunk and a JPEG
// 2000 file's earlier XMP box, a HEIF's XMP box beside one in its boxes
// within boxes (it reads them all, the last one last). An EPS
// announces one packet, its own; the others are its placed images', so none
// is read once its own is refused.
TEST_F(EmbeddedXmpTest, APacketBesideARefusedOneIsRead)
{
    const QByteArray names = distinctNames(5001);
    const QByteArray segment = jpegXmpSegment(names);
    const QString jpeg = image("second.jpg", keywords(10));
    ASSERT_TRUE(writeAll(jpeg, readAll(jpeg).insert(2, segment)));
    const QString png = image("second.png", keywords(10), { "text" });
    ASSERT_TRUE(writeAll(png, withPacketAs(*pngForm("longer keyword"), readAll(png), names)));
    const QString webp = image("second.webp", keywords(10));
    QByteArray riff = readAll(webp) + "XMP " + littleEndian(quint32(names.size())) + names;
    if (names.size() % 2)
        riff += '\0';
    ASSERT_TRUE(writeAll(webp, riff.replace(4, 4, littleEndian(quint32(riff.size() - 8)))));
    const QString jp2 = image("second.jp2", keywords(10));
    ASSERT_TRUE(writeAll(jp2, readAll(jp2) + bigEndian(quint32(24 + names.size())) + "uuid" + kXmpUuid + names));
    // A CR3's own boxes, within the movie box.
    const QString cr3 = image("second.heic", keywords(10));
    const QByteArray xmpBox = bigEndian(quint32(24 + names.size())) + "uuid" + kXmpUuid + names;
    const QByteArray canonBox = bigEndian(quint32(24 + xmpBox.size())) + "uuid" +
                                QByteArray::fromHex("85C0B687820F11E08111F4CE462B6A48") + xmpBox;
    const QByteArray movie = bigEndian(quint32(8 + canonBox.size())) + "moov" + canonBox;
    ASSERT_TRUE(writeAll(cr3, readAll(cr3).insert(int(qFromBigEndian<quint32>(readAll(cr3).constData())), movie)));
    const QString eps = image("second.eps", keywords(10));
    const QByteArray ownPacket = readAll(eps);
    const QByteArray wrapped =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" + names + "<?xpacket end=\"w\"?>\n";
    ASSERT_TRUE(writeAll(eps, QByteArray(ownPacket).insert(ownPacket.indexOf("<?xpacket begin"), wrapped)));
    const std::vector<std::pair<QString, int>> files = { { jpeg, 10 }, { png, 10 }, { webp, 10 },
                                                         { jp2, 10 },  { cr3, 10 }, { eps, 0 } };
    for (const auto& [path, read] : files) {
        const EmbeddedXmp::Check check = EmbeddedXmp::check(path);
        EXPECT_EQ(check.masks.size(), 1) << path.toStdString();
        EXPECT_EQ(check.excess, QStringLiteral("names more than 5000 distinct properties")) << path.toStdString();
        const MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path);
        ASSERT_TRUE(opened) << path.toStdString();
        const auto subject = opened->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.subject"));
        EXPECT_EQ(subject == opened->xmpData().end() ? 0 : subject->count(), read) << path.toStdString();
    }
}

// A refused file is read through a private mapping, not a copy: one larger
// than 2 GB (sparse, its bytes after the JPEG's end) keeps its Exif and its
// other packet, and the file its bytes and time. Read from memory it is
// counted all the same.
TEST_F(EmbeddedXmpTest, ARefusedFileOver2GBKeepsItsExif)
{
    const QByteArray names = distinctNames(5001);
    const QByteArray segment = jpegXmpSegment(names);
    const QString path = image("large.jpg", keywords(10));
    const QByteArray head = readAll(path).insert(2, segment);
    ASSERT_TRUE(writeAll(path, head));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(qint64(2200) << 20));
    }
    const QDateTime modified = QFileInfo(path).lastModified();
    MetaDataIO::OpenNotes notes;
    const MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path, &notes);
    ASSERT_TRUE(opened);
    EXPECT_EQ(exifText(*opened, "Exif.Image.Artist"), "Someone");
    // The packet after the refused one.
    EXPECT_EQ(keywordCount(*opened), 10);
    EXPECT_TRUE(notes.xmpLeftOut.contains("names more than 5000 distinct properties"))
        << notes.xmpLeftOut.toStdString();
    // As the catalog's scan reads it, mapped.
    {
        const MappedImageFile mapped(path);
        ASSERT_TRUE(mapped.isMapped());
        const MetaDataIO::ImagePtr fromMemory = OpenExivFromMemory(mapped.data(), long(mapped.size()), path);
        ASSERT_TRUE(fromMemory);
        EXPECT_EQ(keywordCount(*fromMemory), 10);
        EXPECT_EQ(exifText(*fromMemory, "Exif.Image.Artist"), "Someone");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(head.size()), head);
    EXPECT_EQ(file.size(), qint64(2200) << 20);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

// A raw profile is read only as far as the length at its start says its
// packet takes, inflated or not: one padded past that (here by 1 MB of line
// ends, which Exiv2 would read whole) is refused there.
TEST_F(EmbeddedXmpTest, ARawProfileIsReadOnlyAsFarAsItsLengthTakes)
{
    const QByteArray text = rawProfile(keywords(10)) + QByteArray(1 << 20, '\n');
    const QByteArray keyword = QByteArray("Raw profile type xmp") + '\0';
    const std::vector<std::pair<QByteArray, QByteArray>> chunks = {
        { "zTXt", keyword + '\0' + zlibStream(text) },
        { "tEXt", keyword + text },
    };
    for (const auto& [type, data] : chunks) {
        const QString path = image("padded-" + QString::fromLatin1(type) + ".png", keywords(10), { "text" });
        ASSERT_TRUE(writeAll(path, withChunk(readAll(path), type, data)));
        const EmbeddedXmp::Check check = EmbeddedXmp::check(path);
        EXPECT_EQ(check.masks.size(), 1) << type.toStdString();
        EXPECT_EQ(check.excess, QStringLiteral("is spread over more text than its length takes")) << type.toStdString();
        const MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path);
        ASSERT_TRUE(opened) << type.toStdString();
        // The plain text chunk after it.
        EXPECT_EQ(keywordCount(*opened), 10) << type.toStdString();
    }
}

// Exiv2 reads a raw profile whose name line runs longer than a head of one
// usually takes (here 5,000 characters): its packet is counted all the same,
// inflated or not.
TEST_F(EmbeddedXmpTest, ARawProfileWithALongNameLineIsCounted)
{
    const QByteArray text = "\nxmp" + QByteArray(5000, 'a') + rawProfile(distinctNames(5001)).mid(4);
    const QByteArray keyword = QByteArray("Raw profile type xmp") + '\0';
    const std::vector<std::pair<QByteArray, QByteArray>> chunks = {
        { "zTXt", keyword + '\0' + zlibStream(text) },
        { "iTXt", keyword + QByteArray("\x01\0\0\0", 4) + zlibStream(text) },
        { "tEXt", keyword + text },
    };
    for (const auto& [type, data] : chunks) {
        const QString path = image("long-name-" + QString::fromLatin1(type) + ".png", keywords(10), { "text" });
        ASSERT_TRUE(writeAll(path, withChunk(readAll(path), type, data)));
        const EmbeddedXmp::Check check = EmbeddedXmp::check(path);
        EXPECT_EQ(check.masks.size(), 1) << type.toStdString();
        EXPECT_TRUE(check.excess.contains("names more than 5000 distinct properties")) << type.toStdString();
        const MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path);
        ASSERT_TRUE(opened) << type.toStdString();
        EXPECT_EQ(keywordCount(*opened), 10) << type.toStdString();
    }
}

// An EPS behind a binary header (its PostScript, then a TIFF preview, at
// the offsets the header gives) has its packet in the PostScript: one in a
// preview placed before it is not the file's, however it looks.
TEST_F(EmbeddedXmpTest, TheEpsPacketIsTheOneInItsPostScript)
{
    const QByteArray postScript = readAll(image("many.eps", distinctNames(5001)));
    const QByteArray preview = "II*" + QByteArray(61, '\0') + "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>" +
                               keywords(1) + "<?xpacket end='w'?>" + QByteArray(64, '\0');
    const quint32 headerSize = 30;
    const QByteArray header = QByteArray("\xC5\xD0\xD3\xC6", 4) + littleEndian(headerSize + quint32(preview.size())) +
                              littleEndian(quint32(postScript.size())) + QByteArray(8, '\0') +
                              littleEndian(headerSize) + littleEndian(quint32(preview.size())) +
                              QByteArray("\xFF\xFF", 2);
    const QString path = dir_.filePath("preview-first.eps");
    ASSERT_TRUE(writeAll(path, header + preview + postScript));
    const EmbeddedXmp::Check check = EmbeddedXmp::check(path);
    EXPECT_EQ(check.masks.size(), 1);
    EXPECT_TRUE(check.excess.contains("names more than 5000 distinct properties")) << check.excess.toStdString();
    MetaDataIO::OpenNotes notes;
    const MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path, &notes);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->xmpData().empty());
    EXPECT_FALSE(notes.xmpLeftOut.isEmpty());
}

// A one-pixel grey TIFF whose first directory has a tag 700 for each packet,
// in order, the packets after the pixel.
QByteArray tiffWithPackets(const QVector<QByteArray>& packets)
{
    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        return littleEndian(quint32(tag) | quint32(type) << 16) + littleEndian(count) + littleEndian(value);
    };
    const int entries = 8 + packets.size();
    quint32 at = 8 + 2 + 12 * entries + 4;
    const quint32 pixel = at++;
    QByteArray directory = entry(256, 3, 1, 1) + entry(257, 3, 1, 1) + entry(258, 3, 1, 8) + entry(259, 3, 1, 1) +
                           entry(262, 3, 1, 1) + entry(273, 4, 1, pixel) + entry(277, 3, 1, 1) + entry(279, 4, 1, 1);
    QByteArray data = "\x80";
    for (const QByteArray& packet : packets) {
        directory += entry(700, 1, quint32(packet.size()), at);
        data += packet;
        at += quint32(packet.size());
    }
    return QByteArray("II*\0", 4) + littleEndian(8) + char(entries) + '\0' + directory + littleEndian(0) + data;
}

// Exiv2 reads the last of a directory's tags 700: each is counted, and one
// over a bound is left out wherever it stands.
TEST_F(EmbeddedXmpTest, EveryTag700OfADirectoryIsCounted)
{
    const QByteArray small = keywords(1);
    const QByteArray many = distinctNames(5001);
    const std::vector<std::pair<const char*, QVector<QByteArray>>> cases = {
        { "refused last", { small, many } },
        { "refused first", { many, small } },
    };
    for (const auto& [name, packets] : cases) {
        const QString path = dir_.filePath(QString::fromLatin1(name) + ".tif");
        ASSERT_TRUE(writeAll(path, tiffWithPackets(packets)));
        const EmbeddedXmp::Check check = EmbeddedXmp::check(path);
        EXPECT_EQ(check.masks.size(), 1) << name;
        EXPECT_TRUE(check.excess.contains("names more than 5000 distinct properties")) << name;
        MetaDataIO::OpenNotes notes;
        const MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path, &notes);
        ASSERT_TRUE(opened) << name;
        const std::string& kept = opened->xmpPacket();
        EXPECT_TRUE(XmpPropertyCount::excess(kept.data(), kept.size()).isEmpty()) << name;
        EXPECT_FALSE(notes.xmpLeftOut.isEmpty()) << name;
    }
    // The two packets within bounds, the last one read.
    const QString both = dir_.filePath("both.tif");
    ASSERT_TRUE(writeAll(both, tiffWithPackets({ keywords(3), small })));
    EXPECT_FALSE(EmbeddedXmp::check(both).refused());
    const MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(both);
    ASSERT_TRUE(opened);
    EXPECT_EQ(keywordCount(*opened), 1);
}

// Exiv2 goes on past a packet that does not parse; the file's Exif is kept
// and the failure named once, with the file and the metadata library's
// reason.
TEST_F(EmbeddedXmpTest, APacketThatDoesNotParseIsNamedOnce)
{
    for (const QString name : { "bad.jpg", "bad.tif" }) {
        const QString path = image(name, kMalformed);
        ConsoleLines console;
        MetaDataIO::OpenNotes notes;
        const MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path, &notes);
        ASSERT_TRUE(opened) << name.toStdString();
        EXPECT_EQ(exifText(*opened, "Exif.Image.Artist"), "Someone");
        EXPECT_TRUE(notes.xmpLeftOut.startsWith(QStringLiteral("its XMP packet does not parse (XMP Toolkit error")))
            << notes.xmpLeftOut.toStdString();
        EXPECT_TRUE(MetaDataIO::OpenExiv(path));
        EXPECT_EQ(console.count("the XMP of " + path + " is left out: its XMP packet does not parse"), 1);
    }
    // A packet that parses to nothing is no failure.
    const QString empty = image("empty.jpg", kHead + kTail);
    MetaDataIO::OpenNotes notes;
    ASSERT_TRUE(MetaDataIO::OpenExiv(empty, &notes));
    EXPECT_TRUE(notes.xmpLeftOut.isEmpty());
}

// A box's size takes any of its forms: 32 bits, 1 for 64 bits after the
// type, 0 for the rest of the file or of the box around it. A packet over a
// bound is refused in each, within boxes too, and the mask hides it.
TEST(EmbeddedXmp, APacketIsFoundInBoxesOfEverySizeForm)
{
    const QByteArray names = distinctNames(5001);
    const auto box = [](const QByteArray& type, const QByteArray& body) {
        return bigEndian(quint32(8 + body.size())) + type + body;
    };
    const auto largeBox = [](const QByteArray& type, const QByteArray& body) {
        return bigEndian(1) + type + bigEndian(0) + bigEndian(quint32(16 + body.size())) + body;
    };
    const auto toEndBox = [](const QByteArray& type, const QByteArray& body) { return bigEndian(0) + type + body; };
    const QByteArray ftyp = box("ftyp", "heic" + QByteArray(4, '\0') + "mif1heic");
    const QByteArray jp2 = QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12) + box("ftyp", "jp2 " + QByteArray(4, '\0') + "jp2 ");
    const QByteArray uuidBody = kXmpUuid + names;
    const QByteArray version(4, '\0');
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        { "large uuid", ftyp + largeBox("uuid", uuidBody) + box("free", "") },
        { "uuid to the end", ftyp + box("free", "") + toEndBox("uuid", uuidBody) },
        { "large xml", ftyp + largeBox("xml ", names) },
        { "xml to the end of its meta", ftyp + box("meta", version + box("hdlr", QByteArray(24, '\0')) +
                                                             toEndBox("xml ", names)) + box("free", "") },
        { "xml in a large meta", ftyp + largeBox("meta", version + box("xml ", names)) },
        { "uuid in a large moov", ftyp + largeBox("moov", box("uuid", uuidBody)) },
        { "jp2 large uuid", jp2 + largeBox("uuid", uuidBody) },
        { "jp2 uuid to the end", jp2 + toEndBox("uuid", uuidBody) },
    };
    for (const auto& [name, file] : cases) {
        const auto* data = reinterpret_cast<const unsigned char*>(file.constData());
        const EmbeddedXmp::Check check = EmbeddedXmp::check(data, file.size());
        ASSERT_EQ(check.masks.size(), 1) << name;
        QByteArray masked = file;
        EmbeddedXmp::apply(check.masks, masked);
        QBuffer buffer(&masked);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_FALSE(EmbeddedXmp::check(buffer).refused()) << name;
    }
}

// Cut-off and made-up containers let the check pass: Exiv2 then says what
// it makes of them.
TEST(EmbeddedXmp, DamagedContainersAreLetThrough)
{
    const std::vector<QByteArray> cases = {
        QByteArray(),
        QByteArray("\xFF\xD8\xFF\xE1\xFF\xFFhttp://ns.adobe.com/xap/1.0/", 34),
        QByteArray("II*\0\x08\0\0\0\x01\0\xBC\x02\x01\0\xFF\xFF\xFF\x7F\x10\0\0\0", 22),
        QByteArray("II*\0\x08\0\0\0\xFF\xFF", 10),
        QByteArray("MM\0*\xFF\xFF\xFF\xF0", 8),
        QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x40iTXtXML:com.adobe.xmp\0\x01\0\0\0\x78\x9C", 40),
        QByteArray("8BPS\0\x01\0\0\0\0\0\0\0\x03\0\0\0\x10\0\0\0\x10\0\x08\0\x03\xFF\xFF\xFF\xFF", 30),
        QByteArray("RIFF\0\0\0\0WEBPXMP \xFF\xFF\xFF\x7F<?xpacket", 29),
        QByteArray("\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x01uuid\xFF\xFF\xFF\xFF\0\0\0\0", 28),
        QByteArray("\0\0\0\x0CjP  \r\n\x87\n\xFF\xFF\xFF\xF0uuid\xBE\x7A\xCF\xCB", 24),
        QByteArray("\0\0\0\x10" "ftypheic\0\0\0\0\0\0\0\x01uuid\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 32),
        QByteArray("\0\0\0\x10" "ftypheic\0\0\0\0\0\0\0\x20moov\0\0\0\x18meta\0\0\0\0\0\0\0\xFFxml ", 44),
        // A packet without its end mark, and one whose end mark is cut off.
        QByteArray("%!PS-Adobe-3.0\n%ADO_ContainsXMP: MainFirst\n%%EndComments\n<?xpacket begin", 72),
        QByteArray("%!PS-Adobe-3.0\n%ADO_ContainsXMP: MainFirst\n%%EndComments\n<?xpacket begin<?xpacket end", 85),
    };
    for (const QByteArray& bytes : cases) {
        QBuffer buffer;
        buffer.setData(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_FALSE(EmbeddedXmp::check(buffer).refused()) << bytes.toHex().toStdString();
        EXPECT_FALSE(EmbeddedXmp::check(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size())
                         .refused())
            << bytes.toHex().toStdString();
    }
}
