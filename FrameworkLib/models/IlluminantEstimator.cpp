/*
 * Estimates an image's white point as a weighted mean of its pixels' gm and ill values. reset must
 * run first, as it supplies the tools and the strengths. estimate then prepares the image planes,
 * chooses a parameter set from flash and brightness, and lets estimateWithSet leave the result in
 * p_gm and p_ill. From these come whiteX and whiteY, and from them temperature and tint.
 */
#include "IlluminantEstimator.h"

#include "AutoAnalysisTools.h"
#include "BFImageBuffer.h"
#include "CheckedSaveFile.h"
#include "ColorSpaceConversion.h"
#include "DngTemperature.h"
#include "ImagingAlgorithm.h"
#include "OwnFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kIlluminants[15][2] = {
    {0.52668, 0.4133},  {0.47699, 0.41368}, {0.43693, 0.40407}, {0.4053, 0.39072},  {0.38044, 0.37675},
    {0.36079, 0.37},    {0.3451, 0.35811},  {0.33243, 0.34746}, {0.32208, 0.33175}, {0.31352, 0.32363},
    {0.30637, 0.31651}, {0.30033, 0.31026}, {0.29519, 0.30476}, {0.29076, 0.2999},  {0.28692, 0.30138}};

}  // namespace

IlluminantEstimator::IlluminantEstimator() : colorConversion(&ColorSpaceConversion::instance())
{
    initialize();
}

void IlluminantEstimator::initialize()
{
    // Copies 15 rows of 2 values as one flat run of 30, so illuminantTable must have the same
    // shape.
    std::copy(&kIlluminants[0][0], &kIlluminants[0][0] + 30, &illuminantTable[0][0]);
    noCaptureSet.set(true, 0.0f, 0.0f, 0.072f, 0.072f, 0.1f, 0.75f, 0.4f);
    flashSet.set(false, 0.0f, 0.03f, 0.072f, 0.072f, 0.0f, 0.75f, 0.0f);
    nightSet.set(false, 0.0f, 0.0f, 0.072f, 0.072f, 0.1f, 0.75f, 0.0f);
    dimSet.set(true, 0.0f, 0.0f, 0.072f, 0.135f, 0.1f, 0.75f, 1.5f);
    brightSet.set(false, 0.0f, 0.03f, 0.072f, 0.072f, 0.1f, 0.5f, 0.0f);
    daylightSet.set(false, 0.0f, 0.0f, 0.072f, 0.072f, 0.0f, 0.75f, 0.0f);
    midSet.set(true, 0.0f, 0.0f, 0.135f, 0.135f, 0.2f, 0.75f, 0.5f);
    auto target = [this](IlluminantParameterSet& set, int entry) {
        float gm = 0.0f, ill = 0.0f;
        xyToGmIll(illuminantTable[entry][0], illuminantTable[entry][1], gm, ill);
        set.setTarget(gm, ill);
    };
    target(noCaptureSet, 7);
    target(flashSet, 8);
    target(brightSet, 9);
    target(daylightSet, 9);
    // Entry 6 is the white point until an estimate replaces it; reset returns to it.
    whiteX = illuminantTable[6][0];
    whiteY = illuminantTable[6][1];
    updateTemperature();
}

// Builds XYZ from the chromaticity with Y fixed at 0.5, so y must not be zero. For x 0.3451 and y
// 0.35811, X is about 0.482 and Z about 0.414. The brightness that comes back is dropped.
void IlluminantEstimator::xyToGmIll(double x, double y, float& gm, float& ill) const
{
    float r, g, b, brightness;
    colorConversion->XYZToRLSEPixel(r, g, b, float(0.5 * x / y), 0.5f, float(0.5 * (1.0 - x - y) / y));
    // Held to the codes' range as the image conversion holds them.
    auto held = [](float v) { return std::min(std::max(v, 0.0f), float(ColorSpaceConversion::RLSE_code_max)); };
    colorConversion->RLSEToLCCMeanPixel(&brightness, &gm, &ill, held(r), held(g), held(b));
}

void IlluminantEstimator::gmIllToXY(float gm, float ill, double& x, double& y) const
{
    float r, g, b, X, Y, Z;
    // gm and ill alone do not fix a colour, so a brightness is added: the tools' target level, or
    // a constant grey before reset has supplied them.
    float const level = tools ? tools->targetLevel : ColorSpaceConversion::RLSE_code_grey18;
    colorConversion->LCCMeanToRLSEPixel(&r, &g, &b, level, gm, ill);
    colorConversion->RLSEToXYZPixel(X, Y, Z, r, g, b);
    double const sum = double(X) + double(Y) + double(Z);
    x = double(X) / sum;
    y = double(Y) / sum;
}

void IlluminantEstimator::updateTemperature()
{
    DngTemperature::xyToTemperatureTint(whiteX, whiteY, temperature, tint);
}

