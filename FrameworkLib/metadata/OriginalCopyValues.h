#pragma once

#include <QString>

class MediaItem;

// What the user set in the program, written into the metadata that an exact
// copy of an original carries itself, so that a reader of the copy's own XMP
// and Exif finds the user's rating, label, texts, keywords, capture time and
// orientation rather than the file's older ones. The values are those every
// output takes (OutputCatalogValues), with the keywords also in dc:subject,
// the edit marked as not applied to the pixels (they are the original's) and
// the orientation the user sees. Nothing else of the file changes: the
// export's metadata options, sizes and stamps are not the copy's.
//
// Only kinds of file that Exiv2 rewrites without touching their image data
// are written: DNG, the TIFF-based raws it documents as writable (CR2, NEF,
// NRW, PEF, ORF, SRW) and PSD. Every other kind (HEIF, CR3, the raws Exiv2
// only reads) is kept as it is, and its sidecar alone carries the values.
// After the write the copy's image data (a TIFF's strips and tiles, a PSD's
// header, layers and composite) must be what they were, byte for byte, and
// its colour profile too; otherwise the write counts as failed.
class OriginalCopyValues
{
public:
    enum Outcome
    {
        // The copy now holds the user's values.
        Written,
        // A kind of file that is not written: the copy is as it was.
        KeptAsItIs,
        // The copy could not be brought to the user's values; what it holds
        // now is no longer known to be the original's (why says what failed).
        Failed,
    };
    struct Result
    {
        Outcome outcome = KeptAsItIs;
        QString why;
    };

    // Writes the item's values into the copy at `copy`, a path that opens it
    // (a temporary's descriptor path will do); `kind` is a name whose suffix
    // says what kind of file it is. Exiv2 errors and its memory faults are
    // caught. Safe on any thread.
    static Result write(const QString& copy, const QString& kind, const MediaItem& item);

    // Whether a file of this name's kind is written.
    static bool isWrittenKind(const QString& name);
};
