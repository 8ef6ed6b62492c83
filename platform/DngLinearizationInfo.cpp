/*
 * Turns the linearisation tags of a raw directory into an active area, black and white levels and
 * a lookup table, and answers black-level queries on them. fromDirectory throws for values out of
 * range, but leaves the lengths of the delta tables to validate, which compares them with the
 * active area; call it before indexing the deltas by column or row. The black-level lookups clamp
 * the repeat sizes themselves, because the fields are public and can hold anything.
 */
#include "DngLinearizationInfo.h"

#include <algorithm>
#include <cmath>

#include "DngException.h"
#include "DngTiffDirectory.h"

// The two arrays have no initialisers in the class, so they would hold garbage without these
// loops.
DngLinearizationInfo::DngLinearizationInfo()
{
    for (auto& row : blackLevel)
        for (auto& cell : row)
            for (double& level : cell)
                level = 0.0;
    for (double& level : whiteLevel)
        level = 65535.0;
}

double DngLinearizationInfo::blackLevelAt(uint32_t row, uint32_t col, uint32_t plane) const
{
    // Clamping to 1 to 8 keeps the modulo below from dividing by 0 and the index inside the array.
    // With a 2 x 2 pattern, row 5 and column 2 read cell (1, 0); a plane above 3 reads plane 3.
    const uint32_t rows = std::max<uint32_t>(1, std::min(blackLevelRepeatRows, kMaxBlackPattern));
    const uint32_t cols = std::max<uint32_t>(1, std::min(blackLevelRepeatCols, kMaxBlackPattern));
    return blackLevel[row % rows][col % cols][std::min(plane, kMaxPlanes - 1)];
}

double DngLinearizationInfo::MaxBlackLevel(uint32_t plane) const
{
    const uint32_t rows = std::max<uint32_t>(1, std::min(blackLevelRepeatRows, kMaxBlackPattern));
    const uint32_t cols = std::max<uint32_t>(1, std::min(blackLevelRepeatCols, kMaxBlackPattern));
    // Starts from a real cell and not from 0, so that a pattern of negative levels still gives its
    // own maximum.
    double level = blackLevelAt(0, 0, plane);
    for (uint32_t j = 0; j < rows; ++j)
        for (uint32_t k = 0; k < cols; ++k)
            level = std::max(level, blackLevelAt(j, k, plane));
    // The largest delta may be negative and then lowers the result. Levels of 64 and 66 with peak
    // deltas of 1.5 and 0.5 give 68, an upper bound even if no single pixel combines all three.
    if (!blackDeltaH.empty())
        level += *std::max_element(blackDeltaH.begin(), blackDeltaH.end());
    if (!blackDeltaV.empty())
        level += *std::max_element(blackDeltaV.begin(), blackDeltaV.end());
    return level;
}

void DngLinearizationInfo::validate(uint32_t plane) const
{
    if (plane >= kMaxPlanes)
        DngException::throwBadFormat();
    if (blackLevelRepeatRows < 1 || blackLevelRepeatRows > kMaxBlackPattern || blackLevelRepeatCols < 1 ||
        blackLevelRepeatCols > kMaxBlackPattern)
        DngException::throwBadFormat();
    if (activeArea.IsEmpty())
        DngException::throwBadFormat();
    // An empty table means no deltas and passes; otherwise there must be one entry per active
    // column, and below one per active row.
    if (!blackDeltaH.empty() && blackDeltaH.size() != activeArea.W())
        DngException::throwBadFormat();
    if (!blackDeltaV.empty() && blackDeltaV.size() != activeArea.H())
        DngException::throwBadFormat();
}

namespace {

enum : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kSamplesPerPixel = 277,
    kLinearizationTable = 50712,
    kBlackLevelRepeatDim = 50713,
    kBlackLevel = 50714,
    kBlackLevelDeltaH = 50715,
    kBlackLevelDeltaV = 50716,
    kWhiteLevel = 50717,
    kActiveArea = 50829
};

int32_t toEdge(double value)
{
    // Written as a negated range test so that NaN fails too. It must precede the cast, which is
    // undefined for values outside int32_t; a fraction is cut off, 10.7 giving 10.
    if (!(value >= 0.0 && value <= 2147483647.0))
        DngException::throwBadFormat();
    return int32_t(value);
}

