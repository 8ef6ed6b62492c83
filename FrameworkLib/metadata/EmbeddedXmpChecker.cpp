#include "EmbeddedXmpChecker.h"

#include "BoundedDecompressor.h"
#include "XmpNamespaces.h"
#include "XmpPropertyCount.h"

#include <QIODevice>

#include <cstdint>
#include <cstring>

namespace {

// No sidecar is larger: a packet beyond it is refused unread.
constexpr qint64 kLargestPacket = 64 * 1024 * 1024;
// A first directory with more entries than this is no image's.
constexpr int kMostDirectoryEntries = 4096;
constexpr quint16 kTiffXmpTag = 700;
constexpr quint16 kPsdXmpResource = 0x0424;
// Where a Fujifilm raw gives the offsets of its parts.
constexpr qint64 kRafCfaHeaderPointer = 92;
constexpr qint64 kRafCfaPointer = 100;
const char kWebpXmpChunk[] = "XMP ";
const char kJp2Signature[] = "\0\0\0\x0CjP  \r\n\x87\n";
// JPEG 2000 and the ISO media files (HEIF, AVIF, CR3, JPEG XL) name their
// XMP box with this uuid.
const char kXmpUuid[] = "\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC";
// The box of a CR3's own boxes.
const char kCanonUuid[] = "\x85\xC0\xB6\x87\x82\x0F\x11\xE0\x81\x11\xF4\xCE\x46\x2B\x6A\x48";
const char kJxlSignature[] = "\0\0\0\x0CJXL \r\n\x87\n";
// Boxes within boxes: no real file nests them deeper.
constexpr int kDeepestBox = 16;
// An EPS's header comments announce its packet; Exiv2 reads none without.
const char kEpsXmpAnnouncement[] = "%ADO_ContainsXMP";
const char kEpsHeaderEnd[] = "%%EndComments";
// A DOS EPS's header, before the offset and length of its PostScript.
const char kEpsBinarySignature[] = "\xC5\xD0\xD3\xC6";
const char kPacketBegin[] = "<?xpacket begin";
const char kPacketEnd[] = "<?xpacket end";
// Past the end mark's attributes.
constexpr qint64 kLongestPacketTrailer = 256;

const char kJpegXmpSignature[] = "http://ns.adobe.com/xap/1.0/"; // and its NUL
// Exiv2 takes a PNG text chunk, of any of the three types, whose keyword
// begins with one of these.
const char kPngXmpKeyword[] = "XML:com.adobe.xmp";
// ImageMagick's form: a name line, the length and the packet in
// hexadecimal.
const char kPngRawProfileKeyword[] = "Raw profile type xmp";
// The longest keyword the PNG format allows, and its NUL.
constexpr qint64 kLongestPngKeyword = 80;
// A raw profile's name line and length come first, within this.
constexpr qint64 kProfileHead = 4096;

// The text a raw profile of a packet of that length takes: two digits to a
// byte, a line end to every 72 digits or more, and its head.
constexpr qint64 profileTextSize(qint64 length)
{
    return 2 * length + length / 16 + kProfileHead;
}

constexpr qint64 kLargestProfileText = profileTextSize(kLargestPacket);
const char kPadded[] = "is spread over more text than its length takes";
// A chunk's header fields, and what deflate adds to a stream that does not
// shrink.
constexpr qint64 kPngChunkSlack = 64 * 1024;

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

// Where a raw profile's digits begin after its name line and length, with
// the length; -1 when the text is no profile. A length over largest stops
// at the first digit that passes it.
int rawProfileLength(const QByteArray& text, qint64 largest, qint64& length)
{
    int at = 0;
    while (at < text.size() && text[at] == '\n')
        ++at;
    at = text.indexOf('\n', at);
    if (at < 0)
        return -1;
    while (at < text.size() && (text[at] == '\n' || text[at] == ' '))
        ++at;
    length = 0;
    const int digitsAt = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && length <= largest)
        length = length * 10 + (text[at++] - '0');
    return at == digitsAt ? -1 : at;
}

