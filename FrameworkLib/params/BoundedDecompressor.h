#pragma once

#include <QByteArray>
#include <QString>

// Expands the output of qCompress (a 4-byte big-endian length, then a zlib
// stream) without trusting it: the announced length is checked against a
// limit before anything is allocated, and the output is checked against the
// announced length while inflating, so a stream that expands further than it
// claims stops at once. qUncompress, by contrast, keeps doubling its buffer
// up to 2 GB when the length header lies.
//
// The stream must be complete: a truncated stream, a bad checksum or bytes
// that are not a zlib stream give false with the reason in *error.
class BoundedDecompressor
{
public:
    static bool uncompress(const QByteArray &compressed, int maxSize, QByteArray *out,
                           QString *error = nullptr);

    enum class Inflated
    {
        Whole,
        TooLarge,
        Damaged,
    };

    // A bare zlib stream, whose length nothing announces: inflating stops as
    // soon as the output would pass maxSize. out is left empty unless the
    // stream is whole; Damaged covers a cut-off stream too.
    static Inflated inflateUpTo(const char *data, int size, int maxSize, QByteArray *out);
    // As inflateUpTo, but a stream that goes on past maxSize leaves its first
    // maxSize bytes in out.
    static Inflated inflatePrefix(const char *data, int size, int maxSize, QByteArray *out);

private:
    static Inflated inflateStream(const char *data, int size, int maxSize, QByteArray *out);
};
