#include "EmbeddedXmp.h"

#include "XmpPropertyCount.h"

#include <QFile>
#include <QIODevice>

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {

// No sidecar is larger: a packet beyond it is refused unread.
constexpr qint64 kLargestPacket = 64 * 1024 * 1024;
// A first directory with more entries than this is no image's.
constexpr int kMostDirectoryEntries = 4096;
constexpr quint16 kTiffXmpTag = 700;
constexpr quint16 kPsdXmpResource = 0x0424;

const char kJpegXmpSignature[] = "http://ns.adobe.com/xap/1.0/"; // and its NUL
const char kPngXmpKeyword[] = "XML:com.adobe.xmp";               // and its NUL
// ImageMagick's form in a tEXt or zTXt chunk: a name line, the length and
// the packet in hexadecimal.
const char kPngRawProfileKeyword[] = "Raw profile type xmp"; // and its NUL

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The packet of a raw profile's text; false when the text is no profile.
// Characters between the digits (line ends) are passed over.
bool rawProfilePacket(const QByteArray& text, qint64 largest, QByteArray& packet, bool& tooLarge)
{
    int at = 0;
    while (at < text.size() && text[at] == '\n')
        ++at;
    at = text.indexOf('\n', at);
    if (at < 0)
        return false;
    while (at < text.size() && (text[at] == '\n' || text[at] == ' '))
        ++at;
    qint64 length = 0;
    const int digitsAt = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && length <= largest)
        length = length * 10 + (text[at++] - '0');
    if (at == digitsAt)
        return false;
    tooLarge = length > largest;
    if (tooLarge)
        return true;
    packet.reserve(int(length));
    int high = -1;
    for (; at < text.size() && packet.size() < length; ++at) {
        const int digit = hexDigit(text[at]);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            packet.append(char(high * 16 + digit));
            high = -1;
        }
    }
    return true;
}

class Reader
{
public:
    explicit Reader(QIODevice& device)
        : m_device(device)
        , m_size(device.size())
    {
    }

    qint64 size() const { return m_size; }

    // Exactly count bytes at offset, else empty.
    QByteArray bytes(qint64 offset, qint64 count)
    {
        if (offset < 0 || count <= 0 || offset > m_size || count > m_size - offset || !m_device.seek(offset))
            return QByteArray();
        const QByteArray read = m_device.read(count);
        return read.size() == count ? read : QByteArray();
    }

    bool bigEndian(qint64 offset, int count, quint32& value) { return number(offset, count, false, value); }

    bool number(qint64 offset, int count, bool little, quint32& value)
    {
        const QByteArray read = bytes(offset, count);
        if (read.isEmpty())
            return false;
        value = numberIn(read, 0, count, little);
        return true;
    }

