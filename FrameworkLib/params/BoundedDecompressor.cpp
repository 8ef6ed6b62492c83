/*
 * Inflates zlib data under a ceiling the caller sets. uncompress expects a length header, inflates
 * in a single call into a buffer of that length and leaves out untouched on failure. The other two
 * take a bare stream and share inflateStream, which works in 64 KB pieces; they differ in whether
 * output cut at the limit is kept.
 */
#include "BoundedDecompressor.h"

#include <zlib.h>

namespace {

bool failWith(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool BoundedDecompressor::uncompress(const QByteArray &compressed, int maxSize, QByteArray *out,
                                     QString *error)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(compressed.constData());
    const int size = compressed.size();
    if (size < 4)
        return failWith(error, QStringLiteral("compressed data shorter than its length header"));
    // Most significant byte first: 00 00 01 2C gives 256 + 44 = 300. Each byte is widened to
    // unsigned before shifting, so a first byte of 0x80 or more does not run into an int's sign
    // bit.
    const quint32 announced = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16)
        | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
    if (size == 4) {
        // qCompress writes an empty input as a zero length alone.
        if (announced != 0)
            return failWith(error, QStringLiteral("compressed data without a stream"));
        out->clear();
        return true;
    }
    // The negative case is tested first, since the cast would turn it into a huge limit. Passing
    // this check also means the length fits the int used for the buffer.
    if (maxSize < 0 || announced > quint32(maxSize))
        return failWith(error,
                        QStringLiteral("compressed data announces %1 bytes, more than the limit of %2")
                            .arg(announced)
                            .arg(maxSize));

    // The output buffer is exactly the announced size, so a stream that expands
    // further than it claims runs out of room instead of growing the buffer.
    QByteArray result(int(announced), Qt::Uninitialized);
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return failWith(error, QStringLiteral("cannot start inflating"));
    stream.next_in = const_cast<Bytef *>(bytes + 4);
    stream.avail_in = uInt(size - 4);
    stream.next_out = reinterpret_cast<Bytef *>(result.data());
    stream.avail_out = uInt(result.size());
    // Z_FINISH asks for everything in one call, so Z_STREAM_END comes back only if the whole
    // stream fitted the buffer.
    const int status = inflate(&stream, Z_FINISH);
    const uLong written = stream.total_out;
    inflateEnd(&stream);

    switch (status) {
    case Z_STREAM_END:
        break;
    case Z_DATA_ERROR:
        return failWith(error, stream.msg && QByteArray(stream.msg).contains("check")
                                   ? QStringLiteral("checksum mismatch")
                                   : QStringLiteral("not a zlib stream"));
    case Z_BUF_ERROR:
        // A full buffer with input left over means the stream is longer than announced; otherwise
        // the input ran out first.
        if (stream.avail_out == 0 && stream.avail_in > 0)
            return failWith(error, QStringLiteral("the stream holds more than the announced %1 bytes")
                                       .arg(announced));
        return failWith(error, QStringLiteral("the stream is truncated"));
    default:
        return failWith(error, QStringLiteral("the stream is truncated"));
    }
    // Catches the stream that ends early, for example 200 bytes where 300 were announced; a longer
    // one has already failed above.
    if (written != uLong(result.size()))
        return failWith(error, QStringLiteral("the stream holds %1 bytes, not the announced %2")
                                   .arg(qulonglong(written))
                                   .arg(announced));
    *out = result;
    return true;
}

BoundedDecompressor::Inflated BoundedDecompressor::inflateUpTo(const char *data, int size, int maxSize,
                                                               QByteArray *out)
{
    const Inflated outcome = inflateStream(data, size, maxSize, out);
    if (outcome != Inflated::Whole)
        out->clear();
    return outcome;
}

BoundedDecompressor::Inflated BoundedDecompressor::inflatePrefix(const char *data, int size, int maxSize,
                                                                 QByteArray *out)
{
    const Inflated outcome = inflateStream(data, size, maxSize, out);
    // TooLarge keeps its bytes here, so the caller must look at the result to tell a cut output
    // from a whole one.
    if (outcome == Inflated::Damaged)
        out->clear();
    return outcome;
}

// After Damaged, out may still hold what was inflated before the failure; both callers clear it.
BoundedDecompressor::Inflated BoundedDecompressor::inflateStream(const char *data, int size, int maxSize,
                                                                 QByteArray *out)
{
    out->clear();
    z_stream stream = {};
    if (size < 0 || inflateInit(&stream) != Z_OK)
        return Inflated::Damaged;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    stream.avail_in = uInt(size);
    char buffer[64 * 1024];
    Inflated outcome = Inflated::Damaged;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof(buffer);
        const int result = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR also ends here. It arises when the previous round used up the input while
        // exactly filling the buffer and the stream had nothing more to give.
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const int written = int(sizeof(buffer) - stream.avail_out);
        // Summed in 64 bits so that a limit near the int maximum cannot overflow. With a limit of
        // 100000, the first 65536 bytes are kept, and a second full piece adds only 34464 before
        // TooLarge. Output of exactly the limit still passes.
        if (qint64(out->size()) + written > qint64(maxSize)) {
            out->append(buffer, maxSize - out->size());
            outcome = Inflated::TooLarge;
            break;
        }
        out->append(buffer, written);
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
