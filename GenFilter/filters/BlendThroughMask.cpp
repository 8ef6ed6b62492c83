/*
 * Guards the film simulator's masked blend: the mode, the sample formats, the channel layouts and
 * the areas are checked first, and only a combination that passes reaches the blend.
 */
#include "BlendThroughMask.h"

#include "BFImageBuffer.h"
#include "FilmSimulatorBlend.h"
#include "IntRect.h"

#include <stdexcept>

namespace {

// Sample size is tested on the input only; the caller has already established that the output
// holds 4-byte samples. The area test lets an input be larger than the output, but not smaller on
// any side.
bool blendable(const BFImageBuffer &image, const BFImageBuffer &output)
{
    PixelOrganization const &a = image.organization;
    PixelOrganization const &b = output.organization;
    return image.bytesPerSample == 4 && !a.IsPlanar() && a.colorChannels == b.colorChannels &&
           a.hasAlpha == b.hasAlpha && a.totalChannels == b.totalChannels && output.area.EnclosedBy(image.area);
}

}  // namespace

void BlendThroughMask(const BFImageBuffer &layer, const BFImageBuffer &base, const BFImageBuffer *mask,
                      const IntRect &maskArea, bool outsideCovered, int mode, float intensity, BFImageBuffer &output)
{
    if (mode != 0)
        throw std::invalid_argument("BlendThroughMask: only mode 0 is supported");
    PixelOrganization const &org = output.organization;
    if (output.bytesPerSample != 4 || org.IsPlanar() || (org.colorChannels != 1 && org.colorChannels != 3) ||
        !blendable(layer, output) || !blendable(base, output))
        throw std::invalid_argument("BlendThroughMask: unsupported images");
    // A null mask passes, and then coverage comes from outsideCovered alone.
    if (mask && (mask->bytesPerSample != 2 || mask->organization.totalChannels != 1))
        throw std::invalid_argument("BlendThroughMask: the mask is not one 16-bit channel");

    // The mixing itself is the film simulator's masked blend, one rule for
    // every caller.
    FilmSimulatorUtils::blendThroughMask(layer, base, mask, maskArea, outsideCovered, intensity, output);
}
