// Capture data of a media item: the exposure-time text as a file records it,
// then the APEX values from whatever time it gave.
#include "CaptureInfo.h"
#include "FuzzSupport.h"

#include <QString>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    QString const text = QString::fromUtf8(reinterpret_cast<char const*>(data), int(size));
    std::optional<float> const time = CaptureInfo::parseExposureTime(text);
    // A time is a finite positive number of seconds.
    if (time && !(std::isfinite(*time) && *time > 0.0f))
        std::abort();
    CaptureInfo info;
    info.fNumber = 4.0f;
    info.iso = 100.0f;
    info.exposureTime = time.value_or(-1.0f);
    if (info.computeApex() && !std::isfinite(info.Bv) && std::isfinite(info.Tv))
        std::abort();
    return 0;
}
