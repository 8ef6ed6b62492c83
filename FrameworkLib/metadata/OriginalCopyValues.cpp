#include "OriginalCopyValues.h"

#include "CameraLensHelpers.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaItem.h"
#include "MetaDataIO.h"
#include "MetadataLookup.h"
#include "OutputCatalogValues.h"
#include "ScopedSignalHandler.h"
#include "XmpEncodeLock.h"
#include "XmpNamespaceUris.h"
#include "XmpValues.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The kinds Exiv2 rewrites keeping their image data where it can be checked.
// Raws of other makes carry data that their own structures point at (Sony's
// encrypted blocks, Phase One's tables), which a rewrite would leave pointing
// at the wrong bytes.
const QSet<QString>& writtenSuffixes()
{
    static const QSet<QString> suffixes{QStringLiteral("dng"), QStringLiteral("cr2"), QStringLiteral("nef"),
                                        QStringLiteral("nrw"), QStringLiteral("pef"), QStringLiteral("orf"),
                                        QStringLiteral("srw"), QStringLiteral("psd")};
    return suffixes;
}

OriginalCopyValues::Result failed(const QString& why)
{
    return {OriginalCopyValues::Failed, why};
}

uint32_t bigEndian32(const QByteArray& bytes, int at)
{
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

// A stretch of the file's bytes.
struct Range
{
    qint64 at = 0;
    qint64 size = 0;
};

// What a file's image data come to: their stretches' bytes in a fixed order,
// hashed. Equal prints are the same image data wherever the file keeps them.
struct ImageDataPrint
{
    bool read = false;
    QByteArray digest;
    bool operator==(const ImageDataPrint& other) const { return read && other.read && digest == other.digest; }
};

// The ranges named by `keys`, in that order, hashed with each one's name and
// size; not read when a range lies outside the file.
ImageDataPrint printOf(const QString& path, const std::vector<std::pair<QByteArray, Range>>& ranges)
{
    ImageDataPrint print;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return print;
    const qint64 size = file.size();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer;
    for (const auto& named : ranges) {
        const Range& range = named.second;
        if (range.at < 0 || range.size < 0 || range.at > size || range.size > size - range.at || !file.seek(range.at))
            return print;
        hash.addData(named.first);
        hash.addData(QByteArray::number(range.size));
        for (qint64 left = range.size; left > 0;) {
            buffer = file.read(qMin<qint64>(left, 1 << 20));
            if (buffer.isEmpty())
                return print;
            hash.addData(buffer);
            left -= buffer.size();
        }
    }
    print.read = true;
    print.digest = hash.result();
    return print;
}

// Exiv2's names of the directories of a TIFF-structured file, whose offsets
// count from the file's start (a maker note's own directories do not).
bool isTiffDirectory(const std::string& group)
{
    return group == "Thumbnail" || group.rfind("Image", 0) == 0 || group.rfind("SubImage", 0) == 0 ||
           group.rfind("SubThumb", 0) == 0;
}

// The image data of a TIFF-structured file: each directory's strips, tiles
// and JPEG stream, as its tags give them. Empty when a directory's offsets
// and sizes do not pair up.
std::vector<std::pair<QByteArray, Range>> tiffImageData(const Exiv2::ExifData& exif, bool& paired)
{
    // The offsets' tags and the tags of their sizes.
    static const std::pair<uint16_t, uint16_t> kTags[] = {{0x0111, 0x0117}, {0x0144, 0x0145}, {0x0201, 0x0202}};
    std::map<std::pair<std::string, uint16_t>, std::vector<Range>> byDirectory;
    paired = true;
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string group = datum.groupName();
        if (!isTiffDirectory(group))
            continue;
        for (const auto& tags : kTags) {
            if (datum.tag() != tags.first)
                continue;
            const auto sizes = exif.findKey(Exiv2::ExifKey(tags.second, group));
            if (sizes == exif.end() || sizes->count() != datum.count()) {
                paired = false;
                return {};
            }
            std::vector<Range>& ranges = byDirectory[{group, datum.tag()}];
            for (long i = 0; i < long(datum.count()); ++i)
                ranges.push_back({qint64(datum.toLong(i)), qint64(sizes->toLong(i))});
        }
    }
    std::vector<std::pair<QByteArray, Range>> named;
    for (const auto& entry : byDirectory) {
        const QByteArray name = QByteArray::fromStdString(entry.first.first) + '.' + QByteArray::number(entry.first.second);
        for (const Range& range : entry.second)
            named.emplace_back(name, range);
    }
    return named;
}

// The resources a PSD's metadata lives in, which the write replaces.
bool isMetadataResource(uint16_t id)
{
    return id == 0x0404 || id == 0x0422 || id == 0x0423 || id == 0x0424;
}

