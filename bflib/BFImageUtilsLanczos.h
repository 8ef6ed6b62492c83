#pragma once

// Adaptive Lanczos resampling: the lobe count, the tap count per axis, the
// Lanczos lookup table, the kernel builder and the row kernels that both the
// adaptive scaler and the scale-crop-rotate operation run.

#include <cstdint>
#include <memory>

#include "Image.h"
#include "IntRect.h"
#include "SingleChannelImage.h"
#include "Vector2.h"

namespace BFImageUtils
{

// Lobes of every adaptive Lanczos kernel of the library.
constexpr int _numberOfLobes = 3;

// Entries of a Lanczos lookup table; entry i is the kernel at lobes * i / 8191.
constexpr int kLanczosLUTSize = 8192;

// Taps an adaptive kernel needs along one axis: 4 when enlarging (scale < 1),
// otherwise ceil((2 * lobes - 2) * scale) made even, limited to the largest
// even number not above size. scale is source size / destination size, size
// the source extent on that axis. A one-pixel source while reducing gives 0.
int NumberOfTaps(int lobes, float scale, int size);

// A new table of kLanczosLUTSize values of the Lanczos kernel of order a over
// 0 .. a (entry 0 is 1, the last entry 0). Every call builds a new table.
std::shared_ptr<float[]> GetLanczosLUT(int a);

// The table of GetLanczosLUT(_numberOfLobes), built once per process and never
// changed; safe to read from any thread. For the GPU scaler's upload.
float const* SharedLanczosLUT();

// Resamples sourceRect of source onto destinationRect with a separable Lanczos
// kernel of _numberOfLobes lobes, 4 taps per axis when enlarging and about
// 4 x scale when reducing. Every pixel of destination's own area is written
// (it may be a tile of destinationRect); taps are mirrored at the edges of
// source's own area. Both images share one interleaved organisation; every
// channel, alpha included, is filtered alike. Each column's and row's kernel
// depends only on its own position, so a tile scaled from its input area
// (ScaleImageInputAreaDesired) equals that part of the whole image. An empty
// destination, destination rectangle or source writes nothing. Windows wider
// than the source fold onto its pixels (mirrored, then clamped); a one-pixel
// source reduced on that axis is replicated. T = unsigned char, unsigned
// short, float.
template <typename T>
void ScaleLanczosAdapt(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                       IntRect const& destinationRect);

// Fills the kernel tables of a two-pass adaptive Lanczos resampling, zeroing
// them whole first: row i of xKernels holds the taps.x weights of the
// intermediate's column (left + i), row j of yKernels the taps.y weights of
// the destination's row (top + j), each relative to LanczosWindowAnchor of its
// position on edgeRect, whose edges mirror the taps. Positions are
// LanczosColumnPosition and LanczosRowPosition of each column and row with
// scale, dstCentre and srcCentre. Each table must
// be at least max(taps, 1) wide and as high as its count of columns or rows
// (std::invalid_argument otherwise).
template <typename T>
void GenerateXAndYKernels(Image<float>& intermediate, Image<T>& destination, SingleChannelImage<float>& xKernels,
                          IntRect const& edgeRect, Vector2<int> const& taps, float* xLut,
                          SingleChannelImage<float>& yKernels, float* yLut, Vector2<float> scale,
                          Vector2<float> dstCentre, Vector2<float> srcCentre);

// ---- Kernel geometry, per axis and in single precision.

// Position of destination column x: x * scale + (-(dstCentre * scale)) + srcCentre.
float LanczosColumnPosition(int x, float scale, float dstCentre, float srcCentre);
// Position of destination row y: (y - dstCentre) * scale + srcCentre.
float LanczosRowPosition(int y, float scale, float dstCentre, float srcCentre);
// The same for count consecutive columns or rows from x0 or y0. Each position
// is computed from its own index, not summed from its neighbour's: summed
// positions drift, and tiles starting their sums at different columns would
// meet at visible seams.
void LanczosColumnPositions(int x0, int count, float scale, float dstCentre, float srcCentre, float* positions);
void LanczosRowPositions(int y0, int count, float scale, float dstCentre, float srcCentre, float* positions);
// Former names of the two position formulas.
float LanczosFirstColumnPosition(int x0, float scale, float dstCentre, float srcCentre);
float LanczosFirstRowPosition(int y0, float scale, float dstCentre, float srcCentre);

// First source position a window of taps read for position p on the interval
// lo .. hi - 1: lo when the window starts before lo, otherwise the window start
// moved back so that it ends inside. Intervals narrower than taps give lo;
// taps below 2 give the pixel nearest p.
int LanczosWindowAnchor(float p, int taps, int lo, int hi);

// Kernels of count positions on one axis: row i of weights (rowStride floats
// apart, max(taps, 1) used) holds the normalised weights of positions[i],
// relative to anchors[i] (may be null), which is LanczosWindowAnchor of that
// position. Taps that fall outside lo .. hi - 1 are mirrored at the edge pixel
// (near edge not repeated, far edge repeated), then clamped inside the
// interval and inside the window, so that every weight lands on a pixel of
// the interval. lut is the table of GetLanczosLUT(_numberOfLobes). taps below
// 2 make every kernel a single weight 1 at the pixel nearest to the position.
void BuildLanczosAxisKernels(float const* positions, int count, int taps, int lo, int hi, float const* lut,
                             float* weights, int64_t rowStride, int* anchors);

// The organisation of an adaptive scaler's intermediate image of channels
// float samples a pixel: that of whichever image has that many, interleaved.
PixelOrganization IntermediateOrganization(BFImageBuffer const& source, BFImageBuffer const& destination,
                                           int channels);

// ---- Row kernels shared by the adaptive scalers. Results are those of the
// plain loops in the stated order (no fused multiply-adds).

// Horizontal filter of one float source row of interleaved pixels:
// out[i * channels + c] = sum over k of kernels[i * kernelStride + k] * row[starts[i] + k * channels + c],
// accumulated in k order, for i below count. starts are in samples from row;
// every window must lie inside the rowLength samples of row.
void LanczosFilterRow(float const* row, int64_t rowLength, int channels, int const* starts,
                      float const* kernels, int64_t kernelStride, int taps, int count, float* out);

// The same filter over rowCount rows at once (faster than one by one: the
// weights are loaded once per batch), row j into outs[j].
void LanczosFilterRows(float const* const* rows, int rowCount, int64_t rowLength, int channels, int const* starts,
                       float const* kernels, int64_t kernelStride, int taps, int count, float* const* outs);

// Vertical filter: out[s] = w[0] * rows[0][s] + w[1] * rows[1][s] + ... in that
// order, for s below length.
void LanczosFilterColumns(float const* const* rows, float const* weights, int taps, int64_t length, float* out);

// count samples converted to float at their stored scale.
void LanczosLoadRow(unsigned char const* in, int64_t count, float* out);
void LanczosLoadRow(unsigned short const* in, int64_t count, float* out);
void LanczosLoadRow(float const* in, int64_t count, float* out);

// Final conversion of filtered values into samples of maximum value max:
// below 0 gives 0; integer samples below max round half up, anything else
// (NaN included) gives max; float samples take min(value, max), NaN giving max.
void LanczosConvertRow(float const* in, int64_t length, unsigned char max, unsigned char* out);
void LanczosConvertRow(float const* in, int64_t length, unsigned short max, unsigned short* out);
void LanczosConvertRow(float const* in, int64_t length, float max, float* out);

}  // namespace BFImageUtils
