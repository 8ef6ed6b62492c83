#pragma once

#include "VirtualPaths.h"

#include <functional>

namespace Exiv2 {
class IptcData;
class XmpData;
}

// Keyword and collection paths from an image's metadata: the program's own
// encoded paths, hierarchical keywords ("A|B|C"), flat XMP subjects and IPTC
// keywords (split at "|" and ","). A flat keyword equal to a level of one of
// the image's hierarchical keywords is not taken on its own; other flat
// keywords name the catalog's keyword of that name (any level, letter case
// ignored) or a new top-level one.
enum class KeywordRegistration {
    // Every path found is added to the catalog's keyword and collection trees.
    Register,
    // Nothing is added: export and other readers that only look.
    LookOnly,
};

// stopped, when given, is asked every few paths: once it answers true the
// read adds nothing more and answers what it had (a read that was given up).
VirtualPaths readVirtualPaths(const Exiv2::XmpData& xmp, const Exiv2::IptcData& iptc,
                              KeywordRegistration registration = KeywordRegistration::Register,
                              const std::function<bool()>& stopped = {});
