#pragma once

class MediaItem;

namespace Exiv2 {
class Image;
}

// What the user sets in the program, written over the metadata an output
// takes from its file and sidecar, into every place of it that holds such a
// value: XMP, Exif and IPTC alike. The rating (also the Windows rating),
// colour label, pick flag, copy name, title, description, keywords and
// collections, copyright and contact, the capture time the user sees
// (the program's own capture times, and one the user changed everywhere,
// UserCaptureTime), and the edit with its history, from the catalog item,
// master or virtual copy. An empty text or no label removes the value
// wherever the file held one. The places a value is only mirrored in
// (Windows' XP tags, other programs' keyword lists) keep it only when it is
// the program's. Orientation, size and resolution are the writer's own
// stamps. A handle without its image data changes nothing. Exiv2 errors
// reach the caller.
class OutputCatalogValues
{
public:
    static void write(Exiv2::Image& image, const MediaItem& item);
};
