/*
 * Turns a camera's sensor size, ISOs and dynamic ranges into tables of noise variance per code
 * value. setCameraData derives the constants of one pixel, setIso turns them into constants for an
 * ISO and a full scale and builds three tables, one per channel, and the convertToLog variants
 * re-index those by RLSE code. The steps run in that order because each reads fields the one
 * before it stored. noiseData points into noiseTables, while tableDomain and tablesHoldVariances
 * record what the entries currently mean.
 */
#include "ElectronicNoiseModel.h"

#include "ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Growth of the noise factor from one pyramid level to the next, levels 1..15.
constexpr float kLevelGrowth[15] = {1.28f, 1.41f, 1.65f, 1.75f, 1.85f, 1.9f, 1.95f, 2.0f,
                                    2.0f,  2.0f,  2.0f,  2.0f,  2.0f,  2.0f, 2.0f};
// With unit multipliers and the identity matrix, convertToRLSE takes each channel's noise from its
// own table alone.
constexpr float kOnes[3] = {1.0f, 1.0f, 1.0f};
constexpr float kIdentity[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

bool positiveFinite(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

// Copies at most 255 bytes into the first 256 of a field, zero-filled.
void copyText(char* field, size_t fieldSize, char const* text)
{
    // Clearing the whole field first removes the rest of a longer earlier name and supplies the
    // terminating zero.
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text, strnlen(text, std::min<size_t>(fieldSize, 256) - 1));
}
} // namespace

ElectronicNoiseModel::ElectronicNoiseModel() = default;

bool ElectronicNoiseModel::setCameraData(CameraNoiseData const& data)
{
    copyText(make, sizeof make, data.make);
    copyText(model, sizeof model, data.model);
    return setCameraData(data.xPixels, data.yPixels, data.sensorWidth, data.sensorHeight, data.baseISO, data.baseDR,
                         data.highISO, data.highDR, data.pixelDeadDim);
}

bool ElectronicNoiseModel::setCameraData(int xPix, int yPix, float width, float height, float base, float baseRange,
                                         float high, float highRange, float deadDim)
{
    CameraNoiseData const defaults;
    bool const sized = xPix > 0 && yPix > 0 && positiveFinite(width) && positiveFinite(height);
    // The two ISOs are replaced as a pair, and so are the two ranges: one unusable value discards
    // both, so a given value is never combined with a default one.
    bool const isosGiven = positiveFinite(base) && positiveFinite(high);
    bool const rangesGiven = positiveFinite(baseRange) && positiveFinite(highRange);
    // Pixel counts and sensor size are stored as given even when unusable, so getCameraData
    // returns them and a model loaded from that data falls back in the same way.
    xPixels = xPix;
    yPixels = yPix;
    sensorWidth = width;
    sensorHeight = height;
    baseISO = isosGiven ? base : defaults.baseISO;
    highISO = isosGiven ? high : defaults.highISO;
    baseDR = rangesGiven ? baseRange : defaults.baseDR;
    highDR = rangesGiven ? highRange : defaults.highDR;
    pixelDeadDim = deadDim > 0.0f && std::isfinite(deadDim) ? deadDim : defaultPixelDeadDim;

    // Without a usable sensor size the camera gets the reference pixel.
    pixelPitch = sized ? pixelPitchFromSensorSize(xPix, yPix, width, height) : referencePixelPitch;
    // The fill factor squares pitch minus dead width, so a dead width above the pitch would still
    // give a positive result. It is caught here and replaced by the default, or by 0 when the
    // default does not fit either, which makes the fill factor 1.
    bool const deadFits = pixelDeadDim < pixelPitch;
    if (!deadFits)
        pixelDeadDim = defaultPixelDeadDim < pixelPitch ? defaultPixelDeadDim : 0.0f;
    derivePixelConstants();
    return sized && isosGiven && rangesGiven && deadFits && std::isfinite(fullWellElectrons) && fullWellElectrons > 0.0f;
}

// The order matters: fullWellFor needs the fill factor, noiseForDynamicRange reads
// fullWellElectrons, and the readout noise needs both the full well and the amplifier noise. A
// pitch of 5 with a dead width of 0.25 gives a fill factor of 4.75 * 4.75 / 25 = 0.9025.
void ElectronicNoiseModel::derivePixelConstants()
{
    float const d = pixelDeadDim;
    fillFactor = (pixelPitch - d) * (pixelPitch - d) / (pixelPitch * pixelPitch);
    fullWellElectrons = fullWellFor(pixelPitch, fillFactor);
    amplifierElectrons = noiseForDynamicRange(baseDR);
    deriveReadoutElectrons();
    codeValuesPerElectron = 1.0f / std::sqrt(fullWellElectrons);
}

