// XMP packets of sidecars read for the program's own values: every field of
// every virtual copy, as the catalog readers take them, once the counts of
// names, entries and elements have let them through.
#include "FuzzSupport.h"
#include "OwnPropertyKeys.h"
#include "VirtualCopyFields.h"
#include "XMPLibInitContainer.h"
#include "XmpPropertyCount.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    static XMPLibInitContainer xmp;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As a sidecar is read: counted first, parsed only within the bound.
    if (!XmpPropertyCount::withinBound(reinterpret_cast<const char*>(data), size))
        return 0;
    Exiv2::XmpData xmp;
    try {
        if (Exiv2::XmpParser::decode(xmp, std::string(reinterpret_cast<const char*>(data), size)) != 0)
            return 0;
        for (int n = 1; n <= 64; ++n) {
            if (xmp.findKey(Exiv2::XmpKey(VirtualCopyEntryKey(n).toStdString())) == xmp.end())
                break;
            QString text;
            int number = 0;
            QDateTime time;
            QByteArray bytes;
            VirtualPaths paths;
            for (auto it = VirtualCopyFieldNames().constBegin(); it != VirtualCopyFieldNames().constEnd(); ++it) {
                GetVirtualCopyString(xmp, n, it.key(), text);
                GetVirtualCopyInt(xmp, n, it.key(), number);
            }
            GetVirtualCopyEditedCaptureTime(xmp, n, time);
            GetVirtualCopyRenderParamsHistory(xmp, n, bytes);
            GetVirtualCopyVirtualPaths(xmp, n, paths);
        }
    } catch (const Exiv2::AnyError&) {
        // Malformed packets end in an Exiv2 error, never a crash.
    }
    return 0;
}
