#pragma once

#include <cstdint>
#include <vector>

// The exposure, tone and gamma tables that RenderRawColor reads, kept with the
// settings they were made for. A stage prepares them in its set-up, before its
// tiles run, and hands the vectors to every tile; the tiles then only read them.
class RawColorTables
{
public:
    // Builds the tables for the exposure and output colour space, unless they
    // already are for exactly these settings.
    void prepare(float exposure, int32_t outputColorSpace);
    bool isPreparedFor(float exposure, int32_t outputColorSpace) const;

    std::vector<int32_t> gamma;
    std::vector<int32_t> tone;
    std::vector<int32_t> exposure;

private:
    bool prepared = false;
    float preparedExposure = 0.0f;
    int32_t preparedColorSpace = 0;
};