// Splits the noise at the high ISO into a part that shrinks with gain and a part that does not.
// With a full well of 64000, ISOs 100 and 3200, highDR 8 and amplifier noise 15.6, g is 32, n is
// 64000 / 256 / 32 = 7.81 and a is 0.49, leaving about 7.80 for readout. When a reaches n the
// difference of squares has no positive root to take, and 0.5 is used.
void ElectronicNoiseModel::deriveReadoutElectrons()
{
    float const g = highISO / baseISO;
    float const n = float(std::exp2(-double(highDR)) * double(fullWellElectrons) / double(g));
    float const a = amplifierElectrons / g;
    readoutElectrons = a >= n ? 0.5f : std::sqrt(n * n - a * a);
}

CameraNoiseData& ElectronicNoiseModel::getCameraData(CameraNoiseData& data) const
{
    CameraNoiseData::copyName(data.make, make);
    CameraNoiseData::copyName(data.model, model);
    data.xPixels = xPixels;
    data.yPixels = yPixels;
    data.sensorWidth = sensorWidth;
    data.sensorHeight = sensorHeight;
    data.baseISO = baseISO;
    data.baseDR = baseDR;
    data.highISO = highISO;
    data.highDR = highDR;
    data.pixelDeadDim = pixelDeadDim;
    return data;
}

void ElectronicNoiseModel::setHighIsoPoint(float dr, float high)
{
    if (!positiveFinite(high) || !positiveFinite(dr))
        return;
    highISO = high;
    // highDR is changed just for the derivation and then put back, while highISO keeps its new
    // value. Constants already derived for an ISO do not follow until updateIso or setIso runs
    // again.
    float const kept = highDR;
    highDR = dr;
    deriveReadoutElectrons();
    highDR = kept;
}

// Changes no member, so a report can evaluate another ISO. A full well of 64000 at four times the
// base ISO becomes 16000 electrons, and a full scale of 65535 then gives about 4.1 code values per
// electron. The amplifier noise is divided by the gain, the readout noise is not, and independent
// noises add as squares.
ElectronicNoiseModel::IsoConstants ElectronicNoiseModel::isoConstantsFor(float isoValue) const
{
    IsoConstants c;
    c.iso = isoValue;
    c.isoGain = isoValue / baseISO;
    c.fullWellAtIso = fullWellElectrons / c.isoGain;
    c.codeValuesPerElectron = maxCodeValue / c.fullWellAtIso;
    float const amplifier = amplifierElectrons / c.isoGain;
    c.readVarianceElectrons = amplifier * amplifier + readoutElectrons * readoutElectrons;
    c.readVarianceCodeValues = c.codeValuesPerElectron * c.codeValuesPerElectron * c.readVarianceElectrons;
    return c;
}

// Refreshes the ISO constants but not the tables, which keep describing the former ISO until
// buildTables runs.
bool ElectronicNoiseModel::updateIso(float isoValue)
{
    bool const given = positiveFinite(isoValue);
    IsoConstants const c = isoConstantsFor(given ? isoValue : baseISO);
    iso = c.iso;
    isoGain = c.isoGain;
    fullWellAtIso = c.fullWellAtIso;
    codeValuesPerElectron = c.codeValuesPerElectron;
    readVarianceElectrons = c.readVarianceElectrons;
    readVarianceCodeValues = c.readVarianceCodeValues;
    return given;
}

bool ElectronicNoiseModel::setIso(int maxCode, float isoValue)
{
    bool const codeGiven = maxCode > 0;
    // Must be set before updateIso, which derives the code values per electron from it.
    maxCodeValue = codeGiven ? float(maxCode) : 65535.0f;
    bool const isoGiven = updateIso(isoValue);
    buildTables();
    return codeGiven && isoGiven;
}

bool ElectronicNoiseModel::buildTables()
{
    for (int t = 0; t < 3; ++t)
    {
        noiseTables[t].Init(tableSize, maxCodeValue);
        // Init may have given the table new storage, so the pointer is fetched again after it.
        noiseData[t] = noiseTables[t].data;
    }
    int const n = std::min(tableSize, noiseTables[0].size);
    // Shot noise variance in electrons equals the signal in electrons, so in squared code values
    // it is the code value times codeValuesPerElectron. At 4 codes per electron, code 1000 is 250
    // electrons, and 250 * 16 = 4000 = 1000 * 4.
    for (int i = 0; i < n; ++i)
        noiseData[0][i] = float(i) * codeValuesPerElectron + readVarianceCodeValues;
    for (int t = 1; t < 3; ++t)
        std::copy(noiseData[0], noiseData[0] + n, noiseData[t]);

    // The factors compound from level to level: with a levelNoiseGrowth of 1 they run 1, 1.28,
    // 1.28 * 1.41 = 1.80 and so on.
    levelNoiseFactors.assign(16, 1.0f);
    for (int level = 1; level < 16; ++level)
        levelNoiseFactors[size_t(level)] = levelNoiseFactors[size_t(level) - 1] * (kLevelGrowth[level - 1] * levelNoiseGrowth);

    // The tables are linear variances again, whatever they were converted to.
    tableDomain = 0;
    tablesHoldVariances = true;
    return true;
}

