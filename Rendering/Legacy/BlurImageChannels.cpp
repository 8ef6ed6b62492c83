/*
 * Blurs channel by channel through one float plane: the samples are copied in, blurred there, then
 * rounded and stored back. The four public overloads only choose the sample type and whether
 * source and destination are the same image; blurChannels does the work for all of them.
 */
#include "BlurImageChannels.h"

#include "AbortTester.h"
#include "FastGaussianBlur.h"
#include "ProgressUpdateSink.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
// The plane's samples of one channel, as floats of the same value.
template <typename T>
void copyChannelToPlane(Image<T> const& image, int channel, SingleChannelImage<float>& plane)
{
    // The plane's area sets what is copied, so it must lie inside the image. Both steps count
    // samples: with an image step of 4, the pixel at x = 2 is read from from[8].
    IntRect const& r = plane.area;
    for (int y = r.top; y < r.bottom; ++y)
    {
        T const* from = image(Vector2<int>(r.left, y), channel);
        float* to = plane.SampleAt(r.left, y);
        for (int x = 0; x < r.Width(); ++x)
            to[x * plane.pixelStep] = float(from[x * image.pixelStep]);
    }
}

// Rounds half up; the clamp only guards the conversion to T.
template <typename T>
void StoreBlurredChannel(SingleChannelImage<float> const& plane, Image<T>& image, int channel, IntRect const& area)
{
    // 255 and 65535 are both exact as floats, so the clamp's upper limit is exactly the largest
    // sample.
    float const highest = float(std::numeric_limits<T>::max());
    for (int y = area.top; y < area.bottom; ++y)
    {
        float const* from = plane.SampleAt(area.left, y);
        T* to = image(Vector2<int>(area.left, y), channel);
        for (int x = 0; x < area.Width(); ++x)
        {
            // 254.5 becomes floor(255.0) = 255, while 255.6 becomes 256 and is clamped to 255.
            // Without the clamp, converting a float outside the range of T would be undefined.
            float const v = std::floor(from[x * plane.pixelStep] + 0.5f);
            to[x * image.pixelStep] = T(std::min(std::max(v, 0.0f), highest));
        }
    }
}

template <typename T>
void blurChannels(Image<T> const& source, Image<T>& destination, IntRect const& area, int planeCount,
                  AbortTester& abort, ProgressUpdateSink& progress, float sigmaX, float sigmaY, double from,
                  double to)
{
    // One sigma of 0.01 or more is enough to go on. This return and the next come before the
    // layout check, so a call with nothing to do does not throw.
    if (sigmaX < 0.01f && sigmaY < 0.01f)
        return;
    // The area may reach beyond the destination, where it is cut off, but it must lie wholly
    // inside the source.
    IntRect const written = area.Intersection(destination.area);
    if (written.IsEmpty())
        return;
    if (!area.EnclosedBy(source.area) ||
        source.organization.totalChannels != destination.organization.totalChannels)
        throw std::invalid_argument("BlurImageChannels: source does not cover the area or differs in layout");

    // One setup serves all channels, since area and sigmas are the same for each; the buffers are
    // released after the last one.
    FastGaussianBlur blur;
    blur.setup(area, planeCount, sigmaX, sigmaY);
    // Samples farther from the area than the blur's reach do not change it,
    // so the plane need not cover the whole image.
    IntRect const reach =
        area.Expanded(FastGaussianBlur::tapCount(sigmaX), FastGaussianBlur::tapCount(sigmaY)).Intersection(source.area);
    // With area columns 10 to 20, a tap count of 3 and source columns 0 to 22, the plane covers
    // columns 7 to 22.
    SingleChannelImage<float> plane(reach);
    for (int c = 0; c < source.organization.totalChannels; ++c)
    {
        // The copy refills the whole plane, so nothing of the previous channel remains. It also
        // takes all samples of this channel before any is overwritten, which lets source and
        // destination be one image.
        copyChannelToPlane(source, c, plane);
        blur.apply(plane, abort, progress, from, to);
        // Only the written area is stored; the margin around it served as blur input.
        StoreBlurredChannel(plane, destination, c, written);
    }
    blur.releaseBuffers();
}
}  // namespace

void BlurImageChannels(Image<unsigned char>& image, IntRect const& area, int planeCount, AbortTester& abort,
                       ProgressUpdateSink& progress, float sigmaX, float sigmaY, double from, double to)
{
    blurChannels(image, image, area, planeCount, abort, progress, sigmaX, sigmaY, from, to);
}

void BlurImageChannels(Image<unsigned short>& image, IntRect const& area, int planeCount, AbortTester& abort,
                       ProgressUpdateSink& progress, float sigmaX, float sigmaY, double from, double to)
{
    blurChannels(image, image, area, planeCount, abort, progress, sigmaX, sigmaY, from, to);
}

void BlurImageChannels(Image<unsigned char> const& source, Image<unsigned char>& destination, IntRect const& area,
                       int planeCount, AbortTester& abort, ProgressUpdateSink& progress, float sigmaX, float sigmaY,
                       double from, double to)
{
    // Pixels of destination outside area keep what they held. With both sigmas below 0.01 that
    // goes for all of destination, as nothing is copied from source.
    blurChannels(source, destination, area, planeCount, abort, progress, sigmaX, sigmaY, from, to);
}

void BlurImageChannels(Image<unsigned short> const& source, Image<unsigned short>& destination, IntRect const& area,
                       int planeCount, AbortTester& abort, ProgressUpdateSink& progress, float sigmaX, float sigmaY,
                       double from, double to)
{
    blurChannels(source, destination, area, planeCount, abort, progress, sigmaX, sigmaY, from, to);
}
