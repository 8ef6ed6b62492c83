#pragma once

#include "SpatialFilter2D.h"

#include <cstdint>
#include <vector>

// The frame of erosion and dilation: the structuring element (a flat disc of
// ones or a disc of Gaussian weights) in the first kernel, and the binary
// levels of each sample type. The binary forms count a sample as set at or
// above the set threshold and write only the set and unset values; the
// grey-scale forms take the weighted minimum and maximum over the element,
// relative to the input buffer's full value. The operations run on channel 0
// of the selection, from an input into an output that do not share memory.
class MorphologyFilter : public SpatialFilter2D
{
public:
    enum class Operation
    {
        BinaryErosion,
        BinaryDilation,
        GrayscaleErosion,
        GrayscaleDilation
    };
    // The levels of one sample type, as floats.
    struct Levels
    {
        float high;
        float set;
        float unset;
    };

    // Radius max(minimumRadius, size / 2); side int(2r + 0.4999) (flat) or
    // int(6r) (Gaussian), made odd. Returns the radius.
    virtual float setStructuringElement(bool flat, float size);
    void setMinimumRadius(float r) { minimumRadius = r; }
    int elementSize() const { return m_elementSize; }
    float radius() const { return m_radius; }

    uint16_t binaryMinimum(int bytes) const;
    uint16_t binaryLow(int bytes) const;
    uint16_t binaryMid(int bytes) const;
    uint16_t binaryHigh(int bytes) const;
    uint16_t binaryMaximum(int bytes) const;
    // 8-bit 255/255/0, 16-bit 32766/32767/0, float 32766/32767, 1, 0.
    Levels binaryLevels(int bytes) const;

    // True when the two buffers' pixel memory overlaps.
    static bool sharesMemory(BFImageBuffer const& a, BFImageBuffer const& b);

    bool flatElement = false;
    uint16_t minimum16 = 0;
    uint16_t low16 = 1;
    uint16_t mid16 = 16384;
    uint16_t high16 = 32766;
    uint16_t maximum16 = 32767;
    uint8_t minimum8 = 0;
    uint8_t mid8 = 128;
    uint8_t high8 = 255;
    float floatMinimum = 0.0f;
    float floatMid = 0.5f;
    float floatMaximum = 1.0f;
    float minimumRadius = 1.5f;

protected:
    // The checks and the pass of one operation over area, which must be
    // non-empty and inside the output; the output inside the input, of its
    // sample size and not sharing its memory.
    bool runMorphology(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area, Operation op);

private:
    // One row of a flat element: dy rows from the centre, its ones in the
    // columns [first, first + length) from the centre column.
    struct Chord
    {
        int dy;
        int first;
        int length;
    };
    // The element's non-empty rows when every value is 0 or 1, the ones of
    // each row are one run and the centre is one; empty otherwise.
    std::vector<Chord> flatChords() const;

    template <typename T>
    bool binaryMorphology(bool dilate, int inputChannel, int outputChannel);
    template <typename T>
    bool grayscaleMorphology(bool dilate, int inputChannel, int outputChannel);
    // The grey-scale forms for a flat element: the extreme of each row's
    // chord from running extremes along the rows, then the extreme of the
    // chords down the columns; the samples of the plain form, borders too.
    template <typename T>
    bool flatGrayscaleMorphology(std::vector<Chord> const& chords, bool dilate, int inputChannel,
                                 int outputChannel);

    int m_elementSize = 1;
    float m_radius = 1.0f;
};
