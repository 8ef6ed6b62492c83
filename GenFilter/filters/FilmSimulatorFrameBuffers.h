#pragma once

#include <memory>
#include <vector>

class BFImageBuffer;
template <typename T>
class SingleChannelImage;

// Moving pixels between the float buffers of the render stages (samples 0
// to 1) and 8-bit or 16-bit frame buffers (full scale 255 or 32768),
// changing the tone-curve gamma on the way when the two colour spaces'
// gammas differ. Nothing here reports progress or tests for abort.
namespace FilmSimulatorUtils
{

// Writes the float source into an 8-bit or 16-bit destination over the
// overlap of their areas and the smaller channel count: each sample clamped
// to [0, 1], colour channels raised to gamma(source) / gamma(destination),
// stored as floor(v x full scale + 0.5). The source is only read (it may be
// a cached stage result). False, nothing written, when the source is not
// float or the destination neither 8 nor 16 bits.
bool toFrameBuffer(BFImageBuffer const& source, BFImageBuffer& destination);

// Reads an 8-bit, 16-bit or float source into a float destination over the
// overlap of their areas and the smaller channel count (samples divided by
// the source's full scale), then raises the colour channels of that region
// (not alpha) to gamma(source) / gamma(destination) when the gammas differ.
// False, nothing written, for other sample sizes.
bool fromFrameBuffer(BFImageBuffer const& source, BFImageBuffer& destination);

// Interleaves single-channel float planes (one per destination channel, in
// channel order) into an RGB or RGBA destination of float, 16-bit or 8-bit
// samples, encoding with 1 / gamma(destination). With alpha and
// premultiplied, the colour planes are divided by the alpha plane (0 where
// it is below 1e-7); without premultiplied, alpha becomes 1. False, nothing
// written, when a plane is missing, the destination is not RGB(A) or its
// sample size is unsupported. Negative plane values count as 0. The blur
// stage writes its tiles through the same code (packPlanes).
bool planesToBuffer(std::vector<std::shared_ptr<SingleChannelImage<float>>> const& planes,
                    bool premultiplied,
                    BFImageBuffer& destination);

// Copies a float grey (or grey and alpha) source into a float RGB or RGBA
// destination over the overlap of their areas: grey into R, G and B, alpha
// into A when both have it. Samples are copied bit for bit.
void expandGrayToColor(BFImageBuffer const& source, BFImageBuffer& destination);

}  // namespace FilmSimulatorUtils
