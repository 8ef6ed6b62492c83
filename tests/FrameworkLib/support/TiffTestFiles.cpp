/*
 * Assembles little-endian TIFF files byte by byte, so tests can leave out or distort single
 * entries, and makes and compares pixel buffers. The builder's setters encode values into a map
 * keyed by tag, and build lays out header, pixels, one directory and the values too long for their
 * entries, in that order. patternImage supplies repeatable samples, and compareImages reads both
 * images through sampleAt. Only iccProfileOf goes through libtiff.
 */
#include "TiffTestFiles.h"

#include <QFile>

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace TiffTestFiles
{
namespace
{
constexpr uint16_t kStripOffsets = 273;
constexpr uint16_t kStripByteCounts = 279;

// Low byte first, to match the "II" byte order mark that build writes.
void put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// Bytes per value for SHORT (3), LONG (4) and RATIONAL (5); any other type is counted in single
// bytes.
int typeSize(uint16_t type)
{
    switch (type) {
    case 3:
        return 2;
    case 4:
        return 4;
    case 5:
        return 8;
    default:
        return 1;
    }
}
}  // namespace

// Describes one uncompressed, interleaved strip: RowsPerStrip equals the image length. The data
// size is not checked against the dimensions, and the strip's offset and byte count are left for
// build to fill in.
TiffBuilder TiffBuilder::simple(uint32_t width, uint32_t length, uint16_t samples, uint16_t bits,
                                uint16_t photometric, const QByteArray& data)
{
    TiffBuilder builder;
    builder.longs(256, {width});
    builder.longs(257, {length});
    // BitsPerSample needs one value per sample: three 8-bit samples give {8, 8, 8}, six bytes,
    // which build then stores outside the entry.
    builder.shorts(258, std::vector<uint16_t>(samples, bits));
    builder.shorts(259, {1});
    builder.shorts(262, {photometric});
    builder.shorts(277, {samples});
    builder.longs(278, {length});
    builder.shorts(284, {1});
    builder.pixels(data);
    return builder;
}

TiffBuilder& TiffBuilder::shorts(uint16_t tag, const std::vector<uint16_t>& values)
{
    Entry entry;
    entry.type = 3;
    entry.count = uint32_t(values.size());
    for (uint16_t v : values)
        put16(entry.value, v);
    // Setting a tag again replaces its earlier entry, so a test can start from simple() and
    // override single fields.
    m_entries[tag] = entry;
    return *this;
}

TiffBuilder& TiffBuilder::longs(uint16_t tag, const std::vector<uint32_t>& values)
{
    Entry entry;
    entry.type = 4;
    entry.count = uint32_t(values.size());
    for (uint32_t v : values)
        put32(entry.value, v);
    m_entries[tag] = entry;
    return *this;
}

TiffBuilder& TiffBuilder::bytes(uint16_t tag, uint16_t type, const QByteArray& data)
{
    Entry entry;
    entry.type = type;
    // Sixteen bytes of type 5 count as two values. The data is stored unchanged, so it must
    // already be little-endian.
    entry.count = uint32_t(data.size() / typeSize(type));
    entry.value = data;
    m_entries[tag] = entry;
    return *this;
}

TiffBuilder& TiffBuilder::remove(uint16_t tag)
{
    m_entries.erase(tag);
    // Remembered as well as erased, because build would otherwise put back the strip offset or
    // byte count. Setting the tag again afterwards still writes it.
    m_removed.push_back(tag);
    return *this;
}

TiffBuilder& TiffBuilder::pixels(const QByteArray& data)
{
    m_pixels = data;
    return *this;
}

QByteArray TiffBuilder::build() const
{
    // Works on a copy, so build leaves the builder unchanged and can be called again. The map also
    // keeps tags in ascending order, as TIFF requires.
    std::map<uint16_t, Entry> entries = m_entries;
    const auto removed = [this](uint16_t tag) {
        return std::find(m_removed.begin(), m_removed.end(), tag) != m_removed.end();
    };
    if (!entries.count(kStripOffsets) && !removed(kStripOffsets)) {
        Entry entry;
        entry.type = 4;
        entry.count = 1;
        // The pixels follow the eight-byte header directly.
        put32(entry.value, 8);
        entries[kStripOffsets] = entry;
    }
    if (!entries.count(kStripByteCounts) && !removed(kStripByteCounts)) {
        Entry entry;
        entry.type = 4;
        entry.count = 1;
        put32(entry.value, uint32_t(m_pixels.size()));
        entries[kStripByteCounts] = entry;
    }

    // The length is given because the text contains a zero byte, at which a plain C string would
    // end.
    QByteArray out("II*\0", 4);
    uint32_t ifdOffset = 8 + uint32_t(m_pixels.size());
    // The directory must start on an even offset. Five pixel bytes give 13, rounded up to 14, and
    // the padding byte appended after the pixels makes the real position agree.
    ifdOffset += ifdOffset & 1;
    put32(out, ifdOffset);
    out.append(m_pixels);
    if (out.size() & 1)
        out.append('\0');

    // An entry count of two bytes, twelve bytes per entry and a four-byte link. Ten entries take
    // 126 bytes, so with 12 pixel bytes the directory starts at 20 and the long values at 146.
    const uint32_t ifdSize = 2 + 12 * uint32_t(entries.size()) + 4;
    uint32_t extraOffset = ifdOffset + ifdSize;
    QByteArray extra;
    put16(out, uint16_t(entries.size()));
    for (const auto& item : entries) {
        const Entry& entry = item.second;
        put16(out, item.first);
        put16(out, entry.type);
        put32(out, entry.count);
        // Values of up to four bytes sit in the entry itself, padded at the end: a single SHORT 8
        // becomes 08 00 00 00.
        if (entry.value.size() <= 4) {
            QByteArray inline4 = entry.value;
            inline4.append(QByteArray(4 - inline4.size(), '\0'));
            out.append(inline4);
        } else {
            // extra is appended only after the directory, so the offset is worked out from where
            // it will land. Padding each value to an even length keeps all these offsets even.
            put32(out, extraOffset + uint32_t(extra.size()));
            extra.append(entry.value);
            if (extra.size() & 1)
                extra.append('\0');
        }
    }
    // A zero link marks this as the last directory.
    put32(out, 0);
    out.append(extra);
    return out;
}

BFImageBufferPtr patternImage(int colorChannels, bool alpha, int bytesPerSample, int width, int height)
{
    PixelOrganization organization(colorChannels == 1 ? ColorModelGray : ColorModelRGB, colorChannels, alpha);
    organization.SetColorSpace(1000);
    auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), bytesPerSample);
    if (bytesPerSample == 2)
        image->maxValue = 65535;
    const int channels = organization.totalChannels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                // The samples depend only on position and channel, so equal arguments give equal
                // images. The upper bits are used because the multiplication mixes them best; the
                // float case takes 24 bits, which a float holds exactly, giving values from 0 to
                // just below 1.
                const uint32_t seed = uint32_t(x * 7919 + y * 104729 + c * 15485863) * 2654435761u;
                void* at = (*image)(Vector2<int>(x, y), c);
                if (bytesPerSample == 1)
                    *static_cast<uint8_t*>(at) = uint8_t(seed >> 24);
                else if (bytesPerSample == 2)
                    *static_cast<uint16_t*>(at) = uint16_t(seed >> 16);
                else
                    *static_cast<float*>(at) = float(seed >> 8) / float(1 << 24);
            }
    return image;
}