    static quint32 numberIn(const QByteArray& bytes, int at, int count, bool little)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i) {
            const quint32 byte = quint8(bytes[at + (little ? count - 1 - i : i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    QIODevice& m_device;
    qint64 m_size;
};

class Checker
{
public:
    explicit Checker(QIODevice& device)
        : m_read(device)
    {
    }

    EmbeddedXmp::Check run()
    {
        const QByteArray head = m_read.bytes(0, 8);
        if (head.size() < 8)
            return m_check;
        if (head.startsWith("\xFF\xD8"))
            jpeg();
        else if (head.startsWith("II") || head.startsWith("MM"))
            tiff(head.startsWith("II"));
        else if (head == QByteArray("\x89PNG\r\n\x1A\n", 8))
            png();
        else if (head.startsWith("8BPS"))
            psd();
        return m_check;
    }

private:
    // Counts one packet; a refused one is hidden by writing mask at maskAt.
    void count(const QByteArray& packet, qint64 maskAt, const QByteArray& mask)
    {
        const QString excess = XmpPropertyCount::excess(packet.constData(), std::size_t(packet.size()));
        if (!excess.isEmpty())
            refuse(excess, maskAt, mask);
    }

    void refuse(const QString& excess, qint64 maskAt, const QByteArray& mask)
    {
        if (m_check.excess.isEmpty())
            m_check.excess = excess;
        m_check.masks.append({maskAt, mask});
    }

    // Reads a stored packet, or refuses one too large to be any real file's.
    void countStored(qint64 offset, qint64 size, qint64 maskAt, const QByteArray& mask)
    {
        if (offset < 0 || size > m_read.size() - offset)
            return;
        if (size > kLargestPacket) {
            refuse(QStringLiteral("is larger than %1 MB").arg(kLargestPacket / (1024 * 1024)), maskAt, mask);
            return;
        }
        const QByteArray packet = m_read.bytes(offset, size);
        if (!packet.isEmpty())
            count(packet, maskAt, mask);
    }

    // The XMP segments up to the scan's start: Exiv2 takes the first, which
    // is the next one once a refused one is hidden.
    void jpeg()
    {
        const qint64 signatureSize = qint64(sizeof(kJpegXmpSignature));
        qint64 at = 2;
        for (;;) {
            const QByteArray header = m_read.bytes(at, 4);
            if (header.isEmpty() || quint8(header[0]) != 0xFF)
                return;
            const quint32 marker = quint8(header[1]);
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
                at += 2;
                continue;
            }
            const quint32 length = Reader::numberIn(header, 2, 2, false);
            if (marker == 0xDA || marker == 0xD9 || length < 2)
                return;
            if (marker == 0xE1 && length >= 2 + signatureSize &&
                m_read.bytes(at + 4, signatureSize) == QByteArray(kJpegXmpSignature, int(signatureSize))) {
                const int refused = m_check.masks.size();
                countStored(at + 4 + signatureSize, qint64(length) - 2 - signatureSize, at + 4, QByteArray("x"));
                if (m_check.masks.size() == refused)
                    return;
            }
            at += 2 + qint64(length);
        }
    }

    static qint64 typeSize(quint32 type)
    {
        switch (type) {
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        default:
            return 1;
        }
    }

    // The raws built like a TIFF give their own number after the byte order.
    void tiff(bool little)
    {
        quint32 directory = 0;
        quint32 entries = 0;
        if (!m_read.number(4, 4, little, directory) || !m_read.number(directory, 2, little, entries) ||
            entries > quint32(kMostDirectoryEntries))
            return;
        // The whole directory in one read.
        const QByteArray table = m_read.bytes(qint64(directory) + 2, 12 * qint64(entries));
        for (quint32 i = 0; i < entries && !table.isEmpty(); ++i) {
            const int at = 12 * int(i);
            if (Reader::numberIn(table, at, 2, little) != kTiffXmpTag)
                continue;
            const qint64 entry = qint64(directory) + 2 + at;
            const quint32 type = Reader::numberIn(table, at + 2, 2, little);
            const quint32 count = Reader::numberIn(table, at + 4, 4, little);
            const quint32 offset = Reader::numberIn(table, at + 8, 4, little);
            const qint64 size = qint64(count) * typeSize(type);
            // A count of none leaves Exiv2 an empty packet.
            const QByteArray none(4, '\0');
            countStored(size <= 4 ? entry + 8 : qint64(offset), size, entry + 4, none);
            return;
        }
    }

    // The text of an iTXt chunk after its keyword: flag, method, language,
    // translated keyword, then the packet, compressed or not.
    void pngText(const QByteArray& chunk, qint64 maskAt)
    {
        const int keywordSize = int(sizeof(kPngXmpKeyword));
        if (chunk.size() < keywordSize + 2)
            return;
        const bool compressed = chunk[keywordSize] != '\0';
        const int language = chunk.indexOf('\0', keywordSize + 2);
        const int translated = language < 0 ? -1 : chunk.indexOf('\0', language + 1);
        if (translated < 0)
            return;
        const QByteArray mask("iTXx");
        const int textAt = translated + 1;
        if (!compressed) {
            count(QByteArray::fromRawData(chunk.constData() + textAt, chunk.size() - textAt), maskAt, mask);
            return;
        }
        QByteArray packet;
        switch (inflated(chunk.constData() + textAt, chunk.size() - textAt, packet)) {
        case Inflated::Whole:
            count(packet, maskAt, mask);
            break;
        case Inflated::TooLarge:
            refuse(QStringLiteral("is larger than %1 MB").arg(kLargestPacket / (1024 * 1024)), maskAt, mask);
            break;
        case Inflated::Damaged:
            break;
        }
    }

    enum class Inflated
    {
        Whole,
        TooLarge,
        Damaged,
    };

    // Stops as soon as the packet outgrows the largest one read.
    static Inflated inflated(const char* data, int size, QByteArray& out, qint64 largest = kLargestPacket)
    {
        z_stream stream;
        std::memset(&stream, 0, sizeof(stream));
        if (inflateInit(&stream) != Z_OK)
            return Inflated::Damaged;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream.avail_in = uInt(size);
        char buffer[64 * 1024];
        Inflated outcome = Inflated::Damaged;
        for (;;) {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof(buffer);
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                break;
            out.append(buffer, int(sizeof(buffer) - stream.avail_out));
            if (out.size() > largest) {
                outcome = Inflated::TooLarge;
                break;
            }
            if (result == Z_STREAM_END) {
                outcome = Inflated::Whole;
                break;
            }
            // The input ended before the stream did.
            if (stream.avail_in == 0 && stream.avail_out != 0)
                break;
        }
        inflateEnd(&stream);
        return outcome;
    }

    // A raw profile in a tEXt chunk, or compressed in a zTXt one (after its
    // method byte).
    void pngRawProfile(const QByteArray& chunk, bool compressed, qint64 maskAt, const QByteArray& mask)
    {
        const int keywordSize = int(sizeof(kPngRawProfileKeyword));
        QByteArray text;
        if (!compressed) {
            text = chunk.mid(keywordSize);
        } else {
            if (chunk.size() < keywordSize + 1)
                return;
            // Two hexadecimal digits to a byte, with line ends between.
            switch (inflated(chunk.constData() + keywordSize + 1, chunk.size() - keywordSize - 1, text,
                             3 * kLargestPacket)) {
            case Inflated::Whole:
                break;
            case Inflated::TooLarge:
                refuse(QStringLiteral("is larger than %1 MB").arg(kLargestPacket / (1024 * 1024)), maskAt, mask);
                return;
            case Inflated::Damaged:
                return;
            }
        }
        QByteArray packet;
        bool tooLarge = false;
        if (!rawProfilePacket(text, kLargestPacket, packet, tooLarge))
            return;
        if (tooLarge)
            refuse(QStringLiteral("is larger than %1 MB").arg(kLargestPacket / (1024 * 1024)), maskAt, mask);
        else
            count(packet, maskAt, mask);
    }

    // Exiv2 reads every text chunk, before and after the pixels.
    void png()
    {
        const qint64 keywordSize = qint64(sizeof(kPngXmpKeyword));
        qint64 at = 8;
        for (;;) {
            const QByteArray header = m_read.bytes(at, 8);
            if (header.isEmpty())
                return;
            const quint32 length = Reader::numberIn(header, 0, 4, false);
            const QByteArray type = header.mid(4);
            if (type == "IEND")
                return;
            if (type == "iTXt" && length >= keywordSize &&
                m_read.bytes(at + 8, keywordSize) == QByteArray(kPngXmpKeyword, int(keywordSize))) {
                if (qint64(length) > m_read.size() - at)
                    return;
                // A chunk of a type no one knows is passed over whole,
                // compressed or not.
                if (qint64(length) > kLargestPacket + 1024)
                    refuse(QStringLiteral("is larger than %1 MB").arg(kLargestPacket / (1024 * 1024)), at + 4,
                           QByteArray("iTXx"));
                else
                    pngText(m_read.bytes(at + 8, length), at + 4);
            }
            const qint64 rawKeywordSize = qint64(sizeof(kPngRawProfileKeyword));
            if ((type == "tEXt" || type == "zTXt") && length >= rawKeywordSize &&
                m_read.bytes(at + 8, rawKeywordSize) == QByteArray(kPngRawProfileKeyword, int(rawKeywordSize))) {
                const QByteArray mask = type.left(3) + 'x';
                if (qint64(length) > m_read.size() - at)
                    return;
                if (qint64(length) > 3 * kLargestPacket)
                    refuse(QStringLiteral("is larger than %1 MB").arg(kLargestPacket / (1024 * 1024)), at + 4, mask);
                else
                    pngRawProfile(m_read.bytes(at + 8, length), type == "zTXt", at + 4, mask);
            }
            at += 12 + qint64(length);
        }
    }

    void psd()
    {
        quint32 colourModeSize = 0;
        quint32 resourcesSize = 0;
        if (!m_read.bigEndian(26, 4, colourModeSize))
            return;
        const qint64 resourcesAt = 30 + qint64(colourModeSize);
        if (!m_read.bigEndian(resourcesAt, 4, resourcesSize))
            return;
        const qint64 end = resourcesAt + 4 + qint64(resourcesSize);
        qint64 at = resourcesAt + 4;
        while (at + 12 <= end) {
            quint32 id = 0;
            quint32 nameSize = 0;
            quint32 size = 0;
            if (m_read.bytes(at, 4) != "8BIM" || !m_read.bigEndian(at + 4, 2, id) ||
                !m_read.bigEndian(at + 6, 1, nameSize))
                return;
            const qint64 sizeAt = at + 6 + ((1 + qint64(nameSize) + 1) & ~qint64(1));
            if (!m_read.bigEndian(sizeAt, 4, size))
                return;
            // Resource 0 is no one's: Exiv2 passes over it.
            if (id == kPsdXmpResource)
                countStored(sizeAt + 4, size, at + 4, QByteArray(2, '\0'));
            at = sizeAt + 4 + ((qint64(size) + 1) & ~qint64(1));
        }
    }

    Reader m_read;
    EmbeddedXmp::Check m_check;
};

} // namespace

EmbeddedXmp::Check EmbeddedXmp::check(QIODevice& file)
{
    return Checker(file).run();
}

EmbeddedXmp::Check EmbeddedXmp::check(const QString& path)
{
    // Small reads far apart: a buffer would read ahead of each for nothing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Check();
    return check(file);
}

void EmbeddedXmp::apply(const QVector<Mask>& masks, QByteArray& bytes)
{
    for (const Mask& mask : masks) {
        if (mask.offset >= 0 && mask.offset + mask.bytes.size() <= bytes.size())
            std::memcpy(bytes.data() + mask.offset, mask.bytes.constData(), std::size_t(mask.bytes.size()));
    }
}
