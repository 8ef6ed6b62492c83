/*
 * Converts an image in place between camera values, RLSE codes and LCC on the host, or passes the
 * call to the device form when deviceMode is set. On the way in, the camera matrix runs before the
 * encoding; on the way back, decoding comes first and the inverse matrix after it. A chain stops
 * at its first failing step, and what earlier steps did to the image stays.
 */
#include "CameraDenoise.h"

#include "ColorManager.h"


#include <algorithm>
#include <cmath>

CameraDenoise::CameraDenoise()
    : colorConversion(&ColorSpaceConversion::instance())
{
}

CameraDenoise::~CameraDenoise() = default;

void CameraDenoise::set_thread_count(int n)
{
    // A negative count becomes 0, the default. The gradient filter holds a limit of its own, so
    // both are set.
    setThreadLimit(std::max(n, 0));
    gradientFilter.setThreadLimit(std::max(n, 0));
}

void CameraDenoise::limitFloors(float ro, float go, float bo, int floors[3])
{
    // Red alone decides: floors 12, 3, 0 become 10, 10, 10, while 9.7, 40, 2.5 stay apart and
    // truncate to 9, 40, 2.
    if (ro > 10.0f)
        ro = go = bo = 10.0f;
    // A floor that is not a number counts as none.
    floors[0] = std::isfinite(ro) ? int(std::max(ro, 0.0f)) : 0;
    floors[1] = std::isfinite(go) ? int(std::max(go, 0.0f)) : 0;
    floors[2] = std::isfinite(bo) ? int(std::max(bo, 0.0f)) : 0;
}

bool CameraDenoise::applyCameraMatrix(BFImageBuffer& image)
{
    if (!applyMatrix)
        return true;
    if (!colorConversion->apply_matrix(image, image, cameraMatrix, true))
        return false;
    // Retagged only once the matrix has succeeded; without a matrix the image keeps its colour
    // space.
    image.organization.SetColorSpace(ColorManager::kToneDecodedProPhotoRGB);
    return true;
}

bool CameraDenoise::camera_to_rlse(BFImageBuffer& image, float ro, float go, float bo)
{
    // Set ahead of the branch so that the device form records it too: finish_image_gpu decodes
    // only when it is set.
    inRlse = true;
    if (deviceMode)
        return camera_to_rlse_gpu(ro, go, bo);
    int floors[3];
    limitFloors(ro, go, bo, floors);
    return applyCameraMatrix(image)
        && colorConversion->Camera_to_RLSE(image, image, floors[0], floors[1], floors[2], true);
}

bool CameraDenoise::camera_to_lcc(BFImageBuffer& image, float ro, float go, float bo)
{
    if (deviceMode)
        return camera_to_lcc_gpu(ro, go, bo);
    int floors[3];
    limitFloors(ro, go, bo, floors);
    return applyCameraMatrix(image)
        && colorConversion->Camera_to_RLSE(image, image, floors[0], floors[1], floors[2], true)
        && colorConversion->RLSEToLCC(image, image, true);
}

bool CameraDenoise::lcc_to_rgb(BFImageBuffer& image)
{
    if (deviceMode)
        return lcc_to_rgb_gpu();
    image.maxValue = ColorSpaceConversion::camera_code_max;
    return colorConversion->LCCToRLSE(image, image, true);
}

bool CameraDenoise::rlse_to_camera(BFImageBuffer& image)
{
    if (deviceMode)
        return rlse_to_camera_gpu();
    if (!colorConversion->RLSE_to_Camera(image, image, true))
        return false;
    if (applyMatrix) {
        if (!colorConversion->apply_matrix(image, image, inverseCameraMatrix, true))
            return false;
        // The inverse matrix can push a channel below zero or past white, so the result is clipped
        // to 0..camera_code_max.
        image.maxValue = ColorSpaceConversion::camera_code_max;
        colorConversion->clip_RGB(image, float(ColorSpaceConversion::camera_code_max), 0.0f);
    }
    return true;
}

bool CameraDenoise::convert_pixels(BFImageBuffer const& input, BFImageBuffer& output, int maxValue)
{
    // The loops index both images with one channel count.
    if (input.organization.totalChannels != output.organization.totalChannels)
        return false;
    // Output samples outside the shared area keep their values.
    IntRect const area = output.area.Intersection(input.area);
    int const channels = output.organization.totalChannels;
    int const threads = threadsForArea(output.area, 4, 25000);
    if (input.bytesPerSample == 2 && output.bytesPerSample == 4) {
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int c = 0; c < channels; ++c)
                    *TypedSample<float>(output, x, y, c) = float(*TypedSample<uint16_t>(input, x, y, c));
        return true;
    }
    if (input.bytesPerSample == 4 && output.bytesPerSample == 2) {
        // The cap keeps the cast within 16 bits. With maxValue 1000, 1200.5 gives 1000, 12.9 gives
        // 12 and -3 gives 0.
        float const top = float(std::min(std::max(maxValue, 0), 65535));
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int c = 0; c < channels; ++c) {
                    float const v = *TypedSample<float>(input, x, y, c);
                    // NaN fails both comparisons and becomes 0.
                    float const held = v > 0.0f ? std::min(v, top) : 0.0f;
                    *TypedSample<uint16_t>(output, x, y, c) = uint16_t(held);
                }
        return true;
    }
    // Two images of equal sample size end here, with nothing written.
    return false;
}
