/*
 * Turns 8-bit pixels into a QImage in screen colours. The three CorrectedPicture overloads differ
 * only in the callback they hand to Corrected, which picks the route by pixel layout: four-channel
 * CMYK straight into a 32-bit picture, one or three channels through an RGB copy, the rest
 * uncorrected through RgbPicture. For work off the GUI thread, ScreenCorrectionOf is called first
 * and its result is passed on to the last overload.
 */
#include "CorrectedPicture.h"

#include <functional>

#include "DisplayCorrection.h"
#include "HostCallGate.h"
#include "IHostAdapter.h"
#include "RgbPicture.h"

namespace amplon {

namespace {

using Correct = std::function<void(Image<unsigned char>&, void*)>;

QImage Corrected(Correct const& correct, Image<unsigned char> const& pixels, PixelOrganization const& organization)
{
    // Planar or empty images never reach the callback, since the loop below steps through
    // interleaved samples by pixelStep.
    if (organization.IsPlanar() || pixels.area.IsEmpty())
        return RgbPicture(pixels, organization);
    IntRect const area = pixels.area;
    if (organization.colorModel == ColorModelCMYK && organization.colorChannels == 4)
    {
        QImage shown(area.Width(), area.Height(), QImage::Format_RGB32);
        // The callback takes an image it may change, so it gets inks, not the const pixels. RGB32
        // rows are exactly width * 4 bytes, the row length out32 expects.
        Image<unsigned char> inks(pixels);
        correct(inks, shown.bits());
        return shown;
    }
    if (organization.colorChannels != 3 && organization.colorChannels != 1)
        return RgbPicture(pixels, organization);
    // The host corrects in place: a copy of three colours.
    Image<unsigned char> rgb(PixelOrganization(ColorModelRGB, 3, false), area);
    int const first = organization.ColorStart();
    // With one channel the same sample is read three times: grey 90 becomes 90, 90, 90.
    int const grey = organization.colorChannels == 1;
    for (int y = area.top; y < area.bottom; ++y)
    {
        unsigned char const* in = pixels.PixelAt(area.left, y);
        unsigned char* out = rgb.PixelAt(area.left, y);
        for (int x = 0; x < area.Width(); ++x, in += pixels.pixelStep, out += 3)
            for (int c = 0; c < 3; ++c)
                out[c] = in[first + (grey ? 0 : c)];
    }
    correct(rgb, nullptr);
    return RgbPicture(rgb, rgb.organization);
}

} // namespace

QImage CorrectedPicture(IHostAdapter& host, Image<unsigned char> const& pixels, PixelOrganization const& organization)
{
    return Corrected([&host](Image<unsigned char>& image, void* out32) { host.colorCorrect(image, Vector2<int>(0, 0), out32); },
                     pixels, organization);
}

QImage CorrectedPicture(DisplayCorrection const& correction, Image<unsigned char> const& pixels,
                        PixelOrganization const& organization)
{
    return Corrected([&correction](Image<unsigned char>& image, void* out32) { correction.apply(image, out32); }, pixels,
                     organization);
}

bool ScreenCorrection::apply(Image<unsigned char>& pixels, void* out32) const
{
    if (correction)
    {
        correction->apply(pixels, out32);
        return true;
    }
    return host && host->enter([&](IHostAdapter& adapter) { adapter.colorCorrect(pixels, at, out32); });
}

ScreenCorrection ScreenCorrectionOf(IHostAdapter& host, Vector2<int> at)
{
    ScreenCorrection corrected;
    corrected.at = at;
    corrected.correction = host.displayCorrection(at);
    // The gate is taken only as a fallback. If neither member is set, onAnyThread() is false and
    // pictures come out uncorrected.
    if (!corrected.correction && host.colorCorrectOnAnyThread())
        corrected.host = host.callGate();
    return corrected;
}

QImage CorrectedPicture(ScreenCorrection const& corrected, Image<unsigned char> const& pixels,
                        PixelOrganization const& organization)
{
    if (!corrected.onAnyThread())
        return RgbPicture(pixels, organization);
    bool shown = true;
    QImage const picture = Corrected(
        [&](Image<unsigned char>& image, void* out32) { shown = shown && corrected.apply(image, out32); }, pixels,
        organization);
    // If the host went away during the call, a CMYK picture was never filled in, so the result is
    // dropped and built again from the untouched pixels.
    return shown ? picture : RgbPicture(pixels, organization);
}

} // namespace amplon
