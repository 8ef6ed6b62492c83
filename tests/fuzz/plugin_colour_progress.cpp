// The application's colour conversions and progress reports as a filter
// plug-in receives them (one channel slot): a converted colour keeps every
// component within 0..255, and the host's progress within the plug-in's range.
#include "ColourFallbacks.h"
#include "PluginHostRules.h"
#include "PluginMessages.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char slot[MessageSlotSize] = {};
    std::memcpy(slot, data, size < sizeof slot ? size : sizeof slot);
    const auto* message = reinterpret_cast<const msgBase*>(slot);

    const auto colour = messageAs<msgConvertColor>(message);
    int16_t out[4];
    std::memcpy(out, colour.components, sizeof out);
    if (hostplugin::ColourFallbacks::convert(colour.sourceColorSpace, colour.components, colour.targetColorSpace, out))
    {
        const int channels = colour.targetColorSpace == 4 ? 1 : colour.targetColorSpace == 2 ? 4 : 3;
        for (int i = 0; i < channels; ++i)
            if (out[i] < 0 || out[i] > 255)
                std::abort();
    }

    const auto progress = messageAs<msgProgressAndAbort>(message);
    // The range rides on the slot's last bytes, as tenths of the scale.
    const double start = (slot[MessageSlotSize - 2] % 11) / 10.0;
    const double end = start + (slot[MessageSlotSize - 1] % 11) / 10.0 * (1.0 - start);
    const int32_t shown = PluginHostRules::hostProgress(progress.progress, progress.total, start, end);
    if (shown < int32_t(start * 10000) - 1 || shown > int32_t(end * 10000) + 1)
        std::abort();
    return 0;
}
