/*
 * Raises the colour samples of a strip to a fixed power in place, through one table shared by all
 * runs. An abort is noticed only before and after the pixel loop, and progress is reported once,
 * at the end.
 */
#include "ProPhotoGammaTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "PowerTable.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {
constexpr double kEncode = 1.0 / 1.8;
}  // namespace

void ProPhotoGammaTask::Run()
{
    AbortTester* const abort = renderParameters ? renderParameters->abortTester : nullptr;
    if (abort)
        abort->ThrowIfAbortRequested();
    // A missing or non-float strip throws before any sample is touched, rather than passing on
    // unencoded.
    if (!tile)
        throw std::runtime_error("ProPhoto gamma: no strip to encode");
    if (tile->bytesPerSample != 4)
        throw std::runtime_error("ProPhoto gamma: the strip is not float");
    // Built by the first run that gets here and only read afterwards; C++ initialises a static
    // local once even when strips run at the same time.
    static PowerTable const table(kEncode);
    BFImageBuffer& image = *tile;
    int const first = image.organization.ColorStart();
    int const last = first + image.organization.colorChannels;
    for (int y = image.area.top; y < image.area.bottom; ++y)
    {
        for (int x = image.area.left; x < image.area.right; ++x)
        {
            float* pixel = TypedSample<float>(image, x, y, 0);
            for (int c = first; c < last; ++c)
                pixel[c * image.channelStep] = table.at(pixel[c * image.channelStep]);
        }
    }
    if (progressSink)
        progressSink->UpdateProgress(1.0);
    if (abort)
        abort->ThrowIfAbortRequested();
}
