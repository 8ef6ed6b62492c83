/*
 * Copies one strip of the input into the stage's output and then recolours the copied pixels in
 * place. Run takes the mode and thresholds from the stage, checks that both buffers hold
 * interleaved 4-byte samples with enough colour channels, and passes each pixel to PaintPixel,
 * which chooses by mode code. A strip that fails the check is copied and left unpainted.
 */
#include "ClipWarningTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ClipWarningSettings.h"
#include "ClipWarningStage.h"
#include "FourCharCode.h"
#include "Image.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <stdexcept>

namespace {

void Paint(float* px, float const* color)
{
    px[0] = color[0];
    px[1] = color[1];
    px[2] = color[2];
}

void PaintPixel(ClipWarningSettings const& s, float* px)
{
    float const r = px[0], g = px[1], b = px[2];
    float const lo = s.shadowThreshold, hi = s.highlightThreshold;
    // Dark needs all three channels at or below lo, but one channel at or above hi is enough for
    // bright: with hi = 1.0, (1.0, 0.2, 0.2) is bright.
    bool const dark = r <= lo && g <= lo && b <= lo;
    bool const bright = r >= hi || g >= hi || b >= hi;
    switch (s.mode)
    {
    case fourCharCode("PVob"):
        if (dark)
            Paint(px, s.shadowColor);
        break;
    case fourCharCode("PVow"):
        if (bright)
            Paint(px, s.highlightColor);
        break;
    // Dark is tested first, so a pixel that meets both tests gets the shadow colour.
    case fourCharCode("PVbo"):
        if (dark)
            Paint(px, s.shadowColor);
        else if (bright)
            Paint(px, s.highlightColor);
        break;
    // Each channel is judged alone: with lo = 0.0, (0.0, 0.3, 0.0) becomes pure green, and black
    // is left where all three are clipped.
    case fourCharCode("PVsb"):
        for (int c = 0; c < 3; ++c)
            px[c] = px[c] > lo ? 1.0f : 0.0f;
        break;
    // Channels below hi drop to zero and the others keep their value, so an unclipped pixel turns
    // black.
    case fourCharCode("PVsw"):
        for (int c = 0; c < 3; ++c)
            if (px[c] < hi)
                px[c] = 0.0f;
        break;
    default:
        break;
    }
}

}  // namespace

void ClipWarningTask::Run()
{
    RenderParameters& P = *renderParameters;
    auto const& clip = *static_cast<ClipWarningStage const*>(stage);
    ClipWarningSettings const settings(clip.mode, clip.shadowThreshold, clip.highlightThreshold);
    P.abortTester->ThrowIfAbortRequested();
    if (!P.currentInput || !tile)
        throw std::invalid_argument("ClipWarningTask: no input");
    BFImageBuffer const& input = *P.currentInput;

    bool const paintable = input.bytesPerSample == 4 && tile->bytesPerSample == 4 && !input.IsPlanar() &&
                           tile->organization.colorChannels >= 3;
    if (!paintable)
    {
        tile->CopyFrom(tile->area, input);
    }
    else
    {
        Image<float> out(*tile);
        out.CopyFrom(Image<float>(input), input.area);
        int const first = out.organization.ColorStart();
        IntRect const r = out.area;
        for (int y = r.top; y < r.bottom; ++y)
        {
            float* px = out.PixelAt(r.left, y) + first;
            for (int x = r.left; x < r.right; ++x, px += out.pixelStep)
                PaintPixel(settings, px);
        }
    }
    if (progressSink)
        progressSink->UpdateProgress(1.0);
    P.abortTester->ThrowIfAbortRequested();
}
