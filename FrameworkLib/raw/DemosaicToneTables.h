#pragma once

#include <cstdint>
#include <vector>

#include "IntRect.h"

class BFImageBuffer;

// The lookup tables both demosaic algorithms share. Raw values are taken into
// a perceptual working domain (camera-style tone curve, then sRGB encoding),
// interpolated there, and brought back with the inverse maps, so the output is
// on the linear scale of the input. Index k of every table stands for k/65535.
//
// Tables:
//   forwardCurve (A)  floor(65535 * clamp(ToneCurve_ACRCubic(k/65535), 0, 1))
//   srgbEncode   (E)  floor(65535 * sRGBLUT(k/65535))
//   srgbDecode   (D)  floor(65535 * inverse_sRGBLUT(k/65535))
//   inverseCurve (IA) inverse of A, found by a bounded secant search
//   forward      (Fwd) E[A[k]] as floats (whole numbers 0..65535)
//   inverse      (Inv) IA[D[k]]
// Fwd then Inv does not give k back exactly: every step rounds down, and in
// the flat bright end of the tone curve the loss reaches a few tens of codes.
class DemosaicToneTables
{
public:
    static constexpr int kSize = 65536;

    std::vector<int32_t> forwardCurve;
    std::vector<int32_t> srgbEncode;
    std::vector<int32_t> srgbDecode;
    std::vector<int32_t> inverseCurve;
    std::vector<float> forward;
    std::vector<uint16_t> inverse;
    // The linear scale as a forward and inverse pair (entry k is k). The
    // early pipeline's demosaic entries work on it: near white the tone curve is so flat
    // (slope about 0.09) that its inverse magnifies their chroma errors about
    // elevenfold, which costs bright saturated colours 10 dB and more and
    // turns clipped white beside a saturated edge yellow.
    std::vector<float> linearForward;
    std::vector<uint16_t> linearInverse;

    // Builds every table (about 130000 powf calls). Throws std::bad_alloc.
    DemosaicToneTables();

    // One set for the whole process, built on first use; callers arriving
    // during the build wait for it. Read-only afterwards.
    static const DemosaicToneTables& shared();
    // Starts building the shared set on a pooled thread, once per process: a
    // reader calls it as it begins a raw file, so that the build (some
    // milliseconds) runs beside the decode instead of ahead of the first tile.
    static void prepareShared();

    // The area a demosaic of output reads: output grown by the pattern's row
    // count left and right and by the length of its first row above and below,
    // clipped to source. Flush with output at the image's own edges.
    static IntRect workArea(const IntRect& output,
                            const IntRect& source,
                            const std::vector<std::vector<int>>& pattern);

    // Maps every sample of every pixel of output's area through inverse, in
    // place. Does nothing unless inverse has kSize entries and output has
    // 2-byte samples.
    static void applyInverse(BFImageBuffer& output, const std::vector<uint16_t>& inverse);

    // Tone functions on [0, 1], single precision.
    static float ToneCurve_ACRCubic(float x);
    static float sRGBLUT(float x);
    static float inverse_sRGBLUT(float x);

    // IA for a monotonic curve table of kSize entries (values 0..65535).
    static std::vector<int32_t> invertCurve(const std::vector<int32_t>& curve);
};
