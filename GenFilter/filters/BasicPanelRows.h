#pragma once

#include <cstdint>
#include <vector>

class BFImageBuffer;
class BasicToneParameters;
class Dng1dTable;

// Row steps shared by the basic panel's pixel kernels: moving rows between an
// interleaved float image and three planar rows, and the per-row operations
// that several kernels apply in the same way.
class BasicPanelRows
{
public:
    // Row y of input from column left on, count pixels, into the planes: one
    // colour channel goes into all three, three give R, G and B; any other
    // count leaves the planes as they are. Input samples must be floats.
    static void read(BFImageBuffer const& input, int left, int y, int count, float* r, float* g, float* b);

    // The planes into row y of tile from column left on: a tile with three
    // colour channels takes R, G and B; one with one colour channel (grey) takes
    // R, which every kernel keeps equal to G and B for grey input. Float tiles
    // take the values, 8- and 16-bit tiles floor(v * maximum + 0.5) clamped.
    // When alphaFrom is given, each pixel's alpha comes from it (scaled to the
    // tile's sample type). Other layouts are left unwritten.
    static void write(BFImageBuffer& tile, int left, int y, int count, float const* r, float const* g, float const* b,
                      BFImageBuffer const* alphaFrom);

    // Whether alpha must be copied from input into tile: the input has alpha,
    // the tile has an alpha sample and the two do not address the same pixels.
    static bool copiesAlpha(BFImageBuffer const& input, BFImageBuffer const& tile);

    // The soft clip: with headroom <= 1 every sample clamped to [0, 1]; else,
    // with a 65536-entry curve, each sample looked up at v / headroom of the
    // curve's range, interpolated and clamped to [0, 1]; otherwise unchanged.
    static void softClip(float headroom, float* r, float* g, float* b, int count, std::vector<float> const& curve);

    // Saturation, then vibrance, with the block's settings.
    static void saturationAndVibrance(float* r, float* g, float* b, int count, BasicToneParameters const& tone);

    // Hue-keeping tone through a 1-D table: each channel clamped to [0, 1] and
    // mapped, the middle one set back between the others in its old proportion.
    static void rgbTone(float* r, float* g, float* b, int count, Dng1dTable const& table);

    // Each plane through the table.
    static void mapPlanes(float* r, float* g, float* b, int count, Dng1dTable const& table);
};
