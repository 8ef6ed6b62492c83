// Tone-curve files (".f1c") as users load them: the bytes are read as the
// XML document; an accepted document must give a normalised record whose
// texts read back into the same record.
#include "FuzzSupport.h"
#include "ToneCurveFile.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ToneCurveRecord record;
    if (!ToneCurveFile::fromXml(FuzzSupport::bytesOf(data, size), record))
        return 0;
    for (int c = 0; c < 4; ++c) {
        if (record.count[c] < 2 || record.count[c] > ToneCurveRecord::kMaxPoints)
            std::abort();
        for (int i = 0; i < record.count[c]; ++i) {
            const ToneCurvePoint p = record.points[c][i];
            if (!(p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f))
                std::abort();
        }
    }
    ToneCurveRecord again;
    if (!ToneCurveFile::fromXml(ToneCurveFile::toXml(record), again))
        std::abort();
    for (int c = 0; c < 4; ++c)
        if (again.channelText(c) != record.channelText(c))
            std::abort();
    return 0;
}
