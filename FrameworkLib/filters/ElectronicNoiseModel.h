#pragma once

#include "CameraNoiseData.h"
#include "FloatTable.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// The electronic noise of one camera's linear raw samples at one ISO. From the
// sensor data it derives the constants of one pixel (pitch, fill factor, full
// well, the noise before and after the ISO gain), and from these three
// per-channel tables of the noise at every code value, optionally re-indexed
// by the RLSE code, and a noise factor per pyramid level or image scale.
//
// Noise is held as variances in squared code values unless
// tablesHoldVariances is false. The noise filters read the public fields
// directly. A model owns its tables and is never copied whole: copyTo loads
// another model from this one's camera and ISO.
class ElectronicNoiseModel
{
public:
    ElectronicNoiseModel();
    ElectronicNoiseModel(ElectronicNoiseModel const&) = delete;
    ElectronicNoiseModel& operator=(ElectronicNoiseModel const&) = delete;

    // Loads a camera and derives the pixel constants. Values that would make
    // them infinite or undefined (pixel counts, sensor sizes, ISOs or dynamic
    // ranges that are not positive and finite) are replaced: the pitch by the
    // reference pixel's, the others by those of a default CameraNoiseData.
    // False when anything was replaced.
    bool setCameraData(CameraNoiseData const& data);
    bool setCameraData(int xPixels, int yPixels, float sensorWidth, float sensorHeight, float baseISO,
                       float baseDR, float highISO, float highDR, float pixelDeadDim);
    CameraNoiseData& getCameraData(CameraNoiseData& data) const;
    void setHighIsoPoint(float highDR, float highISO);

    // Stores the full-scale code value and the ISO, derives the ISO constants
    // and rebuilds the linear variance tables. A full scale or ISO that is not
    // positive (65535, the base ISO) is replaced and reported as false.
    bool setIso(int maxCodeValue, float iso);
    bool updateIso(float iso);
    // Linear variance tables: tableDomain becomes 0 and the tables hold
    // variances, whatever they held before.
    bool buildTables();
    bool setScaleFactor(int level, float scale);

    // Re-indexes linear variance tables by the RLSE code: false, changing
    // nothing, when the tables are not built or not linear variances.
    bool convertToLog(float const multipliers[3], float const matrix[9]);
    bool convertToLog();
    bool convertToLogPerChannel();
    // False when the tables are not built.
    bool toStandardDeviations();
    bool toVariances();
    bool snrThresholds(float threshold, int& channel0, int& channel1, int& channel2) const;

    bool copyTo(ElectronicNoiseModel& other) const;
    bool copyToLog(float const multipliers[3], float const matrix[9], ElectronicNoiseModel& other) const;

    float pixelPitchFromSensorSize(int xPixels, int yPixels, float sensorWidth, float sensorHeight) const;
    float pixelPitchFromCropFactor(int xPixels, int yPixels, float cropFactor) const;
    float fillFactorFor(float pitch, float deadDim) const;
    float fullWellFor(float pitch, float fillFactor) const;
    float isoGainFor(float iso) const { return iso / baseISO; }
    float fullWellAtIsoFor(float iso) const { return fullWellElectrons / (iso / baseISO); }
    float noiseForDynamicRange(float dr) const;
    static float inverseSquareRoot(float x);
    float varianceAt(int codeValue) const { return float(codeValue) * codeValuesPerElectron + readVarianceCodeValues; }
    float electronVarianceAt(int codeValue) const { return float(codeValue) / codeValuesPerElectron + readVarianceElectrons; }
    static float rlseCodesPerStop();
    bool hasTables() const { return noiseData[0] && noiseData[1] && noiseData[2]; }

    // Text reports; a null stream is standard output.
    bool printCameraData(FILE* stream) const;
    void printNoiseReport(FILE* stream) const;
    bool writeNoiseReport(char const* path, char const* mode) const;
    // The noise at six sample levels for another ISO, from the model's
    // formula; the model itself is left as it is.
    bool printIsoReport(float iso, FILE* stream = nullptr) const;

    char make[2048] = {};
    char model[2048] = {};
    std::vector<float> levelNoiseFactors;
    float levelNoiseGrowth = 1.0f;
    float scaleNoiseFactor = 1.0f;
    float scaleNoiseFactorSquared = 1.0f;
    float referenceFullWell = 65700.0f;
    float referencePixelPitch = 6.3923f;
    float defaultPixelDeadDim = 0.25f;
    float referenceFillFactor = 0.9233f;
    float pixelPitch = 0.0f;
    float pixelDeadDim = 0.0f;
    float fillFactor = 0.0f;
    float baseDR = 0.0f;
    float highDR = 0.0f;
    float baseISO = 100.0f;
    float highISO = 3200.0f;
    int32_t xPixels = 0;
    int32_t yPixels = 0;
    float sensorWidth = 0.0f;
    float sensorHeight = 0.0f;
    float fullWellScale = 1.0f;
    float fullWellElectrons = 0.0f;
    float amplifierElectrons = 0.0f;
    float readoutElectrons = 0.0f;
    float codeValuesPerElectron = 0.0f;
    float readVarianceCodeValues = 0.0f;
    float readVarianceElectrons = 0.0f;
    float iso = 0.0f;
    float isoGain = 0.0f;
    float fullWellAtIso = 0.0f;
    float maxCodeValue = 65535.0f;
    int32_t tableDomain = 0; // 0 linear code value, 1 RLSE (convertToLog), 3 RLSE (per channel)
    FloatTable noiseTables[3];
    float* noiseData[3] = {nullptr, nullptr, nullptr};
    bool tablesHoldVariances = true;
    int32_t reportRangeEnd = 65635;
    int32_t reportRangeStart = 0;
    int32_t tableSize = 65536;

private:
    struct IsoConstants
    {
        float iso, isoGain, fullWellAtIso, codeValuesPerElectron, readVarianceElectrons, readVarianceCodeValues;
    };
    IsoConstants isoConstantsFor(float iso) const;
    void derivePixelConstants();
    void deriveReadoutElectrons();
    bool convertToRLSE(float const multipliers[3], float const matrix[9], bool perChannel);
    void printNoiseRowHeader(FILE* out) const;
};
