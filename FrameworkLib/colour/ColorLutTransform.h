#pragma once

#include <memory>
#include <vector>

class BFImageBuffer;
class CubeLUT;

// Applies a colour lookup table to images: each pixel is looked up in the
// transform's own float copy of a 1-D table (per channel, linear) or a 3-D
// table (trilinear or tetrahedral) and blended with the input by the
// intensity. Three kernels do the lookup: PreviousReference (float, per pixel,
// results clamped to the sample range), Generic (float, per pixel, 3-D only,
// unclamped) and Optimized (row by row, 16-bit or float input, 8-bit, 16-bit
// or float output). The transform also bakes tables: it lays its entries out
// as an image, reads a processed image back and exports to a CubeLUT.
// Built on the caller's stack for one use.
class ColorLutTransform
{
public:
    enum Kernel
    {
        PreviousReference = 0,
        Generic = 1,
        Optimized = 2
    };

    ColorLutTransform() = default;
    ~ColorLutTransform() = default;
    ColorLutTransform(ColorLutTransform const&) = delete;
    ColorLutTransform& operator=(ColorLutTransform const&) = delete;

    // 1 or 3.
    bool setDimensions(int d);
    // 2..256 for three dimensions, 2..65536 for one.
    bool setSize(unsigned n);
    void setKernel(int k) { kernel = (k == Optimized || k == Generic) ? k : PreviousReference; }
    // Non-zero: tetrahedral, 0: trilinear.
    void setInterpolation(int value) { interpolation = value != 0 ? 1 : 0; }
    // Negative values count as 0; there is no upper bound.
    bool setIntensity(float value);
    void setElementSize(int n)
    {
        if (n > 0)
            elementSize = n;
    }
    bool updateStrides();
    // N^3, N or 0; updates the strides.
    size_t entryCount();
    // A new uninitialised table for the current shape.
    bool allocateTable();
    bool releaseTable();

    // Copies the table and the domain of a loaded LUT. 1-D curves stored as
    // integer codes (maxima above 1.001) are brought back to 0..1. False for
    // anything else, the previous table kept.
    bool loadFromCubeLUT(CubeLUT const& lut);
    // Copies the entries of another transform whose table holds elements of
    // its elementSize (1 unsigned 8-bit, 2 unsigned 16-bit, 4 float), unscaled.
    bool copyFrom(ColorLutTransform const& source);
    bool makeIdentity3D(unsigned n);
    bool makeIdentity1D(unsigned n);

    // Runs the selected kernel; in and out may be the same buffer. Buffers a
    // kernel does not take are left unchanged. False without a table.
    bool apply(BFImageBuffer const& in, BFImageBuffer& out) const;
    // Whether the PreviousReference kernel writes out for these buffers.
    static bool acceptsBuffers(BFImageBuffer const& in, BFImageBuffer const& out);

    // An identity table of the given dimensions (1 or 3) and size, laid out
    // as an RGB image of about 3:2, one entry per pixel row by row; empty for
    // other dimensions or sizes.
    std::shared_ptr<BFImageBuffer> makeIdentityImage(int dimensionsCode, unsigned n, int bytesPerSample);
    // Reads the entries back from such an image (float samples).
    bool readFromImage(BFImageBuffer const& image);
    // Fills the LUT with this table over the unit domain.
    bool exportToCubeLUT(CubeLUT& lut) const;
    bool copyTableTo(CubeLUT& lut) const;

    int elementSize = 0;
    unsigned lutSize = 0;
    int dimensions = 0;
    std::vector<float> table;
    bool fourComponents = false;
    int components = 0;
    int stride1 = 0;
    int stride2 = 0;
    float domainMin[3] = {0.0f, 0.0f, 0.0f};
    float domainMax[3] = {1.0f, 1.0f, 1.0f};
    int interpolation = 1;
    int kernel = PreviousReference;
    float intensity = 1.0f;

private:
    void normalizeCurves();
    bool hasTable() const;
    void lookUp(float const u[3], bool clampTop, float result[3]) const;
    void lookUpCell(int const cell[3], float const f[3], float result[3]) const;
    bool applyPerPixel(BFImageBuffer const& in, BFImageBuffer& out, bool clampResult) const;
    bool applyRows(BFImageBuffer const& in, BFImageBuffer& out) const;
};