// A fraction of 0.5 gives strength 1, which leaves the estimate as measured; 0 suppresses it and 1
// doubles it. Only the address of the tools is kept, so they must outlive the later call of
// estimate.
bool IlluminantEstimator::reset(AutoAnalysisTools& tools_, float illFraction, float gmFraction)
{
    illStrength = std::min(std::max(2.0f * illFraction, 0.0f), 2.0f);
    gmStrength = std::min(std::max(2.0f * gmFraction, 0.0f), 2.0f);
    tools = &tools_;
    p_gm = p_ill = 0.0f;
    whiteX = illuminantTable[6][0];
    whiteY = illuminantTable[6][1];
    updateTemperature();
    return true;
}

bool IlluminantEstimator::estimate()
{
    diagnosticText.clear();
    // estimateWithSet reads these three planes without testing them, so a failure has to end here.
    // The previous white point then stays in place.
    if (!tools || !tools->calc_vspace() || !tools->calc_gaussian() || !tools->calc_edge_mask())
        return false;
    tools->calc_highlightColor(0.01f);
    CaptureInfo const& capture = tools->capture;
    if (capture.hasExposure())
    {
        // Must precede the branches below, which read tools->brightnessValue.
        tools->calc_brightnessValue();
        if (capture.flashFired())
        {
            if (capture.brightnessValue())
                estimateFlash();
            else
                estimateFlashUnknownBrightness();
        }
        else
            estimateByBrightness();
    }
    else
        estimateWithSet(noCaptureSet);
    gmIllToXY(p_gm, p_ill, whiteX, whiteY);
    updateTemperature();
    if (diagnostics)
        appendDiagnostics(diagnosticText);
    return true;
}

void IlluminantEstimator::diagnosticLine(char const* label, double value)
{
    diagnosticText += QString::asprintf("%-20s%6.3f\n", label, value).toUtf8();
}

void IlluminantEstimator::diagnosticFlag(char const* label, bool value)
{
    diagnosticText += QString::asprintf("%-20s%d\n", label, int(value)).toUtf8();
}

bool IlluminantEstimator::appendDiagnostics(QByteArray const& text) const
{
    QString const folder = ImagingAlgorithm::dumpFolder();
    if (folder.isEmpty())
        return false;
    // Only a plain name: nothing that leads out of the dump folder.
    QString const name = diagnosticsFile;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains('/') ||
        name.contains('\\') || QDir::isAbsolutePath(name))
    {
        qWarning().noquote() << "Illuminant estimate: refused the diagnostics file name" << name;
        return false;
    }
    QString const path = QDir(folder).filePath(name);
    QByteArray contents;
    QFile existing(path);
    // Comes before the existence test, so that the test sees the path as this call leaves it.
    OwnFile::setAsideIfForeign(path);
    if (existing.exists())
    {
        // The old contents are written again ahead of the new text, so a failed read must stop
        // here or the earlier entries would be lost.
        if (!OwnFile::open(existing, QIODevice::ReadOnly))
            return false;
        contents = existing.readAll();
        existing.close();
    }
    contents += text;
    CheckedSaveFile file(path);
    // commit is reached only after the open succeeded and every byte was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
    {
        qWarning().noquote() << "Illuminant estimate: could not write" << path;
        return false;
    }
    return true;
}

// Uses plain sets inside some brightness bands and blends neighbours in the others. If b[2] is 2
// and b[3] is 4, a bv of 3 mixes midSet and dimSet with 0.5. A blend runs only when bv lies
// between its two limits, so the divisor is above zero.
IlluminantParameterSet IlluminantEstimator::setForBrightness(float bv) const
{
    float const* b = bvBreaks;
    float const m = 0.5f * (b[0] + b[1]);
    float const daylight = 0.5f * (b[4] + b[5]);
    auto blend = IlluminantParameterSet::interpolate;
    if (bv < m)
        return nightSet;
    if (bv < b[1])
        return blend((bv - m) / (b[1] - m), dimSet, nightSet);
    if (bv < b[2])
        return dimSet;
    if (bv < b[3])
        return blend((bv - b[2]) / (b[3] - b[2]), midSet, dimSet);
    if (bv < b[4])
        return blend((bv - b[3]) / (b[4] - b[3]), brightSet, midSet);
    if (bv < daylight)
        return blend((bv - b[4]) / (daylight - b[4]), daylightSet, brightSet);
    return daylightSet;
}

bool IlluminantEstimator::estimateByBrightness()
{
    if (diagnostics)
        diagnosticText += QString::asprintf("bv = %6.3f\n", double(tools->brightnessValue)).toUtf8();
    bool const done = estimateWithSet(setForBrightness(tools->brightnessValue));
    if (diagnostics)
        diagnosticText += QString::asprintf("gm =  %6.3f    ill = %6.3f\n", double(p_gm), double(p_ill)).toUtf8();
    return done;
}

bool IlluminantEstimator::estimateFlash()
{
    std::optional<float> const camera = tools->capture.brightnessValue();
    // A computed brightness more than 2 above the camera's value is taken as light from the flash.
    // With 5 computed, a camera value of 2.5 selects flashSet, while 3 differs by exactly 2 and
    // goes by brightness.
    if (camera && tools->brightnessValue - *camera > 2.0f)
        return estimateWithSet(flashSet);
    return estimateByBrightness();
}

