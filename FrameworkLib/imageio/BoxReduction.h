#pragma once

#include <cstdint>
#include <vector>

class BFImageBuffer;

// A picture made smaller while its rows are decoded, so that a read for a
// thumbnail or a preview never holds the whole picture: each pixel of the
// target is the mean of a box of factor x factor source pixels (fewer at the
// right and bottom edges). Rows that come top down, as most files give them,
// need the sums of one target row; pixels that come in any order, as the
// passes of an interlaced file bring them, need the sums of the whole target.
class BoxReduction
{
public:
    // The largest factor that leaves a width x height picture covering the
    // requested size in both directions; 1 when none is requested (either
    // side below 1) or the picture is not twice as large.
    static int factorFor(int width, int height, int requestedWidth, int requestedHeight);
    // A side of length source pixels, reduced by factor.
    static int reducedLength(int length, int factor) { return (length + factor - 1) / factor; }
    // The bytes of the sums a reduction of these sizes holds.
    static uint64_t sumBytes(int width, int height, int factor, int channels, bool anyOrder);

    // Fills target, whose size is the source's reduced by factor and whose
    // samples (1, 2 or 4 bytes, float for 4) are those to come; its channels
    // are the first ones of each pixel handed in.
    BoxReduction(BFImageBuffer& target, int width, int height, int factor, bool anyOrder);

    // count pixels of source row y, the first at column x and each next one
    // step columns on; a pixel is pixelSamples samples (at least the
    // target's channels). Rows top down unless anyOrder.
    void add(int y, int x, int step, int count, const unsigned char* samples, int pixelSamples);
    void add(int y, int x, int step, int count, const uint16_t* samples, int pixelSamples);
    void add(int y, int x, int step, int count, const float* samples, int pixelSamples);
    // Writes what is still held; the target is complete once every source
    // pixel was added.
    void finish();

private:
    template <typename T>
    void addSamples(int y, int x, int step, int count, const T* samples, int pixelSamples);
    // Writes target row row from its sums, which are then cleared.
    void writeRow(int row);
    double* sumsOf(int row);

    BFImageBuffer& m_target;
    int m_width;
    int m_height;
    int m_factor;
    int m_channels;
    int m_reducedWidth;
    bool m_anyOrder;
    // The target row whose sums are held when rows come top down; -1 none.
    int m_heldRow = -1;
    std::vector<double> m_sums;
};
