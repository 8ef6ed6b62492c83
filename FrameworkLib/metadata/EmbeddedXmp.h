#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class QIODevice;

// The XMP packets a media file carries where Exiv2 looks for them: a JPEG's
// APP1 segments, the tags 700 of the first directory of a TIFF and of the raws
// built like one, a PNG's "XML:com.adobe.xmp" and "Raw profile type xmp"
// text chunks, a Photoshop file's resource 0x0424, a WebP's XMP chunks, a
// JPEG 2000 file's XMP uuid boxes, the XMP and uuid boxes of ISO media files
// (HEIF, AVIF, CR3, JPEG XL) and the packet an EPS announces in the header
// comments of its PostScript. Exiv2 parses a packet as soon as it meets it,
// so each is counted like a sidecar first; one over a bound is hidden from
// Exiv2, which then reads the file's Exif and IPTC alone.
class EmbeddedXmp
{
public:
    // Bytes written over the file's own at an offset, so that Exiv2 no
    // longer knows the container for an XMP packet.
    struct Mask
    {
        qint64 offset = 0;
        QByteArray bytes;
    };

    struct Check
    {
        // Empty when every packet keeps within the bounds; else what the
        // first refused one holds too many of ("names more than ...").
        QString excess;
        // One for each refused packet.
        QVector<Mask> masks;
        // A packet let through binds a namespace to another prefix than the
        // program's (XmpNamespaces), or declares one the program never met.
        bool otherPrefixes = false;

        bool refused() const { return !masks.isEmpty(); }
    };

    // Files of other kinds, and packets that cannot be read whole (cut
    // short, compressed wrongly), are let through: Exiv2 says what it makes
    // of them.
    static Check check(QIODevice& file);
    static Check check(const QString& path);
    static Check check(const unsigned char* data, qint64 size);

    static void apply(const QVector<Mask>& masks, QByteArray& bytes);
};
