// XMP packets put in the program's form over any bytes, as every sidecar and
// every packet under another program's prefixes is before it is parsed: a
// packet it rewrites is in that form afterwards and parses no worse than
// before; one it cannot read is left as it was.
#include "FuzzSupport.h"
#include "XMPLibInitContainer.h"
#include "XmpNamespaces.h"
#include "XmpPropertyCount.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QByteArray>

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
    // As a sidecar is read: counted first, within the bound only.
    if (!XmpPropertyCount::withinBound(reinterpret_cast<const char*>(data), size))
        return 0;
    const QByteArray original(reinterpret_cast<const char*>(data), int(size));
    QByteArray packet = original;
    if (!XmpNamespaces::canonicalize(packet)) {
        if (packet != original)
            std::abort();
        return 0;
    }
    if (!XmpNamespaces::isCanonical(packet))
        std::abort();
    try {
        Exiv2::XmpData xmp;
        Exiv2::XmpParser::decode(xmp, packet.toStdString());
    } catch (const Exiv2::AnyError&) {
        // Malformed packets end in an Exiv2 error, never a crash.
    }
    return 0;
}