// The packet of a raw profile's text; false when the text is no profile.
// Characters between the digits (line ends) are passed over.
bool rawProfilePacket(const QByteArray& text, qint64 largest, QByteArray& packet, bool& tooLarge)
{
    qint64 length = 0;
    int at = rawProfileLength(text, largest, length);
    if (at < 0)
        return false;
    tooLarge = length > largest;
    if (tooLarge)
        return true;
    // The length is the file's word: no more than the digits could hold.
    packet.reserve(int(qMin(length, qint64(text.size() - at) / 2)));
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

} // namespace

EmbeddedXmpChecker::EmbeddedXmpChecker(QIODevice& device)
    : m_read(device)
{
}

EmbeddedXmpChecker::EmbeddedXmpChecker(const unsigned char* data, qint64 size)
    : m_read(data, size)
{
}

EmbeddedXmp::Check EmbeddedXmpChecker::run()
{
    const QByteArray head = m_read.bytes(0, 8);
    if (head.size() < 8)
        return m_check;
    if (head.startsWith("\xFF\xD8"))
        jpeg(2);
    else if (head.startsWith("\xFF\x01" "Exiv2"))
        jpeg(7);
    else if (head.startsWith("II") || head.startsWith("MM"))
        tiff(0);
    else if (head.startsWith(QByteArray("\0MRM", 4)))
        mrw();
    else if (head.startsWith("FUJIFILM"))
        raf();
    else if (head == QByteArray("\x89PNG\r\n\x1A\n", 8))
        png();
    else if (head.startsWith("8BPS"))
        psd();
    else if (head.startsWith("RIFF") && m_read.bytes(8, 4) == "WEBP")
        webp();
    else if (m_read.bytes(0, 12) == QByteArray(kJp2Signature, 12))
        boxes(0, m_read.size(), BoxKind::Jp2, 0);
    else if (m_read.bytes(4, 4) == "ftyp" || m_read.bytes(0, 12) == QByteArray(kJxlSignature, 12))
        boxes(0, m_read.size(), BoxKind::Media, 0);
    else if (head.startsWith("%!PS") || head.startsWith(kEpsBinarySignature))
        eps();
    return m_check;
}

void EmbeddedXmpChecker::count(const QByteArray& packet, qint64 maskAt, const QByteArray& mask)
{
    const QString excess = XmpPropertyCount::excess(packet.constData(), std::size_t(packet.size()));
    if (!excess.isEmpty())
        refuse(excess, maskAt, mask);
    else if (!XmpNamespaces::isCanonical(packet))
        m_check.otherPrefixes = true;
}

void EmbeddedXmpChecker::refuse(const QString& excess, qint64 maskAt, const QByteArray& mask)
{
    if (m_check.excess.isEmpty())
        m_check.excess = excess;
    m_check.masks.append({maskAt, mask});
}

void EmbeddedXmpChecker::refuseLarge(qint64 maskAt, const QByteArray& mask)
{
    refuse(QStringLiteral("is larger than %1 MB").arg(kLargestPacket / (1024 * 1024)), maskAt, mask);
}

void EmbeddedXmpChecker::countStored(qint64 offset, qint64 size, qint64 maskAt, const QByteArray& mask)
{
    if (offset < 0 || size > m_read.size() - offset)
        return;
    if (size > kLargestPacket) {
        refuseLarge(maskAt, mask);
        return;
    }
    const QByteArray packet = m_read.bytes(offset, size);
    if (!packet.isEmpty())
        count(packet, maskAt, mask);
}