// An empty list counts as finite, so callers that need values test the size as well.
bool allFinite(const std::vector<double>& values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

DngLinearizationInfo DngLinearizationInfo::fromDirectory(const DngTiffDirectory& directory)
{
    DngLinearizationInfo info;
    const int32_t width = toEdge(directory.number(kImageWidth, 0.0));
    const int32_t height = toEdge(directory.number(kImageLength, 0.0));
    const double samplesValue = directory.number(kSamplesPerPixel, 1.0);
    // The lower bound also matters further down, where samples - 1 must not wrap.
    if (!(samplesValue >= 1.0 && samplesValue <= double(kMaxPlanes)))
        DngException::throwBadFormat();
    const uint32_t samples = uint32_t(samplesValue);

    std::vector<double> values;
    if (directory.numbers(kActiveArea, values)) {
        if (values.size() != 4)
            DngException::throwBadFormat();
        info.activeArea = DngRect(toEdge(values[0]), toEdge(values[1]), toEdge(values[2]), toEdge(values[3]));
    } else {
        // Without the tag the whole image is active; the order is top, left, bottom, right, hence
        // height before width.
        info.activeArea = DngRect(0, 0, height, width);
    }

    // Has to come before BlackLevel, whose expected count depends on the repeat size. The upper
    // limit keeps the writes below inside the 8 x 8 array.
    if (directory.numbers(kBlackLevelRepeatDim, values)) {
        if (values.size() != 2 || !(values[0] >= 1.0 && values[0] <= kMaxBlackPattern) ||
            !(values[1] >= 1.0 && values[1] <= kMaxBlackPattern))
            DngException::throwBadFormat();
        info.blackLevelRepeatRows = uint32_t(values[0]);
        info.blackLevelRepeatCols = uint32_t(values[1]);
    }
    if (directory.numbers(kBlackLevel, values)) {
        const size_t cells = size_t(info.blackLevelRepeatRows) * info.blackLevelRepeatCols;
        if (!allFinite(values) || (values.size() != cells * samples && values.size() != 1))
            DngException::throwBadFormat();
        // Row, column, sample order; a single value stands for all.
        for (uint32_t r = 0; r < info.blackLevelRepeatRows; ++r)
            for (uint32_t c = 0; c < info.blackLevelRepeatCols; ++c)
                for (uint32_t s = 0; s < kMaxPlanes; ++s) {
                    // Planes beyond the stored samples copy the last one. In a 2 x 2 pattern with
                    // 3 samples, cell (1, 0) and s = 3 give (1 * 2 + 0) * 3 + 2 = 8.
                    const size_t index = (size_t(r) * info.blackLevelRepeatCols + c) * samples + std::min(s, samples - 1);
                    info.blackLevel[r][c][s] = values.size() == 1 ? values[0] : values[index];
                }
    }
    if (directory.numbers(kBlackLevelDeltaH, values)) {
        if (!allFinite(values))
            DngException::throwBadFormat();
        info.blackDeltaH = values;
    }
    if (directory.numbers(kBlackLevelDeltaV, values)) {
        if (!allFinite(values))
            DngException::throwBadFormat();
        info.blackDeltaV = values;
    }

    const double bits = directory.number(kBitsPerSample, 16.0);
    // The largest value the bit depth can store: 12 bits give 4096 - 1 = 4095. Depths outside 1 to
    // 16, NaN included, take 65535.
    const double defaultWhite = bits >= 1.0 && bits <= 16.0 ? std::ldexp(1.0, int(bits)) - 1.0 : 65535.0;
    for (double& level : info.whiteLevel)
        level = defaultWhite;
    if (directory.numbers(kWhiteLevel, values)) {
        if (values.empty() || !allFinite(values))
            DngException::throwBadFormat();
        // When there are fewer levels than planes the last one repeats, so a single value fills
        // all four.
        for (uint32_t s = 0; s < kMaxPlanes; ++s)
            info.whiteLevel[s] = values[std::min<size_t>(s, values.size() - 1)];
    }

    if (directory.numbers(kLinearizationTable, values)) {
        // A 16-bit stored value can address at most 65536 entries.
        if (values.empty() || values.size() > 65536)
            DngException::throwBadFormat();
        info.linearizationTable.reserve(values.size());
        for (double v : values) {
            if (!(v >= 0.0 && v <= 65535.0))
                DngException::throwBadFormat();
            info.linearizationTable.push_back(uint16_t(v));
        }
    }
    return info;
}
