/*
 * Turns a plane's white level, black levels and linearisation table into lookup tables, then
 * applies them to pixel rows. Initialize picks the white level, derives the scale and fills either
 * float or fixed-point tables, as m_real32 says; Process checks the buffers and hands each row to
 * processRow, typed for its samples. Constant black is folded into the scale table, so such rows
 * need one lookup a sample; otherwise processRow subtracts the black tables itself. Initialize
 * must have completed before Process, which changes no member.
 */
#include "RawLinearizePlane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "BFImageBuffer.h"
#include "DngException.h"
#include "DngHost.h"
#include "DngLinearizationInfo.h"

namespace {

// 1.0 becomes 16776960, so an int32_t holds values up to slightly more than 128 times white.
constexpr double kFixedOne = 65535.0 * 256.0;  // 16.8 fixed point
constexpr size_t kScaleTableSize = 65536;

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t roundInt32(double value)
{
    const double rounded = value > 0.0 ? value + 0.5 : value - 0.5;
    // Written as a negated range test so that NaN, which fails both comparisons, throws too. It
    // must precede the cast, which is undefined for values out of range.
    if (!(rounded >= double(std::numeric_limits<int32_t>::min()) &&
          rounded <= double(std::numeric_limits<int32_t>::max())))
        DngException::throwProgramError("Overflow in Round_int32");
    return int32_t(rounded);
}

// Scale-table entries past the white level may exceed the fixed-point range;
// those samples clip to white anyway, so they saturate instead of failing.
int32_t saturateInt32(double value)
{
    // With black 0 and white 100, sample 65535 scales to about 655 times white, far beyond the
    // limit of about 128, and becomes the largest int32_t.
    const double rounded = value > 0.0 ? value + 0.5 : value - 0.5;
    if (rounded >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (rounded <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(rounded);
}

uint16_t unitToShort(double value)
{
    // The argument order of std::max turns NaN into 0. Halves round up: 0.5 gives 32767.5, stored
    // as 32768.
    const double scaled = std::floor(std::min(1.0, std::max(0.0, value)) * 65535.0 + 0.5);
    if (!(scaled >= 0.0 && scaled <= 65535.0))
        DngException::throwProgramError("Overflow in Floor_uint32");
    return uint16_t(scaled);
}

template <typename T>
std::vector<T> allocateTable(DngHost* host, size_t count)
{
    return host ? host->allocate<T>(count) : std::vector<T>(count);
}

// Gives 0 for a type it doesn't know.
int bytesOfType(uint32_t type)
{
    switch (type) {
    case RawLinearizePlane::kByte:
        return 1;
    case RawLinearizePlane::kShort:
        return 2;
    case RawLinearizePlane::kLong:
    case RawLinearizePlane::kFloat:
        return 4;
    default:
        return 0;
    }
}

// Declared without a general body, so a destination type needs its own specialisation below.
template <typename D>
void store(D& destination, double value);

template <>
void store<uint16_t>(uint16_t& destination, double value)
{
    destination = unitToShort(value);
}

// No clamp here: samples below black stay negative and those above white exceed 1.
template <>
void store<float>(float& destination, double value)
{
    destination = float(value);
}

} // namespace

// Copies the active area but keeps pointers to info and host; the levels are read later, in
// Initialize.
RawLinearizePlane::RawLinearizePlane(DngHost* host,
                                     const DngLinearizationInfo& info,
                                     uint32_t sourcePixelType,
                                     uint32_t destinationPixelType,
                                     uint32_t plane,
                                     bool useDataMaximum)
    : m_plane(plane),
      m_activeArea(info.activeArea),
      m_sourcePixelType(sourcePixelType),
      m_destinationPixelType(destinationPixelType),
      m_info(&info),
      m_host(host),
      m_useDataMaximum(useDataMaximum)
{
}

void RawLinearizePlane::Initialize(int dataMaximum)
{
    const DngLinearizationInfo& info = *m_info;
    // Lowered first and raised at the very end, so a throw in between leaves a plane that Process
    // refuses.
    m_initialized = false;
    info.validate(m_plane);

    const double storedWhite = info.whiteLevel[m_plane];
    // Also rejects NaN, and keeps the cast to int below within range. The cast drops a fraction:
    // 1023.7 becomes 1023.
    if (!(storedWhite >= 1.0 && storedWhite < double(std::numeric_limits<int>::max())))
        DngException::throwBadFormat();
    int white = int(storedWhite);
    // With white 16383 the threshold is 12287.25: a measured 12288 replaces the white level, 12287
    // does not.
    if (dataMaximum > 0 && m_useDataMaximum && dataMaximum < white && float(dataMaximum) > 0.75f * float(white))
        white = dataMaximum;

    const uint32_t src = m_sourcePixelType;
    const uint32_t dst = m_destinationPixelType;
    const bool sourceOk = src == kByte || src == kShort || src == kLong || src == kFloat;
    const bool destinationOk = dst == kShort || dst == kFloat;
    // Float samples need float output because Process sends them to a row routine that writes
    // floats.
    if (!sourceOk || !destinationOk || (src == kFloat && dst != kFloat))
        throw DngException(DngException::kUnknown, "Unsupported pixel types for linearisation");
    // Chooses which vector of each float/fixed pair is filled; processRow tests the same flag to
    // pick the one to read. 32-bit integers take the float route even for 16-bit output.
    m_real32 = src == kLong || dst == kFloat;

    const double maxBlack = info.MaxBlackLevel(m_plane);
    const double range = double(white) - maxBlack;
    // Keeps the division below from meeting zero or yielding a negative scale.
    if (!(range > 0.0))
        DngException::throwBadFormat();
    m_scale = float(1.0 / range);
    m_whiteLevel = white;
    // Read back from the float member, so the tables carry the same rounded scale that processRow
    // multiplies by.
    const double scale = double(m_scale);

    // Black is stored in the units of the scaled samples, so it can be subtracted directly. In
    // fixed point an out-of-range value throws instead of saturating.
    auto storeBlack = [this](std::vector<float>& floats, std::vector<int32_t>& fixed, size_t index, double value) {
        if (m_real32)
            floats[index] = float(value);
        else
            fixed[index] = roundInt32(value * kFixedOne);
    };

    const uint32_t activeWidth = m_activeArea.W();
    const uint32_t activeHeight = m_activeArea.H();
    const uint32_t repeatRows = info.blackLevelRepeatRows;
    const uint32_t repeatCols = info.blackLevelRepeatCols;

    // Two-dimensional black table.
    m_black2DRows = m_black2DCols = 0;
    m_black2DFloat.clear();
    m_black2DFixed.clear();
    // Column deltas can differ at each column, so the table spans the active width; without them
    // one pattern period is enough. A 2 x 2 pattern over 4000 columns takes 8000 entries with
    // deltas and 4 without.
    if (!info.blackDeltaH.empty()) {
        m_black2DRows = repeatRows;
        m_black2DCols = activeWidth;
    } else if (repeatCols > 1) {
        m_black2DRows = repeatRows;
        m_black2DCols = repeatCols;
    }
    if (m_black2DRows > 0) {
        const size_t count = size_t(m_black2DRows) * m_black2DCols;
        if (m_real32)
            m_black2DFloat = allocateTable<float>(m_host, count);
        else
            m_black2DFixed = allocateTable<int32_t>(m_host, count);
        for (uint32_t j = 0; j < m_black2DRows; ++j)
            for (uint32_t k = 0; k < m_black2DCols; ++k) {
                // The level repeats with the pattern, while the delta below is indexed by the full
                // column.
                double black = info.blackLevelAt(j, k % repeatCols, m_plane);
                if (!info.blackDeltaH.empty())
                    black += info.blackDeltaH[k];
                storeBlack(m_black2DFloat, m_black2DFixed, size_t(j) * m_black2DCols + k, black * scale);
            }
    }

    // Per-row black table.
    m_black1DRows = 0;
    m_black1DFloat.clear();
    m_black1DFixed.clear();
    // Row deltas need an entry per active row. A single level for 16-bit input gets no table here,
    // as the scale table absorbs it; other types start with a row table.
    if (!info.blackDeltaV.empty())
        m_black1DRows = activeHeight;
    else if (m_black2DRows == 0 && (repeatRows > 1 || src != kShort))
        m_black1DRows = repeatRows;
    if (m_black1DRows > 0) {
        if (m_real32)
            m_black1DFloat = allocateTable<float>(m_host, m_black1DRows);
        else
            m_black1DFixed = allocateTable<int32_t>(m_host, m_black1DRows);
        bool allZero = true;
        for (uint32_t j = 0; j < m_black1DRows; ++j) {
            // Counts the level once. With level 64 and row delta 2, the row entry is 2 if the
            // two-dimensional table already holds the 64, otherwise 66.
            double black = m_black2DRows == 0 ? info.blackLevelAt(j % repeatRows, 0, m_plane) : 0.0;
            if (!info.blackDeltaV.empty())
                black += info.blackDeltaV[j];
            storeBlack(m_black1DFloat, m_black1DFixed, j, black * scale);
            allZero = allZero && (m_real32 ? m_black1DFloat[j] == 0.0f : m_black1DFixed[j] == 0);
        }
        // A zero row count is what lets processRow take its single-lookup path, so a table that
        // would subtract nothing is dropped.
        if (allZero) {
            m_black1DRows = 0;
            m_black1DFloat.clear();
            m_black1DFixed.clear();
        }
    }

    // Scale table for integer sources.
    m_scaleTable16.clear();
    m_scaleTableFloat.clear();
    m_scaleTableFixed.clear();
    // 32-bit and float samples cannot index 65536 entries; processRow scales them directly, and
    // the linearisation table is not applied to them.
    if (src != kLong && src != kFloat) {
        const std::vector<uint16_t>& table = info.linearizationTable;
        const bool noBlackTables = m_black2DRows == 0 && m_black1DRows == 0;
        const double black = info.blackLevelAt(0, 0, m_plane);
        if (noBlackTables && dst == kShort)
            m_scaleTable16 = allocateTable<uint16_t>(m_host, kScaleTableSize);
        else if (noBlackTables || m_real32)
            m_scaleTableFloat = allocateTable<float>(m_host, kScaleTableSize);
        else
            m_scaleTableFixed = allocateTable<int32_t>(m_host, kScaleTableSize);
        for (size_t j = 0; j < kScaleTableSize; ++j) {
            double x = double(j);
            // Samples past the end of a shorter table use its last entry: with 4096 entries,
            // sample 5000 reads entry 4095.
            if (!table.empty())
                x = double(table[std::min(j, table.size() - 1)]);
            if (noBlackTables) {
                // With black 256 and white 1280, sample 768 gives 512 / 1024 = 0.5, stored as
                // 32768 for 16-bit output; sample 100 clips to 0.
                const double value = std::min(1.0, std::max(0.0, (x - black) * scale));
                if (dst == kShort)
                    m_scaleTable16[j] = unitToShort(value);
                else
                    m_scaleTableFloat[j] = float(value);
            } else if (m_real32) {
                // Neither black nor clipping is applied yet: clipping has to wait until processRow
                // has subtracted the black.
                m_scaleTableFloat[j] = float(x * scale);
            } else {
                m_scaleTableFixed[j] = saturateInt32(x * scale * kFixedOne);
            }
        }
    }
    m_initialized = true;
}

// Row and column count from the active area's corner, as the black tables do. Each sample is read
// before its result is written, so a 16-bit row may be converted in place.
template <typename S, typename D>
void RawLinearizePlane::processRow(const S* source, D* destination, uint32_t count, uint32_t row,
                                   uint32_t column) const
{
    const bool floatSource = m_sourcePixelType == kFloat;
    const bool longSource = m_sourcePixelType == kLong;
    const uint32_t rows2D = m_black2DRows;
    const uint32_t cols2D = m_black2DCols;
    // Finds the pattern phase of the first sample: column 5 in a pattern 2 wide starts at entry 1.
    // The test avoids a modulo by zero.
    const uint32_t first2D = cols2D ? column % cols2D : 0;

    // Must match the condition under which Initialize folded black into the scale table; otherwise
    // black would be lost or subtracted twice.
    if (!floatSource && !longSource && rows2D == 0 && m_black1DRows == 0) {
        // The common case: one lookup per sample.
        if constexpr (std::is_same<D, uint16_t>::value) {
            const uint16_t* table = m_scaleTable16.data();
            for (uint32_t i = 0; i < count; ++i)
                destination[i] = table[size_t(source[i])];
        } else {
            for (uint32_t i = 0; i < count; ++i)
                destination[i] = D(m_scaleTableFloat[size_t(source[i])]);
        }
        return;
    }

    if (!m_real32 && !floatSource) {
        const int64_t rowBlack = m_black1DRows ? m_black1DFixed[row % m_black1DRows] : 0;
        const int32_t* black2D = rows2D ? m_black2DFixed.data() + size_t(row % rows2D) * cols2D : nullptr;
        uint32_t k = first2D;
        for (uint32_t i = 0; i < count; ++i) {
            // The 128 is half a unit of the 8 fraction bits, so the shift below rounds. For black
            // 256, white 1280 and sample 768: 12582720 - 4194240 + 128 = 8388608, and shifted by 8
            // that is 32768. The 64-bit type keeps a saturated entry minus a negative black from
            // overflowing.
            int64_t x = int64_t(m_scaleTableFixed[size_t(source[i])]) - (rowBlack - 128);
            if (black2D) {
                x -= black2D[k];
                if (++k == cols2D)
                    k = 0;
            }
            x >>= 8;
            destination[i] = D(std::min<int64_t>(65535, std::max<int64_t>(0, x)));
        }
        return;
    }

    // The float route subtracts in double precision and leaves any clipping to store.
    const double rowBlack = m_black1DRows ? double(m_black1DFloat[row % m_black1DRows]) : 0.0;
    const float* black2D = rows2D ? m_black2DFloat.data() + size_t(row % rows2D) * cols2D : nullptr;
    const double scale = double(m_scale);
    uint32_t k = first2D;
    for (uint32_t i = 0; i < count; ++i) {
        double x;
        if (floatSource || longSource)
            x = double(source[i]) * scale;
        else
            x = double(m_scaleTableFloat[size_t(source[i])]);
        x -= rowBlack;
        if (black2D) {
            x -= double(black2D[k]);
            if (++k == cols2D)
                k = 0;
        }
        store(destination[i], x);
    }
}

bool RawLinearizePlane::coversWholeMosaic(int width, int height) const
{
    // Negative sizes are raised to 0 first, as the unsigned cast would make them huge.
    return m_initialized && m_sourcePixelType == kShort && m_destinationPixelType == kShort && m_activeArea.l == 0
        && m_activeArea.t == 0 && m_activeArea.W() == uint32_t(std::max(width, 0))
        && m_activeArea.H() == uint32_t(std::max(height, 0));
}

void RawLinearizePlane::Process(const BFImageBuffer& source, BFImageBuffer& destination) const
{
    if (!m_initialized)
        throw std::logic_error("RawLinearizePlane used before Initialize");
    const IntRect& area = destination.area;
    if (area.IsEmpty())
        return;
    // With the active area starting at column 8, row 4, a destination of columns 0 to 100 and rows
    // 0 to 50 reads columns 8 to 108 and rows 4 to 54.
    const IntRect read(area.left + m_activeArea.l, area.top + m_activeArea.t, area.right + m_activeArea.l,
                       area.bottom + m_activeArea.t);
    // Negative origins are refused because row and column become unsigned and index the black
    // tables.
    if (!read.EnclosedBy(source.area) || area.left < 0 || area.top < 0)
        throw std::invalid_argument("RawLinearizePlane: source does not cover the area");
    // Compares sizes alone, so 32-bit integer and float buffers, both 4 bytes, are not told apart.
    if (source.bytesPerSample != bytesOfType(m_sourcePixelType) ||
        destination.bytesPerSample != bytesOfType(m_destinationPixelType))
        throw std::invalid_argument("RawLinearizePlane: sample sizes do not match the pixel types");
    if (source.pixelStep != 1 || destination.pixelStep != 1)
        throw std::invalid_argument("RawLinearizePlane: one-channel buffers only");

    const uint32_t count = uint32_t(area.Width());
    for (int y = area.top; y < area.bottom; ++y) {
        const void* in = source(Vector2<int>(read.left, y + m_activeArea.t), 0);
        void* out = destination(Vector2<int>(area.left, y), 0);
        const uint32_t row = uint32_t(y);
        const uint32_t column = uint32_t(area.left);
        const bool shortOut = m_destinationPixelType == kShort;
        switch (m_sourcePixelType) {
        case kByte:
            if (shortOut)
                processRow(static_cast<const uint8_t*>(in), static_cast<uint16_t*>(out), count, row, column);
            else
                processRow(static_cast<const uint8_t*>(in), static_cast<float*>(out), count, row, column);
            break;
        case kShort:
            if (shortOut)
                processRow(static_cast<const uint16_t*>(in), static_cast<uint16_t*>(out), count, row, column);
            else
                processRow(static_cast<const uint16_t*>(in), static_cast<float*>(out), count, row, column);
            break;
        case kLong:
            if (shortOut)
                processRow(static_cast<const uint32_t*>(in), static_cast<uint16_t*>(out), count, row, column);
            else
                processRow(static_cast<const uint32_t*>(in), static_cast<float*>(out), count, row, column);
            break;
        default:
            // Reached for float samples, since Initialize rejects other types and float input with
            // 16-bit output.
            processRow(static_cast<const float*>(in), static_cast<float*>(out), count, row, column);
            break;
        }
    }
}
