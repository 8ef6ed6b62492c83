/*
 * Converts a rendered raster to three-channel float RGB with a maximum of 1, choosing the route by
 * the raster's colour space. Camera-native data takes its white and matrix from the colour data
 * carried in its organization, and this is the one route that changes the factors. Everything else
 * goes through a colour transform between profiles, with a separate route for single-channel grey.
 * Each route sets the image only once its conversion has succeeded, so an early return hands back
 * an empty image with factors of 1.
 */
#include "AnalysisRaster.h"

#include "ApplyTempTintTask.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DngColorRender.h"
#include "DngMatrix.h"
#include "RawTempTintSetup.h"

namespace {

// The camera's colour specification at its as-shot white: the camera white
// (its response to that white, where it clips) and the camera-to-working
// matrix for it.
AnalysisRaster fromCamera(const std::shared_ptr<BFImageBuffer>& raster, AbortTester& abort)
{
    AnalysisRaster result;
    const PixelOrganization& camera = raster->organization;
    DngColorRender render;
    // The serialized colour specification travels with the raster in auxData, so a step that drops
    // those bytes leaves nothing to compute the white from.
    render.deserialize(std::vector<char>(camera.auxData.begin(), camera.auxData.end()));
    // These starting values are what a single-channel camera image keeps: a white of ones and the
    // identity matrix give factors of 1 and an overall factor of 1.
    DngVector white{1.0, 1.0, 1.0};
    DngMatrix matrix = DngMatrix::identity(3);
    // A grey camera image has no colours to balance.
    if (camera.colorChannels >= 2 && !RawTempTintSetup::Compute(render, 0.0, 0.0, white, matrix))
        return result;
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    auto converted = std::make_shared<BFImageBuffer>(organization, raster->area, 4);
    converted->maxValue = 1;
    if (!ConvertRowsWithWhiteAndMatrix(*raster, white, matrix, *converted, abort))
        return result;
    result.image = converted;
    // The check guards the divisions below; with a zero or negative component the factors stay at
    // 1 while the image is still returned.
    if (white.size() == 3 && white[0] > 0.0 && white[1] > 0.0 && white[2] > 0.0) {
        // Green is the reference. A camera white of 0.5, 1.0, 0.8 gives a red factor of 2.0 and a
        // blue factor of 1.25.
        result.channelFactors[0] = float(white[1] / white[0]);
        result.channelFactors[1] = float(white[1] / white[2]);
        // The middle row of the matrix yields the second component of the converted white, which
        // is used as its luminance.
        result.overallFactor =
            float(matrix(1, 0) * white[0] + matrix(1, 1) * white[1] + matrix(1, 2) * white[2]);
    }
    return result;
}

// A grey raster goes through its profile's tone curve into ProPhoto's: its
// neutrals are ProPhoto's neutrals, the one value in all three channels.
AnalysisRaster fromGreyProfile(const std::shared_ptr<BFImageBuffer>& raster, const ColorManager::ColorProfilePtr& from,
                               const ColorManager::ColorProfilePtr& to)
{
    AnalysisRaster result;
    const ColorManager::ColorTransformPtr transform =
        ColorManager::instance().getColorTransform(from, raster->bytesPerSample, raster->maxValue,
                                                   raster->organization.hasAlpha, to, 4, 1, false, ColorModelGray,
                                                   false);
    // The transform writes one grey float channel first; the loop below then spreads it over red,
    // green and blue.
    auto grey = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), raster->area, 4);
    grey->maxValue = 1;
    if (!transform || !ColorManager::transformImage(transform, *raster, *grey))
        return result;
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto converted = std::make_shared<BFImageBuffer>(organization, raster->area, 4);
    converted->maxValue = 1;
    const IntRect& area = raster->area;
    // The area's right and bottom edges are exclusive, and the coordinates are those of the image
    // rather than offsets from the buffer's corner, so both buffers must share the same area.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const float value = *TypedSample<float>(*grey, x, y, 0);
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*converted, x, y, c) = value;
        }
    result.image = converted;
    return result;
}

AnalysisRaster fromProfile(const std::shared_ptr<BFImageBuffer>& raster)
{
    AnalysisRaster result;
    ColorManager& colors = ColorManager::instance();
    const ColorManager::ColorProfilePtr from = colors.profileFor(raster->organization);
    const ColorManager::ColorProfilePtr to = colors.standardProfile(ColorManager::kProPhotoRGB);
    if (!from || !to)
        return result;
    // This has to come before the RGB test, which would reject grey. Grey with any other channel
    // count, and every other non-RGB model, ends with an empty image.
    if (raster->organization.colorModel == ColorModelGray && raster->organization.colorChannels == 1)
        return fromGreyProfile(raster, from, to);
    if (raster->organization.colorModel != ColorModelRGB)
        return result;
    const ColorManager::ColorTransformPtr transform =
        colors.getColorTransform(from, raster->bytesPerSample, raster->maxValue, raster->organization.hasAlpha, to, 4,
                                 1, false, 0, false);
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto converted = std::make_shared<BFImageBuffer>(organization, raster->area, 4);
    converted->maxValue = 1;
    // A null transform is tested first, so transformImage is never called with one.
    if (!transform || !ColorManager::transformImage(transform, *raster, *converted))
        return result;
    result.image = converted;
    return result;
}

}  // namespace

AnalysisRaster AnalysisRaster::fromRendered(const std::shared_ptr<BFImageBuffer>& raster, AbortTester& abort)
{
    if (!raster)
        return {};
    if (raster->organization.colorSpace == ColorManager::kCameraNative)
        return fromCamera(raster, abort);
    return fromProfile(raster);
}
