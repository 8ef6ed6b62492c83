#include "PluginHostRules.h"

#include <algorithm>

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
    // The range's ends in ten-thousandths, then the share in whole steps:
    // both truncated, so the bar never runs ahead of the application.
    const int64_t s = int64_t(start * 10000.0);
    const int64_t e = int64_t(end * 10000.0);
    if (total <= 0 || progress <= 0)
        return int32_t(s);
    const int64_t p = std::min<int64_t>(progress, total);
    return int32_t(s + (e - s) * p / total);
}