void EmbeddedXmpChecker::jpeg(qint64 at)
{
    const qint64 signatureSize = qint64(sizeof(kJpegXmpSignature));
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
        const quint32 length = WindowedReader::numberIn(header, 2, 2, false);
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

qint64 EmbeddedXmpChecker::typeSize(quint32 type)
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

void EmbeddedXmpChecker::tiff(qint64 base)
{
    const bool little = m_read.bytes(base, 2) == "II";
    quint32 directoryOffset = 0;
    quint32 entries = 0;
    if (!m_read.number(base + 4, 4, little, directoryOffset))
        return;
    const qint64 directory = base + qint64(directoryOffset);
    if (!m_read.number(directory, 2, little, entries) || entries > quint32(kMostDirectoryEntries))
        return;
    // The whole directory in one read.
    const QByteArray table = m_read.bytes(directory + 2, 12 * qint64(entries));
    for (quint32 i = 0; i < entries && !table.isEmpty(); ++i) {
        const int at = 12 * int(i);
        if (WindowedReader::numberIn(table, at, 2, little) != kTiffXmpTag)
            continue;
        const qint64 entry = directory + 2 + at;
        const quint32 type = WindowedReader::numberIn(table, at + 2, 2, little);
        const quint32 count = WindowedReader::numberIn(table, at + 4, 4, little);
        const quint32 offset = WindowedReader::numberIn(table, at + 8, 4, little);
        const qint64 size = qint64(count) * typeSize(type);
        // A count of none leaves Exiv2 an empty packet.
        const QByteArray none(4, '\0');
        // Exiv2 takes the last of them: each is counted.
        countStored(size <= 4 ? entry + 8 : base + qint64(offset), size, entry + 4, none);
    }
}

EmbeddedXmpChecker::PngForm EmbeddedXmpChecker::pngForm(const QByteArray& keyword)
{
    if (keyword.startsWith(kPngXmpKeyword))
        return PngForm::Packet;
    if (keyword.startsWith(kPngRawProfileKeyword))
        return PngForm::RawProfile;
    return PngForm::None;
}

void EmbeddedXmpChecker::pngText(const QByteArray& chunk, const QByteArray& type, PngForm form, qint64 maskAt)
{
    const QByteArray mask = type.left(3) + 'x';
    const int keywordEnd = chunk.indexOf('\0');
    if (keywordEnd < 0)
        return;
    int textAt = keywordEnd + 1;
    bool compressed = false;
    if (type == "zTXt") {
        compressed = true;
        textAt += 1;
    } else if (type == "iTXt") {
        if (chunk.size() < textAt + 2)
            return;
        compressed = chunk[textAt] != '\0';
        const int language = chunk.indexOf('\0', textAt + 2);
        const int translated = language < 0 ? -1 : chunk.indexOf('\0', language + 1);
        if (translated < 0)
            return;
        textAt = translated + 1;
    }
    if (textAt > chunk.size())
        return;
    const qint64 largest = form == PngForm::Packet ? kLargestPacket : kLargestProfileText;
    QByteArray text = QByteArray::fromRawData(chunk.constData() + textAt, chunk.size() - textAt);
    if (compressed && form == PngForm::RawProfile) {
        QByteArray whole;
        if (!inflateProfile(text, maskAt, mask, whole))
            return;
        text = whole;
    } else if (compressed) {
        QByteArray whole;
        switch (BoundedDecompressor::inflateUpTo(text.constData(), text.size(), int(largest), &whole)) {
        case BoundedDecompressor::Inflated::Whole:
            text = whole;
            break;
        case BoundedDecompressor::Inflated::TooLarge:
            refuseLarge(maskAt, mask);
            return;
        case BoundedDecompressor::Inflated::Damaged:
            return;
        }
    } else if (text.size() > largest) {
        refuseLarge(maskAt, mask);
        return;
    }
    if (form == PngForm::Packet) {
        count(text, maskAt, mask);
        return;
    }
    QByteArray packet;
    bool tooLarge = false;
    if (!rawProfilePacket(text, kLargestPacket, packet, tooLarge))
        return;
    if (tooLarge)
        refuseLarge(maskAt, mask);
    else
        count(packet, maskAt, mask);
}

bool EmbeddedXmpChecker::inflateProfile(const QByteArray& stream, qint64 maskAt, const QByteArray& mask,
                                        QByteArray& text)
{
    QByteArray head;
    switch (BoundedDecompressor::inflatePrefix(stream.constData(), stream.size(), int(kProfileHead), &head)) {
    case BoundedDecompressor::Inflated::Whole:
        text = head;
        return true;
    case BoundedDecompressor::Inflated::Damaged:
        return false;
    case BoundedDecompressor::Inflated::TooLarge:
        break;
    }
    qint64 length = 0;
    const int textAt = rawProfileLength(head, kLargestPacket, length);
    // A name line longer than the head leaves the length unknown: the text is
    // read whole, as far as any profile's goes.
    if (textAt < 0 || textAt >= head.size()) {
        switch (BoundedDecompressor::inflateUpTo(stream.constData(), stream.size(), int(kLargestProfileText), &text)) {
        case BoundedDecompressor::Inflated::Whole:
            return true;
        case BoundedDecompressor::Inflated::TooLarge:
            refuseLarge(maskAt, mask);
            return false;
        case BoundedDecompressor::Inflated::Damaged:
            break;
        }
        return false;
    }
    if (length > kLargestPacket) {
        refuseLarge(maskAt, mask);
        return false;
    }
    switch (BoundedDecompressor::inflatePrefix(stream.constData(), stream.size(),
                                               int(textAt + profileTextSize(length)), &text)) {
    case BoundedDecompressor::Inflated::Whole:
        return true;
    case BoundedDecompressor::Inflated::Damaged:
        return false;
    case BoundedDecompressor::Inflated::TooLarge:
        break;
    }
    // No writer pads a profile; Exiv2 would inflate all of it.
    refuse(kPadded, maskAt, mask);
    return false;
}

bool EmbeddedXmpChecker::refusedByHead(qint64 dataAt, qint64 size, qint64 maskAt, const QByteArray& mask)
{
    const QByteArray head = m_read.bytes(dataAt, qMin(size, kLongestPngKeyword + kProfileHead));
    const int keywordEnd = head.indexOf('\0');
    if (keywordEnd < 0)
        return false;
    const QByteArray text = head.mid(keywordEnd + 1);
    qint64 length = 0;
    const int textAt = rawProfileLength(text, kLargestPacket, length);
    if (textAt < 0 || textAt >= text.size())
        return false;
    if (length > kLargestPacket) {
        refuseLarge(maskAt, mask);
        return true;
    }
    if (size - (keywordEnd + 1) <= textAt + profileTextSize(length))
        return false;
    refuse(kPadded, maskAt, mask);
    return true;
}

void EmbeddedXmpChecker::png()
{
    qint64 at = 8;
    for (;;) {
        const QByteArray header = m_read.bytes(at, 8);
        if (header.isEmpty())
            return;
        const quint32 length = WindowedReader::numberIn(header, 0, 4, false);
        const QByteArray type = header.mid(4);
        if (type == "IEND")
            return;
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            const PngForm form = pngForm(m_read.bytes(at + 8, qMin<qint64>(length, kLongestPngKeyword)));
            if (form != PngForm::None) {
                if (qint64(length) > m_read.size() - at)
                    return;
                const qint64 largest = form == PngForm::Packet ? kLargestPacket : kLargestProfileText;
                const QByteArray mask = type.left(3) + 'x';
                if (qint64(length) > largest + kPngChunkSlack)
                    refuseLarge(at + 4, mask);
                else if (type != "tEXt" || form != PngForm::RawProfile || !refusedByHead(at + 8, length, at + 4, mask))
                    pngText(m_read.bytes(at + 8, length), type, form, at + 4);
            }
        }
        at += 12 + qint64(length);
    }
}

