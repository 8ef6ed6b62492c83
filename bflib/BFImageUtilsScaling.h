#pragma once

// The scaling entry point: resampling one rectangle of a typed image onto a
// rectangle of another by a chosen method, and the source area a tile of the
// result reads.

#include <vector>

#include "Image.h"
#include "IntRect.h"

namespace BFImageUtils
{

// Resampling method. Values 0 to 5 and 7 are defined; any other value (6
// included) selects no resampling.
enum Interpolation : int
{
    NearestNeighbor = 0,
    Bilinear = 1,
    Bicubic = 2,
    Lanczos = 3,
    LanczosSharp = 4,
    NearestNeighborShift = 5,
    LanczosAdapt = 7,
};

// Entries of the kernel tables handed to the four- and eight-tap scalers.
constexpr int kKernelTableSize = 10000;

// Resamples sourceRect of source onto destinationRect, writing the pixels of
// destination's own area (it may be a tile of destinationRect; source must hold
// ScaleImageInputAreaDesired of that tile). Rectangles of equal size copy with
// a shift, whatever the method; source rectangles under 2 x 2 use the cubic
// four-tap scaler; otherwise the method decides, and undefined methods leave
// the destination untouched. An empty destination rectangle of another size
// than the source rectangle writes nothing.
// T = unsigned char, unsigned short, float.
template <typename T>
void ScaleImage(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                IntRect const& destinationRect, Interpolation interpolation);

// The area of the source, inside sourceRect, that scaling outputArea (in
// destination coordinates) with the method reads. Empty when destinationRect
// is empty.
void ScaleImageInputAreaDesired(IntRect const& outputArea, IntRect const& sourceRect, IntRect const& destinationRect,
                                Interpolation interpolation, IntRect& inputArea);

// Margin ScaleImageInputAreaDesired adds around the mapped tile for a method
// (LanczosAdapt depends on the tap counts: pass the size ratios and source sizes).
int InputMargin(Interpolation interpolation, Vector2<float> const& scale, Vector2<int> const& sourceSize);

// Anti-alias factor of the tent and Lanczos tables: 0.9 times the larger ratio
// (source size - 1) / (destination size - 1), limited to 1 .. 2.
float AntiAliasFactor(IntRect const& sourceRect, IntRect const& destinationRect);

// Kernel tables of kKernelTableSize entries: entry i holds the kernel at
// distance 2 i / 9999 (cubic, tent) or 4 i / 9999 (Lanczos). Not normalised.
// Cubic convolution with a = -0.5.
std::vector<float> CubicKernelTable();
// Tent reaching zero at distance s, scaled by 1 / s.
std::vector<float> TentKernelTable(float s);
// Central lobe of the two-lobe Lanczos kernel stretched to s, scaled by 1 / s.
std::vector<float> LanczosKernelTable(float s);

}  // namespace BFImageUtils
