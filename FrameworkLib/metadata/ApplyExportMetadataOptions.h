#pragma once

#include "ExportMetadataOptions.h"

namespace Exiv2 {
class Image;
}

// Trims the metadata of an exported file in place: location, virtual copies,
// keywords (all or those of the chosen keyword sets; collections only when
// carried) written again in their three forms, the reduced modes
// (copyright, copyright and contact, none), the XMP orientation set upright
// and sub-second times cut to two digits. Adds nothing to the catalog and
// writes nothing to disk; may throw Exiv2 errors.
void ApplyExportMetadataOptions(Exiv2::Image& image, const ExportMetadataOptions& options);
