/*
 * Renders camera colour to output values in place, in one of two ways. The per-pixel path clips,
 * applies the matrix and looks up the tables in float, truncating only at the end. The binned path
 * first writes one colour to each 2x2 or 3x3 block, then runs the tables over the finished
 * integers in a second pass. Both use one combined matrix and the caller's three tables, which are
 * filled where short before any pixel changes. Arguments are checked earlier still, so a failed
 * check leaves tables and pixels as they were.
 */
#include "RawColorRender.h"
#include "ColorManager.h"

#include <cmath>
#include <stdexcept>

#include "BFImageBuffer.h"
#include "HighlightSoftClip.h"
#include "RawCurveTables.h"
#include "RawSampleMath.h"
#include "StandardRgbSpaces.h"

namespace {

constexpr size_t kTableSize = 65536;

// Rows are output channels, columns are camera channels. The fourth column belongs to the second
// green and is read only in four-colour mode.
struct Matrix34
{
    float m[3][4];
};

// The % operator keeps the sign of the dividend: -1 % 8 is -1, and adding 8 gives 7. Areas that
// start at negative coordinates thus still find a valid pattern index.
int PositiveModulo(int64_t a, int64_t n)
{
    int64_t const r = a % n;
    return int(r < 0 ? r + n : r);
}

bool TableIsFull(std::vector<int32_t> const& t)
{
    return t.size() >= kTableSize;
}

void FillGammaTable(std::vector<int32_t>& table, int32_t outputColorSpace)
{
    table.resize(kTableSize);
    // ProPhoto takes the power 1/1.8, any other output space 1/2.2. The ends stay fixed: entry 0
    // is 0 and entry 65535 is 65535.
    float const p = outputColorSpace == ColorManager::kProPhotoRGB ? 1.0f / 1.8f : 1.0f / 2.2f;
    for (size_t i = 0; i < kTableSize; ++i)
        table[i] = int32_t(std::floor(65535.0f * std::pow(float(i) / 65535.0f, p)));
}

// Table value at index i, with the index held inside the table.
inline float TableAt(std::vector<int32_t> const& t, int64_t i)
{
    if (i < 0)
        i = 0;
    if (i > 65535)
        i = 65535;
    return float(t[size_t(i)]);
}

// Linear interpolation between the entries at floor(f) and ceil(f).
inline float LookupInterpolated(std::vector<int32_t> const& t, float f)
{
    f = ClampToRange(f, 65535.0f);
    int64_t const i0 = int64_t(f);  // floor, as f is not negative
    float const lo = float(i0);
    // A whole f has its entry returned directly, which also keeps f = 65535 from reading entry
    // 65536. Otherwise the nearer entry weighs more: f = 10.25 takes 0.75 of entry 10 and 0.25 of
    // entry 11.
    if (lo == f)
        return float(t[size_t(i0)]);
    float const hi = lo + 1.0f;
    return float(t[size_t(i0)]) * (hi - f) + float(t[size_t(i0 + 1)]) * (f - lo);
}

// Keeps the hue: the largest and smallest channel keep their curve values q,
// the middle one its relative position between them (positions from a).
inline void KeepMiddleChannel(float const a[3], float q[3])
{
    float const mx = std::fmax(a[0], std::fmax(a[1], a[2]));
    float const mn = std::fmin(a[0], std::fmin(a[1], a[2]));
    // Equal channels have no middle one and would divide by zero below, so their curve values
    // stay.
    if (!(mx > mn))
        return;
    // h, s and d index the highest, the lowest and the middle channel. Ties take the first match
    // and stay ties: a = (0.8, 0.8, 0.2) gives h = 0, s = 2, d = 1, and q[1] then becomes q[0].
    int h, s, d;
    if (mx == a[0] && mn == a[1])
        h = 0, s = 1, d = 2;
    else if (mx == a[0] && mn == a[2])
        h = 0, s = 2, d = 1;
    else if (mx == a[1] && mn == a[0])
        h = 1, s = 0, d = 2;
    else if (mx == a[1] && mn == a[2])
        h = 1, s = 2, d = 0;
    else if (mx == a[2] && mn == a[0])
        h = 2, s = 0, d = 1;
    else
        h = 2, s = 1, d = 0;
    // With a = (0.6, 0.3, 0.2) and q = (0.9, 0.5, 0.3), q[1] becomes 0.3 + 0.6 x 0.1 / 0.4 = 0.45.
    q[d] = q[s] + (q[h] - q[s]) * (a[d] - mn) / (mx - mn);
}

// Holds references only, so the vectors must outlive it. Each needs 65536 entries, as the lookups
// limit the index to 65535 and do not look at the vector's size.
struct ToneTables
{
    std::vector<int32_t> const& gamma;
    std::vector<int32_t> const& tone;
    std::vector<int32_t> const& exposure;
};

// Interpolating form of the exposure, tone and gamma chain.
inline void ToneLookupPixelInterpolated(ToneTables const& t, float const o[3], float out[3])
{
    // a keeps the values after exposure, q those after the tone curve. The hue is restored from
    // these two before gamma, so it is the tone step's shift that is undone.
    float a[3], q[3];
    for (int c = 0; c < 3; ++c)
    {
        float const e = LookupInterpolated(t.exposure, o[c]);
        float const g = LookupInterpolated(t.tone, e);
        a[c] = e / 65535.0f;
        q[c] = g / 65535.0f;
    }
    KeepMiddleChannel(a, q);
    for (int c = 0; c < 3; ++c)
        out[c] = LookupInterpolated(t.gamma, 65535.0f * q[c]);
}

// Direct form, for samples that already are integers.
inline void ToneLookupPixelDirect(ToneTables const& t, uint16_t* p)
{
    float a[3], q[3];
    for (int c = 0; c < 3; ++c)
    {
        int32_t const e = int32_t(TableAt(t.exposure, p[c]));
        int32_t const g = int32_t(TableAt(t.tone, e));
        a[c] = float(e) / 65535.0f;
        q[c] = float(g) / 65535.0f;
    }
    KeepMiddleChannel(a, q);
    for (int c = 0; c < 3; ++c)
    {
        // The first loop has read all three samples, so they can be overwritten now. The index is
        // truncated, not interpolated: q = 0.45 reads entry 29490.
        p[c] = uint16_t(TableAt(t.gamma, int64_t(ClampToRange(65535.0f * q[c], 65535.0f))));
    }
}

// Multiplies the ProPhoto-to-output conversion by the camera matrix, so that each pixel needs one
// matrix product only. The camera matrix must therefore lead to ProPhoto; in mode -2 an identity
// takes its place and the samples count as ProPhoto already. Rows and columns are indexed
// unchecked, so CheckArguments has to run first.
Matrix34 CombinedMatrix(RawColorMode mode, std::vector<std::vector<float>> const& cameraMatrix, int32_t outputColorSpace)
{
    float a[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    if (mode != kRawColorPerPixelNoMatrix)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                a[i][j] = cameraMatrix[size_t(i)][size_t(j)];
    StandardRgbSpaces::Matrix3 const r64 = StandardRgbSpaces::conversionMatrix(ColorManager::kProPhotoRGB, outputColorSpace);
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            r[i][k] = float(r64[size_t(i * 3 + k)]);
    Matrix34 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = r[i][0] * a[0][j] + r[i][1] * a[1][j] + r[i][2] * a[2][j];
    return m;
}

void RenderPerPixel(BFImageBuffer& buffer,
                    int32_t offsetX,
                    int32_t offsetY,
                    float black,
                    std::vector<float> const& clipLevels,
                    Matrix34 const& m,
                    float const* offset,
                    ToneTables const& tables)
{
    // The 64-bit sums cannot overflow with large offsets. Once the test below has passed, both
    // starts lie inside the area and fit an int again.
    int64_t const x0 = int64_t(buffer.area.left) + offsetX;
    int64_t const y0 = int64_t(buffer.area.top) + offsetY;
    if (x0 >= buffer.area.right || y0 >= buffer.area.bottom)
        return;
    HighlightSoftClip const clip[3] = {HighlightSoftClip(black, clipLevels[0]), HighlightSoftClip(black, clipLevels[1]),
                                       HighlightSoftClip(black, clipLevels[2])};
    float const off[3] = {offset ? offset[0] : 0.0f, offset ? offset[1] : 0.0f, offset ? offset[2] : 0.0f};
    int64_t const step = buffer.pixelStep;
    for (int y = int(y0); y < buffer.area.bottom; ++y)
    {
        auto* p = static_cast<uint16_t*>(buffer(Vector2<int>(int(x0), y), 0));
        for (int x = int(x0); x < buffer.area.right; ++x, p += step)
        {
            float s[3];
            // The soft clip is fed samples scaled to 0 to 1, while matrix, offset and tables work
            // in sample units, hence the scaling both ways.
            for (int c = 0; c < 3; ++c)
                s[c] = 65535.0f * clip[c](float(p[c]) / 65535.0f);
            // Each output channel mixes all three clipped inputs, so the results go to a separate
            // array. They are limited before the lookup, as the tables cover 0 to 65535 only.
            float o[3];
            for (int i = 0; i < 3; ++i)
                o[i] = ClampToRange(m.m[i][0] * s[0] + m.m[i][1] * s[1] + m.m[i][2] * s[2] + off[i], 65535.0f);
            float r[3];
            ToneLookupPixelInterpolated(tables, o, r);
            for (int c = 0; c < 3; ++c)
                p[c] = TruncateToSample(r[c]);
        }
    }
}

inline uint16_t* PixelAt(BFImageBuffer& buffer, int x, int y)
{
    return static_cast<uint16_t*>(buffer(Vector2<int>(x, y), 0));
}

// Reduces each 2x2 block of mosaic samples, read from channel 0, to one linear colour and writes
// it to the block's pixels. Blocks do not overlap, so writing one never changes the input of the
// next.
void RenderBinned2x2(BFImageBuffer& buffer,
                     int32_t offsetX,
                     int32_t offsetY,
                     bool fourColors,
                     CfaPattern const& pattern,
                     float const levels[4],
                     Matrix34 const& m)
{
    int const n = int(pattern.size());
    IntRect const& area = buffer.area;
    for (int64_t y = int64_t(area.top) + offsetY; y < area.bottom; y += 2)
        for (int64_t x = int64_t(area.left) + offsetX; x < area.right; x += 2)
        {
            float v[4] = {0, 0, 0, 0};  // R, G1, B, G2
            uint16_t* targets[4];
            for (int k = 0; k < 4; ++k)
            {
                int64_t const px = x + (k & 1);
                int64_t const py = y + (k >> 1);
                // Positions past the area read and write the block's first column or row.
                int const sx = int(px < area.right ? px : x);
                int const sy = int(py < area.bottom ? py : y);
                targets[k] = PixelAt(buffer, sx, sy);
                float const s = float(targets[k][0]);
                // The colour is looked up at the position before it was held inside the area, so a
                // block cut off at the edge still fills the slots of its missing sites. The offset
                // is taken off first: pattern row 0 falls where y - offsetY is a multiple of n.
                int32_t const colour = pattern[size_t(PositiveModulo(py - offsetY, n))][size_t(PositiveModulo(px - offsetX, n))];
                // Slots are assigned, not summed, so the last site of a colour wins. In
                // three-colour mode codes 1 and 3 share the green slot, and the later of the two
                // sites supplies it.
                switch (colour)
                {
                case 0:
                    v[0] = s;
                    break;
                case 1:
                    v[1] = s;
                    break;
                case 2:
                    v[2] = s;
                    break;
                case 3:
                    if (fourColors)
                        v[3] = s;
                    else
                        v[1] = s;
                    break;
                default:
                    v[0] = v[1] = v[2] = v[3] = s;
                    break;
                }
            }
            // The limit applies to camera channels and so has to come before the matrix mixes
            // them.
            for (int c = 0; c < 4; ++c)
                v[c] = std::fmin(v[c], levels[c]);
            uint16_t out[3];
            for (int i = 0; i < 3; ++i)
            {
                float o = m.m[i][0] * v[0] + m.m[i][1] * v[1] + m.m[i][2] * v[2];
                // In three-colour mode the fourth slot is no separate green and must not enter the
                // sum.
                if (fourColors)
                    o = o + m.m[i][3] * v[3];
                out[i] = TruncateToSample(o);
            }
            // In a block cut by the edge several targets are the same pixel; it receives the same
            // colour more than once, which changes nothing.
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 3; ++i)
                    targets[k][i] = out[i];
        }
}

// Works like the 2x2 form but averages the samples of each colour over nine sites, with both green
// codes counted as one channel.
void RenderBinned3x3(BFImageBuffer& buffer,
                     int32_t offsetX,
                     int32_t offsetY,
                     CfaPattern const& pattern,
                     float const levels[4],
                     Matrix34 const& m)
{
    int const n = int(pattern.size());
    IntRect const& area = buffer.area;
    for (int64_t y = int64_t(area.top) + offsetY; y < area.bottom; y += 3)
        for (int64_t x = int64_t(area.left) + offsetX; x < area.right; x += 3)
        {
            float sum[3] = {0, 0, 0};
            int count[3] = {0, 0, 0};
            uint16_t* targets[9];
            for (int k = 0; k < 9; ++k)
            {
                // k runs row by row: k = 5 is column 2, row 1 of the block.
                int64_t const px = x + k % 3;
                int64_t const py = y + k / 3;
                int const sx = int(px < area.right ? px : x);
                int const sy = int(py < area.bottom ? py : y);
                targets[k] = PixelAt(buffer, sx, sy);
                float const s = float(targets[k][0]);
                int32_t const colour = pattern[size_t(PositiveModulo(py, n))][size_t(PositiveModulo(px, n))];
                int const channel = colour == 3 ? 1 : colour;
                // A code outside 0 to 3 counts toward all three channels.
                if (channel >= 0 && channel <= 2)
                {
                    sum[channel] += s;
                    ++count[channel];
                }
                else
                    for (int c = 0; c < 3; ++c)
                    {
                        sum[c] += s;
                        ++count[c];
                    }
            }
            // The sum is divided only from two samples on. A single sample is its own mean, and a
            // colour missing from the block stays 0 instead of dividing by zero. Five greens that
            // sum to 5000 give 1000.
            float v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::fmin(count[c] >= 2 ? sum[c] / float(count[c]) : sum[c], levels[c]);
            uint16_t out[3];
            for (int i = 0; i < 3; ++i)
                out[i] = TruncateToSample(m.m[i][0] * v[0] + m.m[i][1] * v[1] + m.m[i][2] * v[2]);
            for (int k = 0; k < 9; ++k)
                for (int i = 0; i < 3; ++i)
                    targets[k][i] = out[i];
        }
}

void RenderBinned(BFImageBuffer& buffer,
                  int32_t offsetX,
                  int32_t offsetY,
                  RawColorMode mode,
                  CfaPattern const& pattern,
                  std::vector<float> const& clipLevels,
                  Matrix34 const& m,
                  ToneTables const& tables)
{
    int64_t const x0 = int64_t(buffer.area.left) + offsetX;
    int64_t const y0 = int64_t(buffer.area.top) + offsetY;
    if (x0 >= buffer.area.right || y0 >= buffer.area.bottom)
        return;
    bool const fourColors = mode == kRawColorBinnedFourColors;
    float levels[4];
    // The fourth level is read in four-colour mode only, as just three are required otherwise. Its
    // stand-by of 65535 limits no 16-bit sample.
    for (int c = 0; c < 4; ++c)
        levels[c] = (c < 3 || fourColors) ? 65535.0f * clipLevels[size_t(c)] : 65535.0f;
    // Pattern sizes divisible by 3, such as 6, go by 3x3 blocks, the others, such as 2 or 8, by
    // 2x2 blocks.
    if (pattern.size() % 3 == 0)
        RenderBinned3x3(buffer, offsetX, offsetY, pattern, levels, m);
    else
        RenderBinned2x2(buffer, offsetX, offsetY, fourColors, pattern, levels, m);
    // The tables need a pass of their own. They work in place, and a block cut by the edge lists
    // the same pixel several times, so a lookup for each target would tone that pixel repeatedly.
    int64_t const step = buffer.pixelStep;
    for (int y = int(y0); y < buffer.area.bottom; ++y)
    {
        uint16_t* p = PixelAt(buffer, int(x0), y);
        for (int x = int(x0); x < buffer.area.right; ++x, p += step)
            ToneLookupPixelDirect(tables, p);
    }
}

// Guards the unchecked indexing in the functions above, asking only for what the mode reads: mode
// -2 accepts an empty camera matrix, and the per-pixel modes accept any pattern.
void CheckArguments(int32_t offsetX,
                    int32_t offsetY,
                    RawColorMode mode,
                    CfaPattern const& pattern,
                    std::vector<float> const& clipLevels,
                    std::vector<std::vector<float>> const& cameraMatrix)
{
    if (offsetX < 0 || offsetY < 0)
        throw std::invalid_argument("RenderRawColor: negative offset");
    size_t const levelsNeeded = mode == kRawColorBinnedFourColors ? 4 : 3;
    if (clipLevels.size() < levelsNeeded)
        throw std::invalid_argument("RenderRawColor: too few clip levels");
    if (mode != kRawColorPerPixelNoMatrix)
    {
        if (cameraMatrix.size() < 3)
            throw std::invalid_argument("RenderRawColor: camera matrix needs three rows");
        for (size_t i = 0; i < 3; ++i)
            if (cameraMatrix[i].size() < 4)
                throw std::invalid_argument("RenderRawColor: camera matrix rows need four entries");
    }
    if ((mode == kRawColorBinnedThreeColors || mode == kRawColorBinnedFourColors) && !IsSquareCfaPattern(pattern))
        throw std::invalid_argument("RenderRawColor: malformed colour filter pattern");
}

}  // namespace

