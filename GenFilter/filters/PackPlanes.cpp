/*
 * Writes separate float planes into one tile as 8-bit, 16-bit or float samples. Colour is divided
 * by alpha when an alpha plane is used, then gamma encoded, and put scales and stores it at the
 * channel's place. Only pixels that the tile and all planes share are written.
 */
#include "PackPlanes.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void packPlanes(BlurPlaneList const& planes, bool hasAlpha, BFImageBuffer& tile)
{
    if (planes.empty())
        return;
    const int bytes = tile.bytesPerSample;
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return;
    const PixelOrganization& org = tile.organization;
    const int colourStart = org.ColorStart();
    const int alphaIndex = org.AlphaIndex();
    // Alpha is used only if the caller, the tile's layout and the plane count all provide it; its
    // plane follows the colour planes, at index colorChannels.
    const bool withAlpha = hasAlpha && org.hasAlpha && int(planes.size()) > org.colorChannels;
    const int colours = std::min(org.colorChannels, int(planes.size()) - (withAlpha ? 1 : 0));
    const float gamma = ColorManager::estimateGamma(org);
    const float inverse = gamma > 0.0f ? 1.0f / gamma : 1.0f;
    // Full scale for 16-bit samples is 32768, not 65535.
    const float maximum = bytes == 1 ? 255.0f : 32768.0f;
    IntRect area = tile.area;
    for (const auto& plane : planes)
        area = area.Intersection(plane->area);

    char* row = nullptr;
    // Relies on row pointing at area.left of the current line, so the loop must set row before any
    // call. Strides count bytes. Float samples are stored unclamped, so values above 1 survive.
    auto put = [&](int x, int, int channel, float v) {
        void* p = row + int64_t(x - area.left) * tile.pixelStride + int64_t(channel) * tile.channelStride;
        if (bytes == 4) {
            *static_cast<float*>(p) = v;
            return;
        }
        const float scaled = std::floor(std::clamp(v, 0.0f, 1.0f) * maximum + 0.5f);
        if (bytes == 1)
            *static_cast<uint8_t*>(p) = uint8_t(scaled);
        else
            *static_cast<uint16_t*>(p) = uint16_t(scaled);
    };
    auto encode = [&](float v) { return std::pow(std::max(v, 0.0f), inverse); };

    for (int y = area.top; y < area.bottom; ++y) {
        row = static_cast<char*>(tile(Vector2<int>(area.left, y), 0));
        for (int x = area.left; x < area.right; ++x) {
            if (withAlpha) {
                const float alpha = *planes[size_t(org.colorChannels)]->SampleAt(x, y);
                for (int c = 0; c < colours; ++c) {
                    const float v = *planes[size_t(c)]->SampleAt(x, y);
                    // Division comes before encoding: colour 0.0625 at alpha 0.25 is 0.25, which
                    // gamma 2 encodes as 0.5. Nearly zero alpha stores 0 instead of dividing.
                    put(x, y, colourStart + c, alpha > 1e-7f ? encode(v / alpha) : 0.0f);
                }
                put(x, y, alphaIndex, encode(alpha));
                continue;
            }
            for (int c = 0; c < colours; ++c)
                put(x, y, colourStart + c, encode(*planes[size_t(c)]->SampleAt(x, y)));
            // A tile with an alpha channel but no alpha plane in use is made fully opaque.
            if (org.hasAlpha)
                put(x, y, alphaIndex, 1.0f);
        }
    }
}
