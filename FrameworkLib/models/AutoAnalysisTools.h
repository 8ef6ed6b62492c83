#pragma once

#include "CaptureInfo.h"
#include "PercentileLevels.h"
#include "SpatialFilter2D.h"

class ColorSpaceConversion;

// One small analysis copy of a photograph and the maps and statistics the
// automatic adjustments are estimated from, all in RLSE code values: the
// RLSE image, its LCC and vspace forms, the channel maximum, a centre weight,
// a saturation weight, the local modulation and edge mask of the luminance,
// the percentile levels and the colour of the brightest pixels. Each map is
// made on first use per input.
class AutoAnalysisTools : public SpatialFilter2D
{
public:
    AutoAnalysisTools();
    ~AutoAnalysisTools() override;

    bool prepare() override;

    // A new float copy (samples over the maximum, maximum 1) halved with
    // a 5-tap Gaussian until its shorter side is at most 2 x target; the
    // caller's image is never returned. Empty for an empty image, or one
    // neither 16-bit nor float. Dumped as "anal" unless its shorter side is
    // under half the target.
    BFImageBufferPtr reduceToAnalysisSize(BFImageBufferPtr const& image, int target);
    static BFImageBufferPtr convolve_2x(BFImageBuffer const& image);

    // Takes image (ProPhoto 1003 or linear ProPhoto 1103, three float
    // channels) and converts it in place into RLSE; makes the LCC image.
    bool setInputImage(BFImageBufferPtr image);

    // ---- Maps
    bool calc_vspace();
    bool calc_maxes();
    bool calc_gaussian();
    bool calc_meanLuminance();
    bool calc_satWeighting();
    bool calc_modulation(BFImageBufferPtr const& source, BFImageBufferPtr const& output, int channel);
    bool calc_edge_mask();
    bool calc_highlightColor(float fraction, float* chroma = nullptr);
    // A diagnostic: the mean luminance modulation and the share of the
    // highlights (within half a stop of the top level) and of the shadows
    // (2 stops and below), pixels of strong modulation left out; written to
    // the log.
    bool calc_modulationStats();

    // ---- Statistics
    bool calc_levels();
    bool calc_dynamicRange();
    bool calc_brightnessValue();

    ColorSpaceConversion* colorConversion = nullptr;
    IntRect centerRect;
    int minAnalysisSide = 96;
    float centerInset = 0.125f;
    float centerX = 0.5f;
    float centerY = 0.6f;
    float centerSpread = 3.0f;
    int modulationWindow = 3;
    float Ethr1 = 0.4f;
    float Ethr2 = 2.0f;
    float minEdgeFraction = 0.01f;
    float codeValuesPerStop = 1000.0f;
    float targetLevel = 15526.068f;
    bool vspaceDone = false, meanDone = false, modulationDone = false, gaussianDone = false;
    bool edgeMaskDone = false, maxesDone = false, satWeightingDone = false;
    float meanLuminance = 0.0f;
    float highlightColor[2] = {0.0f, 0.0f};
    float highlightChroma = 0.0f;
    bool highlightColorValid = false;
    float Hmod = 0.0f, Harea = 0.0f, Smod = 0.0f, Sarea = 0.0f;
    float dynamicRange = 0.0f;
    PercentileLevels levels;
    CaptureInfo capture;
    float brightnessValue = 10.0f;

    BFImageBufferPtr input, lcc, vspace, maxes, gaussian, modulation, satWeighting, edgeMask;

private:
    // With the dump switch on, writes an analysis image as it is made.
    void dump(char const* name, BFImageBufferPtr const& image);
    void clearFlags();
    bool makeImages(BFImageBuffer const& image);
    // body(y) for every row of the input's area, in parallel.
    template <typename Body>
    void forRows(int requested, Body body)
    {
        IntRect const area = input->area;
        int const threads = threadsForArea(area, requested, 25000);
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int y = area.top; y < area.bottom; ++y)
            body(y);
    }
};
