#pragma once

#include "GaussianFilterSep.h"
#include "LogisticTable.h"
#include "SpatialFilter2D.h"

#include <algorithm>

// How busy the image is around each sample, as a 0..1 signal: the range
// (largest minus smallest sample) over a disc of `radius`, blurred by a
// Gaussian and mapped, in stops of the logarithmic code values, through a
// logistic shaper. Float images only.
//
// Use: setRadiusAndSigma (the disc; filter refuses to run without one),
// setShaperTable, setImages, filter.
class LocalRangeFilter : public SpatialFilter2D
{
public:
    LocalRangeFilter();

    bool prepare() override { return true; }
    // The frame's binding, then a new range image shaped like the output and
    // the blur bound from it into the output.
    bool setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override;
    bool setImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area) override;
    // Range, blur, shaper; false without a disc, for images that are not
    // float, or when the blur fails.
    bool filter() override;

    // The disc (radius at least radiusMin) and the blur (sigma at least
    // preBlurSigmaMin, window int(windowFactor x sigma) made odd).
    bool setRadiusAndSigma(float radius, float sigma);
    bool setShaperTable(int size, float xoffset, float width);
    // The shaper's x offset, sigmoid slope, y offset and y scaler.
    void shaperParameters(float& xoffset, float& sigmoid, float& yoffset, float& yscaler) const;

    bool filter_calc_range();
    bool apply_shaper();

    // A table of the shaper kind, bounded as this filter's is.
    static void configureShaper(LogisticTable& table);
    // The table at v / codesPerStop stops, linearly interpolated, held to
    // the table's ends.
    static float shaperLookup(LogisticTable const& table, float v, float codesPerStop)
    {
        int const n = table.size;
        float const step = table.range / float(n - 1);
        float p = (v / codesPerStop) / step;
        // NaN lands on the first entry.
        p = p > 0.0f ? std::min(p, float(n - 1)) : 0.0f;
        int const i = std::min(int(p), n - 2);
        float const f = p - float(i);
        return (1.0f - f) * table.data[i] + f * table.data[i + 1];
    }

    float preBlurSigma = 1.2f;
    float preBlurSigmaMin = 0.6f;
    float radiusMin = 1.0f;
    float radius = 2.5f;
    int window = 5;
    int preBlurWindow = 5;
    float windowFactor = 5.0f;
    float shaperEnable = 1.0f;
    BFImageBufferPtr rangeImage;
    GaussianFilterSep blurFilter;
    LogisticTable shaperTable;

private:
    bool bindRangeImage();
    bool hasDisc() const;
};