// Any sample size other than 1 or 2 is read as float. All three types convert to double without
// loss, so comparing the results is exact.
double sampleAt(const BFImageBuffer& image, int x, int y, int channel)
{
    const void* at = image(Vector2<int>(x, y), channel);
    if (image.bytesPerSample == 1)
        return *static_cast<const uint8_t*>(at);
    if (image.bytesPerSample == 2)
        return *static_cast<const uint16_t*>(at);
    return *static_cast<const float*>(at);
}

QString compareImages(const BFImageBuffer& expected, const BFImageBuffer& actual)
{
    // The loops below read both images at the same coordinates and channels, so the layouts must
    // match first. Images of equal size but different origin also stop here, with the same
    // dimensions printed twice.
    if (expected.area.left != actual.area.left || expected.area.top != actual.area.top ||
        expected.Width() != actual.Width() || expected.Height() != actual.Height())
        return QStringLiteral("areas differ: %1x%2 against %3x%4")
            .arg(expected.Width())
            .arg(expected.Height())
            .arg(actual.Width())
            .arg(actual.Height());
    if (expected.bytesPerSample != actual.bytesPerSample)
        return QStringLiteral("sample sizes differ: %1 against %2").arg(expected.bytesPerSample).arg(actual.bytesPerSample);
    if (expected.organization.totalChannels != actual.organization.totalChannels ||
        expected.organization.hasAlpha != actual.organization.hasAlpha)
        return QStringLiteral("channels differ: %1 against %2")
            .arg(expected.organization.totalChannels)
            .arg(actual.organization.totalChannels);
    for (int y = expected.area.top; y < expected.area.bottom; ++y)
        for (int x = expected.area.left; x < expected.area.right; ++x)
            for (int c = 0; c < expected.organization.totalChannels; ++c) {
                const double a = sampleAt(expected, x, y, c);
                const double b = sampleAt(actual, x, y, c);
                // There is no tolerance, and a NaN counts as a difference even when both images
                // hold one.
                if (a != b)
                    return QStringLiteral("first difference at (%1, %2) channel %3: %4 against %5")
                        .arg(x)
                        .arg(y)
                        .arg(c)
                        .arg(a)
                        .arg(b);
            }
    // An empty string means that the images are equal.
    return QString();
}

// An empty result can mean either an empty file or one that could not be opened.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // Replaces existing contents; a partial write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
QByteArray iccProfileOf(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return {};
    uint32_t count = 0;
    void* data = nullptr;
    QByteArray bytes;
    // The profile memory belongs to libtiff and goes with TIFFClose, so it is copied before
    // closing. A file without a profile gives an empty array, just like one that cannot be opened.
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &count, &data))
        bytes = QByteArray(static_cast<const char*>(data), int(count));
    TIFFClose(tif);
    return bytes;
}

}  // namespace TiffTestFiles