// Where a PSD's image resources start and end; false for bytes that are no
// PSD (version 1) head.
bool psdResources(QFile& file, qint64& start, qint64& end)
{
    const qint64 size = file.size();
    if (!file.seek(0))
        return false;
    const QByteArray head = file.read(30);
    if (head.size() < 30 || !head.startsWith("8BPS") || head[4] != 0 || head[5] != 1)
        return false;
    const qint64 lengthAt = 30 + qint64(bigEndian32(head, 26));
    if (lengthAt + 4 > size || !file.seek(lengthAt))
        return false;
    const QByteArray length = file.read(4);
    if (length.size() < 4)
        return false;
    start = lengthAt + 4;
    end = start + qint64(bigEndian32(length, 0));
    return end <= size;
}

// The image data of a PSD: everything but its metadata resources, that is
// its header and colour mode data, every other resource (each by its number
// and occurrence, wherever the write put it), its layers and composite.
std::vector<std::pair<QByteArray, Range>> psdImageData(const QString& path, bool& parsed)
{
    parsed = false;
    QFile file(path);
    qint64 start = 0;
    qint64 end = 0;
    if (!file.open(QIODevice::ReadOnly) || !psdResources(file, start, end) || !file.seek(start))
        return {};
    const QByteArray blocks = file.read(end - start);
    if (blocks.size() != end - start)
        return {};
    // The head ends before the resources' length, which the write changes.
    std::vector<std::pair<QByteArray, Range>> named{{QByteArray("head"), {0, start - 4}}};
    std::map<uint16_t, int> seen;
    std::vector<std::pair<QByteArray, Range>> resources;
    int at = 0;
    while (at < blocks.size()) {
        if (at + 12 > blocks.size() || blocks.mid(at, 4) != "8BIM")
            return {};
        const uint16_t id = uint16_t((uint8_t(blocks[at + 4]) << 8) | uint8_t(blocks[at + 5]));
        const int nameLength = uint8_t(blocks[at + 6]);
        const qint64 sizeAt = qint64(at) + 6 + ((1 + nameLength + 1) & ~1);
        if (sizeAt + 4 > blocks.size())
            return {};
        const qint64 dataSize = bigEndian32(blocks, int(sizeAt));
        const qint64 blockEnd = sizeAt + 4 + ((dataSize + 1) & ~qint64(1));
        if (blockEnd > blocks.size())
            return {};
        if (!isMetadataResource(id)) {
            const QByteArray name = "resource." + QByteArray::number(id) + '.' + QByteArray::number(seen[id]++);
            resources.emplace_back(name, Range{start + at, blockEnd - at});
        }
        at = int(blockEnd);
    }
    std::sort(resources.begin(), resources.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    named.insert(named.end(), resources.begin(), resources.end());
    named.push_back({QByteArray("layers and composite"), {end, file.size() - end}});
    parsed = true;
    return named;
}

ImageDataPrint imageDataOf(const QString& path, const Exiv2::Image& image)
{
    bool found = false;
    const std::vector<std::pair<QByteArray, Range>> ranges =
        image.imageType() == Exiv2::ImageType::psd ? psdImageData(path, found) : tiffImageData(image.exifData(), found);
    if (!found || ranges.empty())
        return {};
    return printOf(path, ranges);
}

QByteArray profileOf(Exiv2::Image& image)
{
    if (!image.iccProfileDefined())
        return QByteArray();
    const Exiv2::DataBuf* profile = image.iccProfile();
    return QByteArray(reinterpret_cast<const char*>(profile->pData_), int(profile->size_));
}

// The user's orientation where the file keeps one: the pixels are the
// original's, so the copy is shown as the user sees it only with it.
void writeOrientation(Exiv2::Image& image, int orientation)
{
    if (validOrientation(orientation) == 0)
        return;
    Exiv2::ExifData& exif = image.exifData();
    const Exiv2::Exifdatum* held = presentExif(exif, "Exif.Image.Orientation");
    if ((held ? int(datumLong(*held)) : 1) != orientation)
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
    if (presentXmp(image.xmpData(), "Xmp.tiff.Orientation"))
        ReplaceXmpText(image.xmpData(), "Xmp.tiff.Orientation", std::to_string(orientation));
}

// The user's values over the copy's own metadata, as every output takes them.
void writeValues(Exiv2::Image& image, const MediaItem& item)
{
    OutputCatalogValues::write(image, item);
    // Rendered outputs mirror the IPTC keywords into dc:subject; here only
    // the keywords are.
    QStringList keywords;
    const Exiv2::IptcKey keywordKey("Iptc.Application2.Keywords");
    for (const Exiv2::Iptcdatum& datum : image.iptcData()) {
        if (datum.key() == keywordKey.key())
            keywords << datumText(datum);
    }
    if (!keywords.isEmpty())
        ReplaceXmpBag(image.xmpData(), "Xmp.dc.subject", keywords);
    // The edit travels with the copy, not in its pixels.
    ReplaceXmpText(image.xmpData(), "Xmp.brackenfoldlumivane.AlreadyApplied", "False");
    ReplaceXmpText(image.xmpData(), "Xmp.crs.AlreadyApplied", "False");
    ReplaceXmpText(image.xmpData(), "Xmp.xmp.MetadataDate",
                   QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString());
    if (const auto* imageItem = dynamic_cast<const ImageMediaItem*>(&item))
        writeOrientation(image, imageItem->orientation());
}

// Exiv2's PSD writer encodes the XMP itself, with the namespace names of
// Exiv2's own form; they are put in the readers' form where they stand, in
// the resources, which keeps every size.
bool rewritePsdNamespaces(const QString& path)
{
    QFile file(path);
    qint64 start = 0;
    qint64 end = 0;
    if (!file.open(QIODevice::ReadWrite) || !psdResources(file, start, end) || !file.seek(start))
        return false;
    QByteArray blocks = file.read(end - start);
    if (blocks.size() != end - start)
        return false;
    if (XmpNamespaceUris::rewrite(blocks.data(), size_t(blocks.size())) == 0)
        return true;
    return file.seek(start) && file.write(blocks) == blocks.size() && file.flush();
}

// Exiv2 0.27 hands its images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// Writes the metadata into the copy; false, with why, when Exiv2 refused or
// faulted. The image a fault left is let go of unfreed.
bool writeInto(const QString& copy, Exiv2::Image& values, QString& why)
{
    std::unique_ptr<Exiv2::Image> target;
    ScopedSignalHandler guard(SIGSEGV);
    const std::string name = QFile::encodeName(copy).toStdString();
    bool finished = guard.run([&] { target.reset(Exiv2::ImageFactory::open(name).release()); });
    if (!finished || !target || target->imageType() != values.imageType()) {
        (void)target.release();
        why = QStringLiteral("the copy does not open as the original did");
        return false;
    }
    target->setExifData(values.exifData());
    target->setIptcData(values.iptcData());
    target->setXmpData(values.xmpData());
    if (values.iccProfileDefined())
        target->setIccProfile(*values.iccProfile(), false);
    const XmpEncodeLock encoding;
    // The PSD writer encodes the XMP data itself, and its packet is put in
    // the readers' form afterwards.
    if (target->imageType() != Exiv2::ImageType::psd)
        XmpNamespaceUris::prepareForWriting(*target);
    finished = guard.run([&] { target->writeMetadata(); });
    if (!finished) {
        (void)target.release();
        why = QStringLiteral("writing its metadata made the metadata library fault");
        return false;
    }
    return true;
}
#pragma GCC diagnostic pop

} // namespace

