// Linear light to RLSE codes and back by the values' own definition (linear
// 1.0 at code 18000), as the tone scaling and the automatic analysis work.
#include "ColorSpaceConversion.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceRows.h"

using namespace ColorSpaceRows;

namespace {

// Both images must be float with exactly three colour channels, and alpha must be present in both
// or in neither.
bool sameFloatLayout(const BFImageBuffer& s, const BFImageBuffer& d)
{
    return isFloatImage(s) && isFloatImage(d) && s.organization.colorChannels == 3
           && d.organization.colorChannels == 3 && s.organization.hasAlpha == d.organization.hasAlpha;
}

template <typename Convert>
bool convertColours(ColorSpaceConversion& engine, const BFImageBuffer& s, BFImageBuffer& d, Convert convert)
{
    // Pixels of the destination outside the shared area are not touched.
    const IntRect area = d.area.Intersection(s.area);
    forRows(engine, area, 8, [&](int y) {
        const float* in = pixelAt<float>(s, area.left, y);
        float* out = pixelAt<float>(d, area.left, y);
        // The pointers advance by their own steps, so the two strides may differ. Each output
        // depends only on the same input channel, which lets both arguments be one image.
        for (int x = 0; x < area.Width(); ++x, in += s.pixelStep, out += d.pixelStep)
            for (int c = 0; c < 3; ++c)
                out[c] = convert(in[c]);
    });
    return true;
}

} // namespace

bool ColorSpaceConversion::cameraToRLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    const int code = s.organization.colorSpace;
    if ((code != ColorManager::kLinearProPhotoRGB && code != ColorManager::kToneDecodedProPhotoRGB)
        || !sameFloatLayout(s, d))
        return false;
    convertColours(*this, s, d, [](float v) { return cameraToRLSEValue(v); });
    // When source and destination are one object the alpha is already in place, so the copy is
    // skipped.
    if (copyOpacity && &s != &d && !copy_opacity(s, d))
        return false;
    // The tags change last, so a refused conversion leaves them as they were.
    d.maxValue = RLSE_code_max;
    d.organization.SetColorSpace(ColorManager::kRLSE);
    return true;
}

bool ColorSpaceConversion::RLSEToCamera(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    if (s.organization.colorSpace != ColorManager::kRLSE || !sameFloatLayout(s, d))
        return false;
    convertColours(*this, s, d, [](float v) { return RLSEToCameraValue(v); });
    if (copyOpacity && &s != &d && !copy_opacity(s, d))
        return false;
    d.maxValue = 1;
    // A tone-decoded source therefore comes back from a round trip tagged as plain linear
    // ProPhoto.
    d.organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    return true;
}
