#pragma once

#include "BFImageBuffer.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngNegative.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace detailtest {

// A 16-bit camera-native image (colour space 1006) of a camera whose colour
// matrix is that of linear ProPhoto itself, shot under D50, so that its
// camera values are linear ProPhoto values.
inline BFImageBufferPtr CameraInput(IntRect const& area, int channels = 3)
{
    PixelOrganization org(ColorModelRGB, channels, false);
    org.SetColorSpace(1006);
    DngCameraProfile profile;
    profile.calibrationIlluminant1 = 23;  // D50
    // XYZ (D50) to linear ProPhoto RGB.
    profile.colorMatrix1 = DngMatrix(3, 3, {1.3459433, -0.2556075, -0.0511118, -0.5445989, 1.5081673, 0.0205351, 0.0,
                                            0.0, 1.2118128});
    DngNegative negative;
    negative.colorChannels = 3;
    DngColorRender render;
    render.setNegative(negative);
    render.setCameraProfile(profile);
    render.setWhiteXY(0.34567, 0.35850);
    std::vector<char> bytes;
    render.serialize(bytes);
    org.auxData.assign(bytes.begin(), bytes.end());
    auto image = std::make_shared<BFImageBuffer>(org, area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                *TypedSample<uint16_t>(*image, x, y, c) = uint16_t(2000 + (x * 131 + y * 71 + c * 977) % 20000);
    return image;
}

}  // namespace detailtest
