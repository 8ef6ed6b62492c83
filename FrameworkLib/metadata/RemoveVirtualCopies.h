#pragma once

namespace Exiv2 {
class Image;
class XmpData;
}

// Removes the virtual-copy array ("Xmp.brackenfoldlumivane.virtualcopies"
// with all its entries and their fields) from an XMP container. Entries
// after a gap in the numbering go as well, so that their fields never
// attach to a copy written later under the same number.
void RemoveVirtualCopies(Exiv2::XmpData& xmp);

// The image's XMP container; with withoutVirtualCopies, the virtual-copy
// array is removed from it first (for copying a file's metadata without the
// catalog's copies of it).
Exiv2::XmpData& XmpDataOf(Exiv2::Image& image, bool withoutVirtualCopies);
