/*
 * Prepares and evaluates the basic panel's tone record. The setters are free functions that store
 * slider values in a BasicToneState and fold them into tables of 65536 entries, which SoftClip
 * then reads by interpolation. SoftClip therefore relies on the table having been rebuilt for the
 * stored white level and knee. SetNegativeEvGain derives the exposure gain pair by running
 * NegativeEvTone just for its white input level.
 */
#include "BasicToneState.h"

#include "ColourMatrices.h"
#include "DngToneCurveAcr3Default.h"
#include "ToneCurveTables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLast = BasicToneState::kEntries - 1;

// Linear interpolation of a short table at a non-negative position.
double ReadTable(double const* table, double position)
{
    // The position must not pass the last index, since hi is read without a bound.
    // NegativeEvTone's clamp to -5 keeps it at 5 or less for slopes and at 4 or less for whites.
    double const lo = std::floor(position);
    double const hi = std::ceil(position);
    if (lo == hi)
        return table[int(lo)];
    return table[int(lo)] + (table[int(hi)] - table[int(lo)]) * (position - lo);
}

}  // namespace

std::vector<float> BasicToneState::IdentityTable()
{
    std::vector<float> table(kEntries);
    for (int i = 0; i < kEntries; ++i)
        table[size_t(i)] = float(i) / float(kLast);
    return table;
}

std::shared_ptr<std::vector<int>> SharedToneTable()
{
    std::shared_ptr<std::vector<int>> forward, inverse;
    GetToneCurveTables(forward, inverse);
    return forward;
}

std::shared_ptr<std::vector<int>> SharedInverseToneTable()
{
    std::shared_ptr<std::vector<int>> forward, inverse;
    GetToneCurveTables(forward, inverse);
    return inverse;
}

void RebuildSoftClipTable(BasicToneState& state)
{
    float const w = state.whiteLevel;
    float const k = state.knee;
    state.softClipTable.resize(size_t(BasicToneState::kEntries));
    for (int i = 0; i < BasicToneState::kEntries; ++i)
    {
        float const x = float(i) / float(kLast) * w;
        float entry = x;
        if (x > k)
        {
            // Stretches the range from knee to white level over 0..w, then rolls off with exponent
            // w. With w = 2, k = 0.6 and x = 1.3, m is 1, t is 1 - 0.5^2 = 0.75 and the entry is
            // 0.6 + 0.4 * 0.75 = 0.9.
            float const m = (x - k) * w / (w - k);
            float t;
            if (m > w)
                t = 1.0f;
            else if (m <= 0.0f)
                t = 0.0f;
            else
                t = 1.0f - std::pow(std::fabs(1.0f - m / w), w);
            entry = k + (1.0f - k) * t;
        }
        state.softClipTable[size_t(i)] = entry;
    }
}

void SetSoftClip(BasicToneState& state, float whiteLevel, float knee, float bypass)
{
    if (knee > 0.0f && knee < 1.0f)
        state.knee = knee;
    if (whiteLevel > 1.0f)
        state.whiteLevel = whiteLevel;
    if (bypass > 0.0f)
        state.bypass = bypass;
    // The last test keeps w - k positive for the division in the rebuild.
    if (whiteLevel > 1.0f && bypass < 1.0f && state.whiteLevel > state.knee)
        RebuildSoftClipTable(state);
}

float SoftClip(BasicToneState const& state, float x)
{
    float const w = state.whiteLevel;
    if (w <= 1.0f || state.bypass >= 1.0f)
        return x;
    // NaN takes the low end too: it has no place in the table.
    if (!(x > 0.0f))
        return 0.0f;
    if (x >= w)
        return 1.0f;
    std::vector<float> const& t = state.softClipTable;
    if (t.size() != size_t(BasicToneState::kEntries))
        return x;
    float const p = x / w * float(kLast);
    float const lo = std::floor(p);
    float const hi = std::min(std::ceil(p), float(kLast));
    // On a whole position both weights below would be 0, so the entry has to be returned directly.
    if (lo == hi)
        return t[size_t(lo)];
    return (hi - p) * t[size_t(lo)] + (p - lo) * t[size_t(hi)];
}