bool ElectronicNoiseModel::setScaleFactor(int level, float scale)
{
    if (levelNoiseFactors.empty())
        return true;
    // Written as a negation so that a NaN scale is refused too.
    if (!(scale >= 1.0f) || level < 0)
        return false;
    int const count = int(levelNoiseFactors.size());
    // Level and scale are two ways to give the same position, and the larger wins. Level 0 with
    // scale 3 gives x = 1.585, so i is 1, t is 0.585 and the factor is 0.415 * 1.28 + 0.585 * 1.80
    // = 1.59.
    float const x = std::max(float(level), std::log2(scale));
    int i = x > 0.0f ? int(x) : 0;
    // Stopping at count - 2 keeps i + 1 inside the vector. A position past the last level then has
    // t above 1 and extends the last segment linearly.
    i = std::max(0, std::min(i, count - 2));
    float const t = x - float(i);
    float const a = levelNoiseFactors[size_t(i)];
    float const b = count > 1 ? levelNoiseFactors[size_t(i) + 1] : a;
    scaleNoiseFactor = (1.0f - t) * a + t * b;
    scaleNoiseFactorSquared = scaleNoiseFactor * scaleNoiseFactor;
    return true;
}

bool ElectronicNoiseModel::convertToLog(float const multipliers[3], float const matrix[9])
{
    return convertToRLSE(multipliers, matrix, false);
}

bool ElectronicNoiseModel::convertToLog()
{
    return convertToRLSE(kOnes, kIdentity, false);
}

bool ElectronicNoiseModel::convertToLogPerChannel()
{
    return convertToRLSE(kOnes, kIdentity, true);
}

bool ElectronicNoiseModel::convertToRLSE(float const multipliers[3], float const matrix[9], bool perChannel)
{
    using CSC = ColorSpaceConversion;
    if (tableDomain != 0 || !tablesHoldVariances || !hasTables() || tableSize < 2)
        return false;
    int const n = tableSize;
    float const m = float(n - 1);
    int const low = int(CSC::RLSE_code_low);
    int const high = int(CSC::RLSE_code_white);
    // The loop below also fills the entry after the white code, so that index must exist.
    if (high + 1 >= n)
        return false;
    float const white = CSC::RLSE_linear_white;
    // Each result can draw on all three source tables, so nothing is written back to noiseData
    // until all codes are done.
    std::unique_ptr<float[]> scratch[3];
    for (auto& s : scratch)
        s.reset(new float[size_t(n)]);

    for (int c = low; c <= high + 1; ++c)
    {
        // For each RLSE code, finds the linear table position it stands for, moves up by one
        // standard deviation there and converts back. The distance travelled in codes is the
        // noise, and its square is stored. Dividing by the multiplier undoes the channel's scaling
        // before the lookup, and multiplying restores it afterwards.
        float const v = CSC::RLSEToCameraValue(float(c));
        for (int j = 0; j < 3; ++j)
        {
            float const p = ((v / multipliers[j]) / white) * m;
            // NaN-safe: only a position that compares as inside gives an index above 0.
            int i = p > 0.0f ? (p < float(n) ? int(p) : n - 1) : 0;
            i = std::min(i, n - 1);
            float const* row = matrix + 3 * j;
            // The variance of a weighted sum of independent noises uses squared weights: weights
            // 0.5, 0.5, 0 on variances of 100 give 50.
            float const variance = row[0] * row[0] * noiseData[0][i] + row[1] * row[1] * noiseData[1][i] +
                                   row[2] * row[2] * noiseData[2][i];
            float const s = std::sqrt(variance);
            float const y = ((p + s) / m) * white * multipliers[j];
            float const d = CSC::cameraToRLSEValue(y) - float(c);
            scratch[j][c] = d * d;
        }
    }
    for (int j = 0; j < 3; ++j)
    {
        // Codes outside the computed range repeat the nearest computed entry, so the whole table
        // holds defined values.
        std::fill(scratch[j].get(), scratch[j].get() + low, scratch[j][low]);
        std::fill(scratch[j].get() + high + 2, scratch[j].get() + n, scratch[j][high + 1]);
        std::copy(scratch[j].get(), scratch[j].get() + n, noiseData[j]);
    }
    tableDomain = perChannel ? 3 : 1;
    return true;
}