void EmbeddedXmpChecker::psd()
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

void EmbeddedXmpChecker::webp()
{
    qint64 at = 12;
    for (;;) {
        const QByteArray header = m_read.bytes(at, 8);
        if (header.isEmpty())
            return;
        const quint32 size = WindowedReader::numberIn(header, 4, 4, true);
        if (header.startsWith(kWebpXmpChunk))
            countStored(at + 8, size, at + 3, QByteArray("x"));
        // Chunks of an odd size are padded.
        at += 8 + ((qint64(size) + 1) & ~qint64(1));
    }
}

void EmbeddedXmpChecker::boxes(qint64 at, qint64 end, BoxKind kind, int depth)
{
    const QByteArray xmpUuid(kXmpUuid, 16);
    const QByteArray canonUuid(kCanonUuid, 16);
    while (at + 8 <= end) {
        const QByteArray header = m_read.bytes(at, 8);
        if (header.isEmpty())
            return;
        qint64 length = WindowedReader::numberIn(header, 0, 4, false);
        qint64 headerSize = 8;
        if (length == 1) {
            quint32 high = 0;
            quint32 low = 0;
            if (!m_read.bigEndian(at + 8, 4, high) || !m_read.bigEndian(at + 12, 4, low) || high > 0x7FFFFFFF)
                return;
            length = (qint64(high) << 32) | low;
            headerSize = 16;
        } else if (length == 0) {
            length = end - at;
        }
        if (length < headerSize || length > end - at)
            return;
        const QByteArray type = header.mid(4);
        const qint64 body = at + headerSize;
        const qint64 bodySize = length - headerSize;
        const QByteArray uuid = type == "uuid" && bodySize >= 16 ? m_read.bytes(body, 16) : QByteArray();
        if (uuid == xmpUuid) {
            countStored(body + 16, bodySize - 16, body, QByteArray(1, '\0'));
        } else if (kind == BoxKind::Media && type == "xml ") {
            countStored(body, bodySize, at + 7, QByteArray("x"));
        } else if (kind == BoxKind::Media && depth < kDeepestBox) {
            qint64 children = -1;
            if (type == "moov" || type == "iprp" || type == "ipco")
                children = body;
            else if (type == "meta")
                children = body + 4;
            else if (uuid == canonUuid)
                children = body + 16;
            if (children >= 0)
                boxes(children, at + length, kind, depth + 1);
        }
        at += length;
    }
}

