#include "PluginHostRules.h"

#include <cmath>

int32_t PluginHostRules::hostResultForFinishedRendering(int32_t result)
{
    switch (result)
    {
    case 0:
    case 1:
    case -1:
    case -108:
        return result;
    case -12100: // out of memory in the render
        return -108;
    case -128: // the user cancelled
        return 1;
    default:
        return -1;
    }
}

int32_t PluginHostRules::hostProgress(int32_t progress, int32_t total, double start, double end)
{
    double fraction = 0.0;
    if (total > 0 && progress > 0)
        fraction = progress >= total ? 1.0 : double(progress) / double(total);
    return static_cast<int32_t>(std::lround((start + fraction * (end - start)) * 10000.0));
}
