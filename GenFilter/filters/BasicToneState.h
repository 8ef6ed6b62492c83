#pragma once

#include <memory>
#include <vector>

// The tone record of the basic panel: the highlight soft clip (identity up to
// the knee, then a roll-off that reaches 1 at the white level), vibrance and
// saturation with their tables, the exposure gain of strongly negative
// exposures and shares of the process-wide tone tables. The basic panel
// stage prepares it before its pixel tasks start; the tasks only read it.
// The operations below take no lock.
class BasicToneState
{
public:
    static constexpr int kEntries = 65536;

    float vibrance = 0.0f;
    float saturation = 0.0f;
    // Top of the soft clip's input range and the exponent of its roll-off;
    // the soft clip acts only while it is above 1.
    float whiteLevel = 1.0f;
    // The soft clip does nothing while this is 1 or more.
    float bypass = 0.0f;
    // White input level and reciprocal tone gain (see SetNegativeEvGain).
    float exposureGain[2] = {1.0f, 1.0f};
    float vibranceMatrix[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    float knee = 0.6f;
    std::vector<float> firstGainTable = std::vector<float>(kEntries, 0.0f);
    std::vector<float> secondGainTable = std::vector<float>(kEntries, 0.0f);
    // Maps [0, whiteLevel] onto [0, 1]; entry i holds the input i / 65535 * whiteLevel.
    std::vector<float> softClipTable = IdentityTable();
    // (i / 65535)^(1/3), filled by the first non-zero vibrance.
    std::vector<float> cubeRootTable;
    std::shared_ptr<std::vector<int>> forwardToneTable;
    std::shared_ptr<std::vector<int>> inverseToneTable;

    static std::vector<float> IdentityTable();
};

// Shares of the process-wide tone table and its inverse (built once).
std::shared_ptr<std::vector<int>> SharedToneTable();
std::shared_ptr<std::vector<int>> SharedInverseToneTable();

// x through the soft clip: x itself while the white level is at most 1 or
// the bypass is 1 or more; else 0 at or below 0 (NaN included), 1 at or
// above the white level, the table interpolated between.
float SoftClip(BasicToneState const& state, float x);
// Stores a knee inside (0, 1), a white level above 1 and a positive bypass,
// ignoring other values, and rebuilds the table when the new white level is
// above 1, the new bypass below 1 and the stored white level above the knee.
void SetSoftClip(BasicToneState& state, float whiteLevel, float knee, float bypass);
void RebuildSoftClipTable(BasicToneState& state);
// Five consecutive values through SoftClip, in place.
void SoftClipFive(BasicToneState const& state, float* values);
// Stores both; a vibrance of magnitude 1e-6 or more also fills the cube-root
// table and the vibrance matrix.
void SetVibranceAndSaturation(BasicToneState& state, float vibrance, float saturation);
// The tone of exposure e (clamped to [-5, 0]; 0 is the identity) at x: a
// straight slope up to 0.25, then a quadratic that reaches the exposure's
// white value at 1. whiteInput, when given, receives the input at which the
// quadratic reaches 1 (1 for exposures of -1 and above); it is not written
// for e == 0.
double NegativeEvTone(double x, double exposure, double* whiteInput = nullptr);
// The exposure gain pair for exposure e; returns the white input level.
float SetNegativeEvGain(BasicToneState& state, float exposure);
// Grows the gain and soft-clip tables to full size and makes the soft clip the identity.
void InitToneTables(BasicToneState& state);
// Every gain 1.
void ResetGainTables(BasicToneState& state);
