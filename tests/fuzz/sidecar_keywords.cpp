// XMP packets of sidecars read for their keywords (flat subjects, the
// hierarchical subjects and the program's own paths), registered in the
// keyword tree as a scan registers them: thousands of keywords, deep and odd
// levels, names that differ in case only. Whatever the packet, each keyword
// read is one of the tree's, and a second read finds the same keywords.
#include "FuzzSupport.h"
#include "VirtualPathsFromMetadata.h"
#include "VirtualPathsPoolPrivate.h"
#include "XMPLibInitContainer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    static XMPLibInitContainer xmp;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Exiv2::XmpData xmp;
    try {
        if (Exiv2::XmpParser::decode(xmp, std::string(reinterpret_cast<const char*>(data), size)) != 0)
            return 0;
    } catch (const Exiv2::AnyError&) {
        return 0;
    }
    const Exiv2::IptcData iptc;
    VirtualPathsPoolPrivate::reset();
    readVirtualPaths(xmp, iptc, KeywordRegistration::LookOnly);
    const KeywordPaths registered = readVirtualPaths(xmp, iptc).keywords();
    // A second read of the same packet finds what the first one made.
    const KeywordPaths again = readVirtualPaths(xmp, iptc).keywords();
    if (again != registered)
        std::abort();
    for (const VirtualPath& keyword : registered) {
        if (!VirtualPathsPoolPrivate::contains(keyword, VirtualPathsPoolPrivate::allPathsPresetId()))
            std::abort();
    }
    return 0;
}