bool OriginalCopyValues::isWrittenKind(const QString& name)
{
    return writtenSuffixes().contains(QFileInfo(name).suffix().toLower());
}

OriginalCopyValues::Result OriginalCopyValues::write(const QString& copy, const QString& kind, const MediaItem& item)
{
    if (!isWrittenKind(kind))
        return {KeptAsItIs, QString()};
    MetaDataIO::OpenNotes notes;
    MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(copy, &notes);
    if (!image) {
        const QString why = notes.refusal.isEmpty() ? MetaDataIO::WhyNotOpened(copy) : notes.refusal;
        // A file Exiv2 does not know holds no metadata of its own to correct.
        if (why.isEmpty())
            return {KeptAsItIs, QString()};
        return failed(why);
    }
    // Its packet would be replaced by one without what it held.
    if (!notes.xmpLeftOut.isEmpty())
        return failed(notes.xmpLeftOut);
    const int type = image->imageType();
    const auto writes = [type](Exiv2::MetadataId id) {
        return (Exiv2::ImageFactory::checkMode(type, id) & Exiv2::amWrite) != 0;
    };
    if (!writes(Exiv2::mdXmp) || !writes(Exiv2::mdExif) || !writes(Exiv2::mdIptc))
        return {KeptAsItIs, QString()};
    const ImageDataPrint before = imageDataOf(copy, *image);
    // Without them the write could not be checked: the copy would keep the
    // file's old values while saying it holds the user's.
    if (!before.read)
        return failed(QStringLiteral("its image data cannot be located, so its metadata is not written"));
    const QByteArray profile = profileOf(*image);
    QString why;
    try {
        writeValues(*image, item);
        if (!writeInto(copy, *image, why))
            return failed(why);
    } catch (const Exiv2::AnyError& error) {
        return failed(QStringLiteral("its metadata cannot be written (%1)").arg(QString::fromStdString(error.what())));
    } catch (const std::exception& error) {
        return failed(QStringLiteral("its metadata cannot be written (%1)").arg(QString::fromUtf8(error.what())));
    }
    if (type == Exiv2::ImageType::psd && !rewritePsdNamespaces(copy))
        return failed(QStringLiteral("its written resources cannot be read back"));
    const MetaDataIO::ImagePtr written = MetaDataIO::OpenExiv(copy);
    if (!written)
        return failed(QStringLiteral("its written metadata cannot be read back"));
    if (!(imageDataOf(copy, *written) == before))
        return failed(QStringLiteral("writing its metadata would have changed its image data"));
    if (profileOf(*written) != profile)
        return failed(QStringLiteral("writing its metadata would have changed its colour profile"));
    return {Written, QString()};
}
