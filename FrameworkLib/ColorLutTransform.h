#pragma once

#include <vector>

class BFImageBuffer;
class CubeLUT;

// Applies a colour lookup table to float images: each pixel is looked up in
// its own float copy of a 1-D table (per channel, linear) or a 3-D table
// (trilinear or tetrahedral), blended with the input by the intensity and
// clamped to the image's sample range. Built on the caller's stack for one use.
class ColorLutTransform
{
public:
    ColorLutTransform() = default;
    ~ColorLutTransform() = default;
    ColorLutTransform(ColorLutTransform const&) = delete;
    ColorLutTransform& operator=(ColorLutTransform const&) = delete;

    // Copies the table of a loaded LUT: 1-D tables of 2 to 65536 entries, 3-D
    // tables of 2 to 256 points per axis. 1-D curves stored as integer codes
    // (maxima above 1.001) are brought back to 0..1. False for anything else,
    // the previous table kept.
    bool loadFromCubeLUT(CubeLUT const& lut);
    // Negative values count as 0; there is no upper bound.
    bool setIntensity(float value);
    // Non-zero: tetrahedral, 0: trilinear.
    void setInterpolation(int value) { interpolation = value != 0 ? 1 : 0; }
    bool releaseTable();

    // Float images with equal channel counts and one (grey) or three (RGB)
    // colour channels; in and out may be the same buffer. Other buffers are
    // left unchanged. False when there is no table.
    bool apply(BFImageBuffer const& in, BFImageBuffer& out) const;
    // Whether apply writes out for these buffers.
    static bool acceptsBuffers(BFImageBuffer const& in, BFImageBuffer const& out);

    unsigned lutSize = 0;
    int dimensions = 0;
    std::vector<float> table;
    int components = 0;
    int stride1 = 0;
    int stride2 = 0;
    float domainMin[3] = {0.0f, 0.0f, 0.0f};
    float domainMax[3] = {1.0f, 1.0f, 1.0f};
    int interpolation = 1;
    float intensity = 1.0f;

private:
    void updateStrides();
    void normalizeCurves();
    void lookUp3D(float const u[3], float result[3]) const;
    void lookUp1D(float const u[3], float result[3]) const;
};