bool ElectronicNoiseModel::toStandardDeviations()
{
    if (!hasTables())
        return false;
    // The flag keeps a repeated call from taking the root twice. convertToRLSE refuses tables in
    // this state, so any conversion has to come first or follow toVariances.
    if (tablesHoldVariances)
    {
        for (auto* t : noiseData)
            for (int i = 0; i < tableSize; ++i)
                t[i] = std::sqrt(t[i]);
        tablesHoldVariances = false;
    }
    return true;
}

bool ElectronicNoiseModel::toVariances()
{
    if (!hasTables())
        return false;
    if (!tablesHoldVariances)
    {
        for (auto* t : noiseData)
            for (int i = 0; i < tableSize; ++i)
                t[i] = t[i] * t[i];
        tablesHoldVariances = true;
    }
    return true;
}

// Finds the last code before the signal-to-noise ratio first exceeds the threshold, or the last
// table entry if it never does. It takes the root itself, so it expects variances. With a variance
// equal to the code value and a threshold of 10, code 101 is the first above it and 100 is
// returned.
bool ElectronicNoiseModel::snrThresholds(float threshold, int& channel0, int& channel1, int& channel2) const
{
    int* results[3] = {&channel0, &channel1, &channel2};
    for (int* r : results)
        *r = 0;
    if (tableSize <= 0)
        return true;
    if (!hasTables())
        return false;
    for (int t = 0; t < 3; ++t)
    {
        int found = -1;
        for (int j = 0; j < tableSize && found < 0; ++j)
            if (float(j) / std::sqrt(noiseData[t][j]) > threshold)
                found = j;
        *results[t] = found < 0 ? tableSize - 1 : std::max(0, found - 1);
    }
    return true;
}

// The target gets fresh linear variance tables, whatever domain this model's tables are in. Its
// tableSize, levelNoiseGrowth and reference constants stay its own.
bool ElectronicNoiseModel::copyTo(ElectronicNoiseModel& other) const
{
    if (&other == this)
        return true;
    CameraNoiseData data;
    other.setCameraData(getCameraData(data));
    other.maxCodeValue = std::trunc(maxCodeValue);
    other.updateIso(iso);
    other.buildTables();
    return true;
}

// copyTo leaves the linear variances that convertToLog requires. When other is this model, copyTo
// returns at once and the present tables are converted.
bool ElectronicNoiseModel::copyToLog(float const multipliers[3], float const matrix[9], ElectronicNoiseModel& other) const
{
    copyTo(other);
    return other.convertToLog(multipliers, matrix);
}

float ElectronicNoiseModel::pixelPitchFromSensorSize(int xPix, int yPix, float width, float height) const
{
    // The pixel count in 64 bits: profile-supplied counts can overflow 32.
    float const pixels = float(int64_t(xPix) * int64_t(yPix));
    // The factor 1000 turns millimetres into micrometres: 36 x 24 mm over 6000 x 4000 pixels gives
    // 6.
    return 1000.0f * std::sqrt(width * height / pixels);
}

float ElectronicNoiseModel::pixelPitchFromCropFactor(int xPix, int yPix, float cropFactor) const
{
    float const pixels = float(int64_t(xPix) * int64_t(yPix));
    // The quotient takes the place of width times height: a crop factor of 1.5 gives an area of
    // 384, and 24 million pixels then have a pitch of 4.
    return 1000.0f * std::sqrt((864.0f / (cropFactor * cropFactor)) / pixels);
}

float ElectronicNoiseModel::fillFactorFor(float pitch, float deadDim) const
{
    // A dead width of 0 selects the default here, whereas derivePixelConstants takes a stored 0
    // literally.
    float const d = deadDim == 0.0f ? defaultPixelDeadDim : deadDim;
    return (pitch - d) * (pitch - d) / (pitch * pitch);
}

// Scales the reference full well by pixel area and relative fill factor, so twice the pitch at the
// same fill holds four times the electrons.
float ElectronicNoiseModel::fullWellFor(float pitch, float fill) const
{
    float const relative = pitch / referencePixelPitch;
    return (fill / referenceFillFactor) * ((relative * relative) * (fullWellScale * referenceFullWell));
}

// Each further stop of range halves the noise: 64000 electrons at 12 stops give 64000 / 4096 =
// 15.6.
float ElectronicNoiseModel::noiseForDynamicRange(float dr) const
{
    return float(std::exp2(-double(dr)) * double(fullWellElectrons));
}

float ElectronicNoiseModel::inverseSquareRoot(float x)
{
    return 1.0f / std::sqrt(x);
}

float ElectronicNoiseModel::rlseCodesPerStop()
{
    return ColorSpaceConversion::RLSE_codes_per_stop;
}
