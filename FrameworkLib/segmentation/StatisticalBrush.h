#pragma once

#include "ImagingAlgorithm.h"

#include <cstdint>

// Colour statistics under a brush label (per channel minimum, maximum, mean
// and mid-range of the pixels labelled label_value) and three ways to write
// those pixels of a mask: lighter or darker than a threshold on channel 0, or
// graduated along the line from colour_a to colour_b. Pixels of other labels
// keep their mask values.
class StatisticalBrush : public ImagingAlgorithm
{
public:
    enum Mode { Lighter = 1, Darker = 11, Graduated = 21 };

    bool prepare() override { return true; }
    void updateMargin() override { m_margin = 0; }

    // colour: 32-bit float, at least three interleaved channels; labels and
    // mask: 16-bit samples, all over one pixel frame.
    bool set_images(BFImageBufferPtr colour, BFImageBufferPtr labels);
    bool set_images(BFImageBufferPtr colour, BFImageBufferPtr mask, BFImageBufferPtr labels);

    bool gather_statistics();
    // The statistics, then the mode's mask; another mode writes nothing.
    bool run();
    bool update_mask_darker();
    bool update_mask_lighter();
    bool update_mask_graduated();

    BFImageBufferPtr colourImage;
    BFImageBufferPtr labelImage;
    BFImageBufferPtr outputMask;
    int32_t mode = Lighter;
    uint16_t label_value = 4;
    float threshold = 0.0f;
    uint16_t mask_values[2] = {32768, 0};
    float colour_a[3] = {0.0f, 0.0f, 0.0f};
    float colour_b[3] = {0.0f, 0.0f, 0.0f};
    float minimum[3] = {10000.0f, 10000.0f, 10000.0f};
    float maximum[3] = {0.0f, 0.0f, 0.0f};
    float mean[3] = {0.0f, 0.0f, 0.0f};
    float mid_range[3] = {5000.0f, 5000.0f, 5000.0f};

private:
    template <typename Value>
    bool writeMask(Value value);
};
