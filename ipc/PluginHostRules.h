#pragma once

#include <cstdint>

// How the plug-in side turns what the application sends into what it reports
// to the host. Kept here so both peers and the tests share one definition.
class PluginHostRules
{
public:
    // Result of msgFinishedRenderingImage as reported to the host: 0, 1, -1
    // and -108 as they are; -12100 as -108; -128 as 1; anything else as -1.
    static int32_t hostResultForFinishedRendering(int32_t result);

    // Host progress on a scale of 10000 for an application progress of
    // progress / total in the plug-in's range [start, end], truncated. A
    // total <= 0 or a negative progress reports start; the result stays
    // within the range.
    static int32_t hostProgress(int32_t progress, int32_t total, double start, double end);
};
