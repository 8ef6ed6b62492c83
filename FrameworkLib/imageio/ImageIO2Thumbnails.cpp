// ImageIO2: thumbnail image resources ("8BIM" blocks, resource 0x040C).
#include "ImageIO2.h"

#include <algorithm>

#include "JpegImageIO2.h"

namespace {

// Packs a JPEG thumbnail into a resource block, and finds and decodes one in a run of such blocks.
// Encoding checks the sizes first and then appends a single block to the caller's array. Decoding
// walks from the start of the data, steps over blocks that do not qualify, and hands the JPEG
// bytes of the first that does to JpegImageIO2. The helpers read and write numbers byte by byte,
// so the result does not depend on the machine's byte order.
constexpr quint16 kThumbnailResource = 0x040C;
constexpr int kThumbnailHeaderSize = 28;

void appendBE32(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void appendBE16(QByteArray& out, quint16 v)
{
    out.append(char(v >> 8)).append(char(v));
}

// Big-endian reads within the array; false when fewer bytes remain.
bool readBE16(const QByteArray& data, qint64 pos, quint32& v)
{
    // On failure v keeps its old value, so callers must test the result or set v beforehand.
    if (pos < 0 || pos + 2 > data.size())
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + pos;
    v = (quint32(p[0]) << 8) | p[1];
    return true;
}

bool readBE32(const QByteArray& data, qint64 pos, quint32& v)
{
    if (pos < 0 || pos + 4 > data.size())
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + pos;
    // Each byte is widened to unsigned before its shift, since a top byte of 128 or more would run
    // into the sign bit of an int.
    v = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    return true;
}

}  // namespace

bool ImageIO2::encode8BIM(const QByteArray& jpeg, int width, int height, QByteArray& output)
{
    if (width <= 0 || height <= 0 || jpeg.isEmpty())
        return false;
    // Data is padded to an even length, and the pad byte is counted in the sizes written below:
    // 101 bytes of JPEG are recorded as 102.
    const quint64 compressed = quint64(jpeg.size()) + (jpeg.size() & 1);
    // Rows of 24-bit pixels are rounded up to a multiple of four bytes: width 101 needs 303 and
    // gets 304.
    const quint64 rowBytes = (quint64(width) * 3 + 3) & ~quint64(3);
    const quint64 total = rowBytes * quint64(height);
    // These sums go into 32-bit fields. Testing them before anything is appended leaves output
    // unchanged on failure.
    if (compressed + kThumbnailHeaderSize > 0xFFFFFFFFull || total > 0xFFFFFFFFull)
        return false;

    QByteArray block;
    // The 40 is 12 bytes of signature, id, name length and size, plus the 28-byte header.
    block.reserve(int(40 + compressed));
    block.append("8BIM", 4);
    appendBE16(block, kThumbnailResource);
    appendBE16(block, 0);  // empty name
    appendBE32(block, quint32(kThumbnailHeaderSize + compressed));
    appendBE32(block, 1);  // JPEG RGB
    appendBE32(block, quint32(width));
    appendBE32(block, quint32(height));
    appendBE32(block, quint32(rowBytes));
    appendBE32(block, quint32(total));
    appendBE32(block, quint32(compressed));
    appendBE16(block, 24);  // bits per pixel
    appendBE16(block, 1);   // planes
    block.append(jpeg);
    if (jpeg.size() & 1)
        block.append('\0');
    output.append(block);
    return true;
}

bool ImageIO2::decode8BIM(const QByteArray& data, BFImageBufferPtr& output, const ReadImageOptions& options,
                          bool requireRequestedSize)
{
    qint64 pos = 0;
    for (;;) {
        // The normal end of the walk too: once the last block is passed, no signature is left and
        // no thumbnail was found.
        if (pos + 4 > data.size() || data.mid(int(pos), 4) != "8BIM")
            return false;
        pos += 4;
        quint32 id = 0;
        if (!readBE16(data, pos, id))
            return false;
        pos += 2;

        bool qualifies = false;
        if (id == kThumbnailResource) {
            // Looks ahead with its own position, because pos must still stand at the name length
            // for the parsing below.
            qint64 look = pos;
            quint32 nameLength = 0;
            int width = 0, height = 0;
            if (readBE16(data, look, nameLength)) {
                look += 2 + nameLength + 4;
                quint32 w = 0, h = 0;
                // Width and height follow the header's 4-byte format field. If the header is cut
                // short, both stay 0.
                if (look + kThumbnailHeaderSize <= data.size() && readBE32(data, look + 4, w) &&
                    readBE32(data, look + 8, h)) {
                    width = int(w);
                    height = int(h);
                }
            }
            // Without requireRequestedSize the first thumbnail will do. With it, both sides must
            // be large enough: for a request of 160 x 120, a thumbnail of 256 x 100 is passed
            // over.
            qualifies = !requireRequestedSize ||
                        (options.hasRequestedSize() && height >= options.requestedHeight &&
                         width >= options.requestedWidth);
        }

        quint32 nameLength = 0;
        if (!readBE16(data, pos, nameLength))
            return false;
        pos += 2 + nameLength;
        quint32 size = 0;
        if (!readBE32(data, pos, size))
            return false;
        pos += 4;

        if (qualifies) {
            if (size < quint32(kThumbnailHeaderSize) || pos + kThumbnailHeaderSize > data.size())
                return false;
            const qint64 start = pos + kThumbnailHeaderSize;
            // A block cut off by the end of the data still yields the bytes that are there. For a
            // block made by encode8BIM, the length includes the pad byte.
            const qint64 length = std::min<qint64>(qint64(size) - kThumbnailHeaderSize, data.size() - start);
            if (length <= 0)
                return false;
            const QByteArray jpeg = data.mid(int(start), int(length));
            const ReadImageResult result = JpegImageIO2::decodeJpegBytes(jpeg, output, options, requireRequestedSize);
            if (!result.Succeeded() || !output) {
                // A failed decode leaves no partial buffer behind and ends the search, so later
                // blocks are not tried.
                output.reset();
                return false;
            }
            return true;
        }

        // An odd size is followed by a pad byte outside the count, so size 5 skips 6 bytes and the
        // next signature is met at its start.
        const qint64 skip = qint64(size) + (size & 1);
        if (pos + skip > data.size())
            return false;
        pos += skip;
    }
}
