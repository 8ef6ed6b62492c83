/*
 * Walks a JPEG's marker segments from the start bytes to the first scan header and answers true
 * when each segment on the way passes its check. The helpers get a segment's payload without its
 * length field and demand that its bytes add up exactly. The frame header fills a Frame that the
 * scan check then reads, so a scan arriving before a frame fails. False means no more than "not
 * vouched for", which is why doubtful input can simply end the walk.
 */
#include "PlainJpegHeader.h"

namespace {

// libjpeg's bounds: its largest side, table counts and sampling factor.
constexpr int kLargestSide = 65500;
constexpr int kTables = 4;
constexpr int kMostSampling = 4;
constexpr int kMostScanComponents = 4;

int bigEndian16(const unsigned char* p)
{
    return (p[0] << 8) | p[1];
}

bool quantisationTablesFit(const unsigned char* p, int length)
{
    // One segment may hold several tables, each a byte of precision and index followed by 64
    // values of one or two bytes, so 65 or 129 bytes. Leftover bytes too few for a table fail the
    // length test.
    while (length > 0) {
        const int precision = p[0] >> 4;
        const int table = p[0] & 0x0F;
        const int bytes = 1 + 64 * (precision + 1);
        if (precision > 1 || table >= kTables || bytes > length)
            return false;
        p += bytes;
        length -= bytes;
    }
    return length == 0;
}

bool huffmanTablesFit(const unsigned char* p, int length)
{
    // A table needs 17 bytes before its symbols, so 1 to 16 leftover bytes end the loop and fail
    // the final comparison.
    while (length > 16) {
        const int index = p[0];
        // Bit 4 tells AC tables from DC tables and is masked out: 0x13 is index 3 and passes, 0x20
        // stays 32 and fails.
        if ((index & ~0x10) >= kTables)
            return false;
        int count = 0;
        for (int i = 1; i <= 16; ++i)
            count += p[i];
        length -= 17;
        if (count > 256 || count > length)
            return false;
        p += 17 + count;
        length -= count;
    }
    return length == 0;
}

struct Frame
{
    bool seen = false;
    int width = 0;
    int height = 0;
    int components = 0;
    int ids[3] = {};
};

bool readFrame(const unsigned char* p, int length, Frame& frame)
{
    if (frame.seen || length < 6)
        return false;
    frame.seen = true;
    const int precision = p[0];
    frame.height = bigEndian16(p + 1);
    frame.width = bigEndian16(p + 3);
    frame.components = p[5];
    if (precision != 8 || frame.height < 1 || frame.width < 1 || frame.height > kLargestSide
        || frame.width > kLargestSide || (frame.components != 1 && frame.components != 3)
        || length != 6 + 3 * frame.components)
        return false;
    for (int c = 0; c < frame.components; ++c) {
        const unsigned char* component = p + 6 + 3 * c;
        const int h = component[1] >> 4;
        const int v = component[1] & 0x0F;
        if (h < 1 || h > kMostSampling || v < 1 || v > kMostSampling || component[2] >= kTables)
            return false;
        frame.ids[c] = component[0];
        // The scan finds components by id, so two with the same id would be ambiguous.
        for (int before = 0; before < c; ++before) {
            if (frame.ids[before] == frame.ids[c])
                return false;
        }
    }
    return true;
}

bool scanFits(const unsigned char* p, int length, const Frame& frame)
{
    if (!frame.seen || length < 1)
        return false;
    const int count = p[0];
    // The count byte, two bytes for each component and three closing bytes: three components need
    // a length of 10.
    if (count < 1 || count > kMostScanComponents || count > frame.components || length != 4 + 2 * count)
        return false;
    // The scan names its components in the frame's order (T.81, B.2.3),
    // each once.
    int previous = -1;
    for (int i = 0; i < count; ++i) {
        const int id = p[1 + 2 * i];
        int c = previous + 1;
        while (c < frame.components && frame.ids[c] != id)
            ++c;
        if (c == frame.components)
            return false;
        previous = c;
    }
    return true;
}

} // namespace

bool PlainJpegHeader::passes(const unsigned char* data, qint64 size, qint64 mostPixels)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    Frame frame;
    qint64 at = 2;
    // Only the markers of a plain header; fill bytes, stray data and every
    // other marker are left to libjpeg.
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            return false;
        const int marker = data[at + 1];
        const int length = bigEndian16(data + at + 2);
        // The length counts its own two bytes. This check keeps the whole payload inside the data,
        // and the helpers rely on it.
        if (length < 2 || at + 2 + length > size)
            return false;
        const unsigned char* payload = data + at + 4;
        const int payloadLength = length - 2;
        if (marker == 0xDA) {
            if (!scanFits(payload, payloadLength, frame))
                return false;
            // Multiplied in 64 bits, since 65500 x 65500 is 4,290,250,000 and overflows an int.
            return mostPixels < 0 || qint64(frame.width) * qint64(frame.height) <= mostPixels;
        }
        bool fits = false;
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)
            fits = true;
        else if (marker == 0xDB)
            fits = quantisationTablesFit(payload, payloadLength);
        else if (marker == 0xC4)
            fits = huffmanTablesFit(payload, payloadLength);
        else if (marker == 0xDD)
            fits = length == 4;
        else if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            fits = readFrame(payload, payloadLength, frame);
        if (!fits)
            return false;
        at += 2 + length;
    }
    return false;
}
