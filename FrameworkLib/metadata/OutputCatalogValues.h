#pragma once

class MediaItem;

namespace Exiv2 {
class Image;
}

// What the user sets in the program, written over the metadata an output
// takes from its file and sidecar, into every place of it that holds such a
// value: XMP, Exif and IPTC alike. The rating (also the Windows rating),
// colour label, pick flag, copy name, title, description, keywords and
// collections, copyright and contact, the capture time the user sees (the
// program's own capture times, and one the user changed everywhere,
// UserCaptureTime), and the edit with its history, from the catalog item,
// master or virtual copy. A value the program does not have (an empty text,
// no label, no stars, no keywords) is removed from the places the catalog
// reads it from, where the file's own would have shown; places the catalog
// never reads (the Exif artist, Windows' XP tags, other programs' keyword
// lists) keep the file's then, and keep it otherwise only when it is the
// program's. Orientation, size and resolution are the writer's own stamps. A
// handle without its image data changes nothing. Exiv2 errors reach the
// caller.
class OutputCatalogValues
{
public:
    static void write(Exiv2::Image& image, const MediaItem& item);
};
