#pragma once

#include <QString>

class ImageMediaItem;

namespace Exiv2 {
class ExifData;
class XmpData;
}

// One lens name per image from whatever it carries: a foreign sidecar's
// lens model, Canon's lens model, the lens profile of a DNG conversion,
// Exiv2's lens lookup, the Nikon lens table, the lens specification, in that
// order of trust. Empty when none gives a name, or when the file says its
// lens corrections were already applied.
QString resolvedLensName(const Exiv2::XmpData& xmp, const Exiv2::ExifData& exif, int sidecarVersion,
                         const QString& make);

// Stores resolvedLensName as the item's lens name; an empty name leaves it.
void resolveLensName(const Exiv2::XmpData& xmp, const Exiv2::ExifData& exif, int sidecarVersion,
                     const QString& make, ImageMediaItem& item);

// The Nikon lens from the eight maker-note lens-data values and the lens
// table, else the printed Exif.Nikon3.Lens; empty when neither.
QString nikonLensName(const Exiv2::ExifData& exif);
