// Tone-curve channel texts as edits and presets carry them ("RGBCurve: 3 0
// 0 0 0 0 0 0.5 0.6 1 1"): the bytes are read as each of the four channels'
// texts, and the curve is evaluated across 0..1 and beyond, which must give
// values within 0..1.
#include "FuzzSupport.h"
#include "ToneCurveData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    ToneCurveData curve;
    for (int channel = 0; channel < 4; ++channel)
        curve.setChannelText(channel, text);
    for (int channel = 0; channel < 4; ++channel) {
        for (float x : {-1.0f, 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.99f, 1.0f, 2.0f}) {
            const float y = curve.evaluate(channel, x);
            if (!(y >= 0.0f && y <= 1.0f))
                std::abort();
        }
    }
    return 0;
}
