#pragma once

#include "IlluminantParameterSet.h"

#include <QByteArray>
#include <QString>

class AutoAnalysisTools;
class ColorSpaceConversion;

// The colour of the light a photograph was taken under, as a weighted mean
// of its pixels' chroma on the vspace gm and ill axes, with weights chosen
// by the scene brightness and the flash; turned into a white chromaticity and
// a colour temperature with tint.
class IlluminantEstimator
{
public:
    IlluminantEstimator();

    void initialize();
    bool reset(AutoAnalysisTools& tools, float illFraction, float gmFraction);
    bool estimate();
    bool estimateWithSet(IlluminantParameterSet set);
    bool estimateByBrightness();
    bool estimateFlash();
    bool estimateFlashUnknownBrightness();
    // The set the brightness schedule picks for a brightness value.
    IlluminantParameterSet setForBrightness(float bv) const;

    // Conversions of a white among its forms.
    void xyToGmIll(double x, double y, float& gm, float& ill) const;
    void gmIllToXY(float gm, float ill, double& x, double& y) const;

    float bvBreaks[6] = {-8.0f, -5.0f, 3.0f, 6.0f, 8.0f, 10.0f};
    float illStrength = 0.5f, gmStrength = 0.5f;
    bool useBrightHalf = true;
    bool useEdge = false;
    bool useCenterWeighting = false;
    IlluminantParameterSet noCaptureSet, flashSet, nightSet, dimSet, brightSet, daylightSet, midSet;
    float p_gm = 0.0f, p_ill = 0.0f;
    double whiteX = 0.0, whiteY = 0.0;
    double illuminantTable[15][2] = {};
    double temperature = 0.0, tint = 0.0;
    // The set the last estimate used.
    IlluminantParameterSet lastSet;

    // When diagnostics is set, every estimate appends its set, switches and
    // result to diagnosticsFile, a plain file name inside the dump folder
    // (ImagingAlgorithm::dumpFolder). False when it is off, the name is not
    // a plain name or the file cannot be written; the file is replaced whole.
    bool diagnostics = false;
    QString diagnosticsFile = QStringLiteral("diagnostics.txt");
    bool appendDiagnostics(QByteArray const& text) const;

private:
    void updateTemperature();
    void diagnosticLine(char const* label, double value);
    void diagnosticFlag(char const* label, bool value);
    QByteArray diagnosticText;

    AutoAnalysisTools* tools = nullptr;
    ColorSpaceConversion* colorConversion = nullptr;
};
