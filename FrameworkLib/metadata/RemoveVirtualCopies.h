#pragma once

namespace Exiv2 {
class XmpData;
}

// Removes the virtual-copy array ("Xmp.brackenfoldlumivane.virtualcopies"
// with all its entries and their fields) from an XMP container.
void RemoveVirtualCopies(Exiv2::XmpData& xmp);
