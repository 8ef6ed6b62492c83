#pragma once

#include "ImagingAlgorithm.h"

#include <cstdint>
#include <vector>

class ColorSpaceConversion;

// A mask by colour for the statistical brush: the colours under the pixels
// labelled label_value mark the cells of a coarse occupancy grid over colour
// space (the cloud), the cloud may grow by dilation steps, and every pixel of
// the processing area whose colour falls into a marked cell gets the mask's
// full value, every other pixel 0.
//
// Colours are compared in colour space code 3 (first channel 0..1, the other
// two -1..1 with signed_chroma). The colour image is converted into a copy of
// its own; the caller's image is never changed. The steps, run in order, are
// set_images, convert_colours, initialize, dilate and build_the_mask; each
// returns false on failure and nothing throws.
class ColorCloud : public ImagingAlgorithm
{
public:
    // Colour space code of the compared colours.
    static constexpr int kCloudColorSpace = 3;

    ColorCloud();
    ~ColorCloud() override;

    bool prepare() override;
    void updateMargin() override { m_margin = 0; }

    // colour: 32-bit float samples, at least three interleaved channels;
    // mask (written) and labels: 16-bit samples over one pixel frame.
    bool set_images(BFImageBufferPtr colour, BFImageBufferPtr mask, BFImageBufferPtr labels);
    bool convert_colours();
    bool initialize();
    bool dilate();
    bool build_the_mask();

    bool initialize_the_cloud();
    bool scan_the_image();
    bool dilate_the_cloud();

    // The cell of a colour, and its coordinates along the three axes.
    int cellOf(float c0, float c1, float c2) const;
    int coordinate(int axis, float value) const;
    int markedCells() const;
    bool isMarked(int k0, int k1, int k2) const;

    ColorSpaceConversion* conversion = nullptr;
    BFImageBufferPtr colourImage;
    BFImageBufferPtr targetMask;
    BFImageBufferPtr labelImage;
    std::vector<uint16_t> grid;
    std::vector<uint16_t> sourceGrid;
    int32_t cell_count = 0;
    int32_t plane_size = 0;
    int32_t grid_size = 65;
    uint16_t label_value = 4;
    float scale[3] = {0.0f, 0.0f, 0.0f};
    float offset[3] = {0.0f, 0.0f, 0.0f};
    bool signed_chroma = true;
    int32_t dilation_count = 0;
    int32_t max_dilation_count = 15;

private:
    void setGridMapping();
    bool allocateGrid();
    void clearGrid();
};
