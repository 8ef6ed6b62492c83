#pragma once

#include <cstdint>
#include <vector>

#include "DngRect.h"

class DngTiffDirectory;

// How the stored samples of a raw image map to linear values: the active
// area, black levels repeating in a small pattern (at most 8 x 8, per
// sample plane) with optional per-column and per-row deltas, white levels
// per plane and an optional linearisation table applied first.
class DngLinearizationInfo
{
public:
    static constexpr uint32_t kMaxBlackPattern = 8;
    static constexpr uint32_t kMaxPlanes = 4;

    DngLinearizationInfo();

    // The part of the stored image that holds image data (raw coordinates).
    DngRect activeArea;

    // Size of the black-level repeat pattern, 1 to kMaxBlackPattern each.
    uint32_t blackLevelRepeatRows = 1;
    uint32_t blackLevelRepeatCols = 1;
    // blackLevel[row][col][plane] of the repeat pattern.
    double blackLevel[kMaxBlackPattern][kMaxBlackPattern][kMaxPlanes];

    // BlackLevelDeltaH: one entry per column of the active area, or empty.
    std::vector<double> blackDeltaH;
    // BlackLevelDeltaV: one entry per row of the active area, or empty.
    std::vector<double> blackDeltaV;

    // White level per plane.
    double whiteLevel[kMaxPlanes];

    // Stored value -> linear value, applied before black and white levels;
    // empty when the file has none. Values past the end take the last entry.
    std::vector<uint16_t> linearizationTable;

    // The black level of the pattern cell (row, col) of a plane, indices
    // taken modulo the repeat size.
    double blackLevelAt(uint32_t row, uint32_t col, uint32_t plane) const;

    // The largest black any sample of the plane can get: the pattern's
    // largest level plus the largest column and row deltas.
    double MaxBlackLevel(uint32_t plane) const;

    // Throws DngException (bad format) when the record cannot describe the
    // data: repeat sizes out of range, an empty active area, delta tables
    // whose lengths differ from the active area, or a plane out of range.
    void validate(uint32_t plane) const;

    // Reads the linearisation tags of a raw image directory (ActiveArea,
    // BlackLevelRepeatDim, BlackLevel, BlackLevelDeltaH/V, WhiteLevel,
    // LinearizationTable) with the defaults of the format for missing ones.
    // Throws DngException (bad format) for values that do not fit together.
    static DngLinearizationInfo fromDirectory(const DngTiffDirectory& directory);
};