void SoftClipFive(BasicToneState const& state, float* values)
{
    for (int i = 0; i < 5; ++i)
        values[i] = SoftClip(state, values[i]);
}

void SetVibranceAndSaturation(BasicToneState& state, float vibrance, float saturation)
{
    state.vibrance = vibrance;
    state.saturation = saturation;
    // With vibrance near 0 the cube-root table and the matrix keep whatever an earlier call left.
    if (std::fabs(vibrance) < 1e-6f)
        return;
    if (state.cubeRootTable.size() < size_t(BasicToneState::kEntries))
        state.cubeRootTable.resize(size_t(BasicToneState::kEntries));
    for (int i = 0; i < BasicToneState::kEntries; ++i)
        state.cubeRootTable[size_t(i)] = std::cbrt(float(i) / float(kLast));
    std::vector<float> matrix;
    vibranceMatrix(matrix, vibrance);
    std::copy(matrix.begin(), matrix.begin() + 9, state.vibranceMatrix);
}

double NegativeEvTone(double x, double exposure, double* whiteInput)
{
    static double const slopes[6] = {1.0, 0.5, 0.15, 0.0625, 0.03125, 0.015625};
    static double const whites[5] = {1.0, 0.5568914789392341, 0.2604043393783113, 0.10790267699924161,
                                     0.044069650672709355};
    if (exposure == 0.0)
        return x;
    // A NaN exposure is taken as 0: the identity.
    double const b = std::isnan(exposure) ? 0.0 : std::clamp(exposure, -5.0, 0.0);
    double const d = -b;
    double const f = ReadTable(slopes, d);
    double we = b >= -1.0 ? 1.0 : ReadTable(whites, d - 1.0);
    // A, B and c make the quadratic meet the line at 0.25 in value and slope and equal we at 1.
    // For exposure -2, f = 0.15 and we = 0.557 give A = -0.212, B = 0.723 and c = 0.045: both
    // branches yield 0.0375 at 0.25, and the quadratic reaches 1 at about 1.304.
    double A = (1.0625 * f - 0.5 * we) / 0.75 / 0.75;
    double B = (we - f) / 0.75 / 0.75;
    if (b == -1.0)
    {
        we = 1.0;
        B = (1.0 - f) * 16.0 / 9.0;
        A = f - 0.5 * B;
    }
    double const c = we - B - A;
    if (whiteInput)
        *whiteInput = b >= -1.0 ? 1.0 : (std::sqrt(A * A - 4.0 * B * (c - 1.0)) - A) / (2.0 * B);
    if (x <= 0.25)
        return x * f;
    return (B * x + A) * x + c;
}

float SetNegativeEvGain(BasicToneState& state, float exposure)
{
    // The negated comparison gives a NaN exposure neutral gains as well.
    if (!(exposure < 0.0f))
    {
        state.exposureGain[0] = 1.0f;
        state.exposureGain[1] = 1.0f;
        return 1.0f;
    }
    double white = 1.0;
    NegativeEvTone(1.0, double(exposure), &white);
    state.exposureGain[0] = float(white);
    state.exposureGain[1] = float(1.0 / DngToneCurveAcr3Default::instance().evaluate(1.0 / white));
    return float(white);
}

void InitToneTables(BasicToneState& state)
{
    // Growing only appends zeros, so gains already present survive; the soft clip alone is
    // overwritten.
    for (std::vector<float>* table : {&state.firstGainTable, &state.secondGainTable, &state.softClipTable})
        if (table->size() < size_t(BasicToneState::kEntries))
            table->resize(size_t(BasicToneState::kEntries), 0.0f);
    for (int i = 0; i < BasicToneState::kEntries; ++i)
        state.softClipTable[size_t(i)] = float(i) / float(kLast);
}

void ResetGainTables(BasicToneState& state)
{
    std::fill(state.firstGainTable.begin(), state.firstGainTable.end(), 1.0f);
    std::fill(state.secondGainTable.begin(), state.secondGainTable.end(), 1.0f);
}
