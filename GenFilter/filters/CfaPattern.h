#pragma once

#include <cstdint>
#include <vector>

// Colour-filter-array pattern: n rows of colour indices (0 red, 1 green, 2 blue,
// 3 second green), anchored at image (0, 0): pixel (x, y) has the colour of row
// y mod n, entry x mod n.
using CfaPattern = std::vector<std::vector<int32_t>>;

// True when the pattern has at least one row and every row holds at least as
// many entries as there are rows, so that entry [y mod n][x mod n] exists.
inline bool IsSquareCfaPattern(CfaPattern const& pattern)
{
    if (pattern.empty())
        return false;
    for (auto const& row : pattern)
        if (row.size() < pattern.size())
            return false;
    return true;
}