// A table counts as filled by its size alone. One of 65536 entries made for another exposure or
// colour space is kept, so it must be cleared first to be made anew, as RawColorTables::prepare
// does.
void FillRawColorTables(std::vector<int32_t>& gammaTable,
                        std::vector<int32_t>& toneTable,
                        std::vector<int32_t>& exposureTable,
                        float exposure,
                        int32_t outputColorSpace)
{
    if (!TableIsFull(gammaTable))
        FillGammaTable(gammaTable, outputColorSpace);
    if (!TableIsFull(toneTable))
    {
        toneTable.resize(kTableSize);
        RawCurveTables::fillLut(toneTable, int32_t(kTableSize), exposure);
    }
    if (!TableIsFull(exposureTable))
    {
        exposureTable.resize(kTableSize);
        // The gain table takes a negative exposure as 0, while the tone table gets it with its
        // sign: -1 reaches fillLut as -1 and fillExposureLut as 0.
        RawCurveTables::fillExposureLut(exposureTable, int32_t(kTableSize), std::fmax(0.0f, exposure));
    }
}

void RenderRawColor(DemosaicOptions const&,
                    BFImageBuffer& buffer,
                    int32_t offsetX,
                    int32_t offsetY,
                    RawColorMode mode,
                    CfaPattern const& pattern,
                    float black,
                    float exposure,
                    std::vector<float> const& clipLevels,
                    std::vector<std::vector<float>> const& cameraMatrix,
                    int32_t outputColorSpace,
                    bool,
                    std::vector<int32_t>& gammaTable,
                    std::vector<int32_t>& toneTable,
                    std::vector<int32_t>& exposureTable,
                    float const* offset)
{
    // This and the layout test come before the argument check, so a call that would do nothing
    // does not throw either.
    if (mode < kRawColorPerPixelNoMatrix || mode > kRawColorBinnedFourColors)
        return;
    if (buffer.bytesPerSample != 2 || buffer.IsPlanar() || buffer.pixelStep < 3)
        return;
    CheckArguments(offsetX, offsetY, mode, pattern, clipLevels, cameraMatrix);

    Matrix34 const m = CombinedMatrix(mode, cameraMatrix, outputColorSpace);
    FillRawColorTables(gammaTable, toneTable, exposureTable, exposure, outputColorSpace);
    ToneTables const tables{gammaTable, toneTable, exposureTable};
    // Tested only after the tables are filled, so a call with an empty tile still leaves them
    // ready.
    if (buffer.area.IsEmpty())
        return;
    // After the range test above, a negative mode is -2 or -1, the per-pixel pair.
    if (mode < 0)
        RenderPerPixel(buffer, offsetX, offsetY, black, clipLevels, m, offset, tables);
    else
        RenderBinned(buffer, offsetX, offsetY, mode, pattern, clipLevels, m, tables);
}