bool IlluminantEstimator::estimateFlashUnknownBrightness()
{
    float const bv = tools->brightnessValue;
    if (bv < bvBreaks[3])
    {
        // If the break is 4, a bv of 1 gives 0.25; a negative bv is held at 0.
        float const t = std::min(std::max(bv / bvBreaks[3], 0.0f), 1.0f);
        return estimateWithSet(IlluminantParameterSet::interpolate(t, daylightSet, flashSet));
    }
    return estimateWithSet(daylightSet);
}

bool IlluminantEstimator::estimateWithSet(IlluminantParameterSet set)
{
    lastSet = set;
    // The set's widths and radius are in stops; this scales them to the code values of the pixels.
    double const s = tools->codeValuesPerStop;
    if (useBrightHalf)
        tools->calc_meanLuminance();
    BFImageBufferPtr const& vspace = tools->vspace;
    double const gmWidth = set.gmSigma * s, illWidth = set.illSigma * s;
    double const hue = set.beakHue * kPi / 180.0, spread = set.beakHueSpread * kPi / 180.0;
    double const radius = set.beakRadius * s;
    double wsum = 0.0, gsum = 0.0, isum = 0.0;
    for (int y = vspace->area.top; y < vspace->area.bottom; ++y)
        for (int x = vspace->area.left; x < vspace->area.right; ++x)
        {
            float const* p = TypedSample<float>(*vspace, x, y, 0);
            if (useBrightHalf && p[0] < tools->meanLuminance)
                continue;
            if (useEdge && *TypedSample<float>(*tools->edgeMask, x, y, 0) < 0.01f)
                continue;
            // The offsets stay in the averaged values, so they shift the result as well as the
            // centre of the weighting.
            double const g = double(p[1]) + set.gm_o, i = double(p[2]) + set.ill_o;
            // One gmWidth from the centre along g, the exponential is 0.607; with a minWeight of
            // 0.1 the weight becomes 0.646.
            double w = std::exp(-g * g / (2.0 * gmWidth * gmWidth) - i * i / (2.0 * illWidth * illWidth));
            w = set.minWeight + (1.0 - set.minWeight) * w;
            // Needs a negative i, so the quotient is defined and the angle lies within 90 degrees
            // either side of zero: g 1 and i -1 give 45 degrees. Angles three spreads or more away
            // are skipped, and so is a spread of zero, which would otherwise be a divisor.
            if (set.useBeak && i < 0.0)
            {
                double const a = std::atan(g / -i);
                double const d = (a - hue) * (a - hue);
                if (d < 9.0 * spread * spread && radius > 0.0)
                {
                    double wb = std::exp(-d / (2.0 * spread * spread) - (g * g + i * i) / (2.0 * radius * radius));
                    wb = set.minWeight + (1.0 - set.minWeight) * wb;
                    // The second lobe can only raise a weight, not lower it.
                    w = std::max(w, wb);
                }
            }
            if (useCenterWeighting)
                w *= *TypedSample<float>(*tools->gaussian, x, y, 0);
            wsum += w;
            gsum += w * g;
            isum += w * i;
        }
    // If no pixel passed the tests, the sums are empty and the result is 0 instead of a division
    // by zero.
    p_gm = wsum > 0.0 ? float(gsum / wsum) : 0.0f;
    p_ill = wsum > 0.0 ? float(isum / wsum) : 0.0f;
    if (diagnostics)
    {
        std::pair<char const*, float> const values[] = {
            {"minWeight", set.minWeight}, {"beakRadius", set.beakRadius}, {"beakHue", set.beakHue},
            {"beakHueSpread", set.beakHueSpread}, {"gmSigma", set.gmSigma}, {"illSigma", set.illSigma},
            {"gm_o", set.gm_o}, {"ill_o", set.ill_o}, {"target_gm", set.target_gm}, {"target_ill", set.target_ill}};
        for (auto const& v : values)
            diagnosticLine(v.first, double(v.second));
        diagnosticFlag("use beak", set.useBeak);
        diagnosticFlag("useBrightHalf", useBrightHalf);
        diagnosticFlag("useEdge", useEdge);
        diagnosticFlag("useCenterWeighting", useCenterWeighting);
        diagnosticLine("p_gm", double(p_gm));
        diagnosticLine("p_ill", double(p_ill));
        diagnosticLine("wsum", wsum);
        diagnosticText += '\n';
    }
    if (tools->highlightColorValid)
    {
        // With a blend of 0.4, a mean of 10 and a highlight of 20 give 14. The values reported
        // above are those before this step.
        p_gm = (1.0f - set.highlightBlend) * p_gm + set.highlightBlend * tools->highlightColor[0];
        p_ill = (1.0f - set.highlightBlend) * p_ill + set.highlightBlend * tools->highlightColor[1];
    }
    // Applied last, so the strengths scale the highlight's share too.
    p_gm *= gmStrength;
    p_ill *= illStrength;
    return true;
}