void EmbeddedXmpChecker::eps()
{
    // Behind a binary header only the PostScript counts, not the previews
    // beside it.
    qint64 from = 0;
    qint64 until = m_read.size();
    if (m_read.bytes(0, 4) == QByteArray(kEpsBinarySignature, 4)) {
        quint32 offset = 0;
        quint32 length = 0;
        if (!m_read.number(4, 4, true, offset) || !m_read.number(8, 4, true, length))
            return;
        from = offset;
        until = qMin(until, qint64(offset) + qint64(length));
    }
    qint64 headerEnd = m_read.indexOf(kEpsHeaderEnd, from, until);
    if (headerEnd < 0)
        headerEnd = until;
    const qint64 announcement = m_read.indexOf(kEpsXmpAnnouncement, from, headerEnd);
    if (announcement < 0)
        return;
    const qint64 begin = m_read.indexOf(kPacketBegin, from, until);
    if (begin < 0)
        return;
    // The packet ends at the first end mark after its start; without one
    // Exiv2 reads nothing of the file.
    const qint64 endMark = m_read.indexOf(kPacketEnd, begin, until);
    if (endMark < 0)
        return;
    const qint64 close = m_read.indexOf("?>", endMark, qMin(until, endMark + kLongestPacketTrailer));
    if (close < 0)
        return;
    // Hiding the announcement hides every packet: the first is the file's
    // own, the others its placed images'.
    const qint64 maskAt = announcement + qint64(sizeof(kEpsXmpAnnouncement)) - 2;
    countStored(begin, close + 2 - begin, maskAt, QByteArray("x"));
}

void EmbeddedXmpChecker::mrw()
{
    quint32 blocksSize = 0;
    if (!m_read.bigEndian(4, 4, blocksSize))
        return;
    const qint64 end = 8 + qint64(blocksSize);
    qint64 at = 8;
    while (at + 8 <= end) {
        quint32 size = 0;
        const QByteArray name = m_read.bytes(at, 4);
        if (name.isEmpty() || !m_read.bigEndian(at + 4, 4, size))
            return;
        if (name == QByteArray("\0TTW", 4)) {
            tiff(at + 8);
            return;
        }
        at += 8 + qint64(size);
    }
}

void EmbeddedXmpChecker::raf()
{
    // The offsets of the CFA header and of the CFA part, either of which may
    // be a TIFF.
    for (const qint64 pointer : { kRafCfaHeaderPointer, kRafCfaPointer }) {
        quint32 offset = 0;
        if (!m_read.bigEndian(pointer, 4, offset))
            return;
        const QByteArray order = m_read.bytes(offset, 2);
        if (order == "II" || order == "MM")
            tiff(offset);
    }
}
