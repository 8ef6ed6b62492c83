#pragma once

#include "EmbeddedXmp.h"
#include "WindowedReader.h"

#include <QByteArray>

class QIODevice;

// Walks a file's containers for XMP packets as EmbeddedXmp describes.
class EmbeddedXmpChecker
{
public:
    explicit EmbeddedXmpChecker(QIODevice& device);
    EmbeddedXmpChecker(const unsigned char* data, qint64 size);

    EmbeddedXmp::Check run();

private:
    enum class PngForm
    {
        None,
        Packet,
        RawProfile,
    };

    // Exiv2 takes a keyword that begins with either name.
    static PngForm pngForm(const QByteArray& keyword);

    // Counts one packet; a refused one is hidden by writing mask at maskAt.
    void count(const QByteArray& packet, qint64 maskAt, const QByteArray& mask);

    void refuse(const QString& excess, qint64 maskAt, const QByteArray& mask);

    void refuseLarge(qint64 maskAt, const QByteArray& mask);

    // Reads a stored packet, or refuses one too large to be any real file's.
    void countStored(qint64 offset, qint64 size, qint64 maskAt, const QByteArray& mask);

    // The XMP segments from at up to the scan's start: Exiv2 takes the
    // first, which is the next one once a refused one is hidden. Exiv2's own
    // metadata files are built alike after a signature of their own.
    void jpeg(qint64 at);

    static qint64 typeSize(quint32 type);

    // The TIFF at base, its offsets counted from there. The raws built like
    // a TIFF give their own number after the byte order.
    void tiff(qint64 base);

    // A Minolta raw's TIFF is its TTW block.
    void mrw();

    // A Fujifilm raw holds TIFFs after its own header.
    void raf();

    // A text chunk's text after its keyword (the keyword's end found by
    // png): a zTXt's follows a method byte, an iTXt's a flag, a method, a
    // language and a translated keyword. The keyword says what the text is.
    void pngText(const QByteArray& chunk, const QByteArray& type, PngForm form, qint64 maskAt);

    // A compressed raw profile's text, inflated only as far as the length at
    // its start says its packet takes (or any packet's, when its name line
    // hides the length); false when it is refused or gives Exiv2 no packet.
    bool inflateProfile(const QByteArray& stream, qint64 maskAt, const QByteArray& mask, QByteArray& text);

    // A plain raw profile's head, read alone: true when it refuses the chunk
    // unread, its length over the bound or its text longer than that takes.
    bool refusedByHead(qint64 dataAt, qint64 size, qint64 maskAt, const QByteArray& mask);

    // Exiv2 reads every text chunk, before and after the pixels.
    void png();

    void psd();

    // Exiv2 reads every XMP chunk, the last one last.
    void webp();

    enum class BoxKind
    {
        // Exiv2 reads the XMP boxes at the top level.
        Jp2,
        // HEIF, AVIF, CR3, JPEG XL and the like: Exiv2 reads 'xml ' boxes too,
        // and looks inside the containers it knows.
        Media,
    };

    // The boxes in [at, end), of any length form: a packet's is a uuid box
    // of its own uuid. Exiv2 reads every one, the last one last.
    void boxes(qint64 at, qint64 end, BoxKind kind, int depth);

    // The first packet of a file whose header comments announce one.
    void eps();

    WindowedReader m_read;
    EmbeddedXmp::Check m_check;
};
