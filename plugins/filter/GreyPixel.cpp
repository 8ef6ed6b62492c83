#include "GreyPixel.h"

#include "ColourServices.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace hostplugin {

namespace {

template <typename T>
constexpr double fullScale()
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return 255.0;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return 32768.0;
    else
        return 1.0;
}

template <typename T>
int16_t toByte(T value)
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return value;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return int16_t(std::min<uint32_t>(255, (uint32_t(value) * 255 + 16384) >> 15));
    else
        return int16_t(std::clamp(std::floor(double(value) * 255.0 + 0.5), 0.0, 255.0));
}

template <typename T>
T fromByte(int16_t c)
{
    const int32_t v = std::clamp<int32_t>(c, 0, 255);
    if constexpr (std::is_same_v<T, uint8_t>)
        return T(v);
    else if constexpr (std::is_same_v<T, uint16_t>)
        return T((v * 32768 + 128) / 255);
    else
        return T(v / 255.0);
}

// Whether the host converts grey to CMYK, asked once for each sample type:
// a conversion of grey 0. Kept while the plug-in stays loaded; a record of
// another host in the same process is asked again.
struct CmykTest
{
    bool initialized = false;
    const void* host = nullptr;
    LvColorServicesProc colorServices = nullptr;
    LvConvertColorProc convertColor = nullptr;
    bool hostCmykConversionAvailable = false;
};

template <typename T>
bool hostCmykConversionAvailable(const LvFilterRecord* record, const ColourServices& services)
{
    static CmykTest test;
    // An older record ends before the colour services.
    const LvColorServicesProc colorServices =
        record->recordSize >= offsetof(LvFilterRecord, hostVersion) + sizeof(int32_t) ? record->colorServices : nullptr;
    if (!test.initialized || test.host != record->host || test.colorServices != colorServices ||
        test.convertColor != record->convertColor)
    {
        test = CmykTest{true, record->host, colorServices, record->convertColor, false};
        const int16_t zeros[4] = {0, 0, 0, 0};
        int16_t ink[4] = {};
        test.hostCmykConversionAvailable =
            services.hostConverts() && services.hostConvert(lvSpaceGray, zeros, lvSpaceCMYK, ink) == 0;
    }
    return test.hostCmykConversionAvailable;
}

} // namespace

template <typename T>
void GreyPixel::fill(const Layout& layout, T* pixel, T value, const LvFilterRecord* record)
{
    T* colour = pixel + (layout.alpha && !layout.alphaLast ? 1 : 0);
    if (layout.colourModel == 2 && layout.colourChannels >= 4)
    {
        const ColourServices services(record);
        if (record && hostCmykConversionAvailable<T>(record, services))
        {
            const int16_t g = toByte(value);
            const int16_t grey[4] = {g, g, g, g};
            int16_t ink[4] = {};
            // A conversion the host refuses this time gets the fixed mix.
            if (services.hostConvert(lvSpaceGray, grey, lvSpaceCMYK, ink) == 0)
            {
                for (int i = 0; i < 4; ++i)
                    colour[i] = fromByte<T>(ink[i]);
                return;
            }
        }
        // Without the host's conversion: a fixed ink mix over the grey in
        // black.
        if constexpr (std::is_floating_point_v<T>)
        {
            colour[0] = T(0.6 * value + 0.4);
            colour[1] = colour[2] = T((value + 1) * 0.5);
        }
        else
        {
            const double d = double(value) / fullScale<T>();
            colour[0] = T(std::min(1.0, 0.6 * d + 0.4) * fullScale<T>());
            colour[1] = colour[2] = T(std::min(1.0, (d + 1.0) * 0.5) * fullScale<T>());
        }
        colour[3] = value;
        return;
    }
    if (layout.colourModel == 3 && layout.colourChannels >= 3)
    {
        // Neutral a and b sit in the middle of the scale.
        const T middle = std::is_same_v<T, uint8_t> ? T(127) : std::is_same_v<T, uint16_t> ? T(16384) : T(0.5);
        colour[0] = value;
        colour[1] = colour[2] = middle;
        return;
    }
    for (int i = 0; i < layout.colourChannels; ++i)
        colour[i] = value;
}

template void GreyPixel::fill<uint8_t>(const Layout&, uint8_t*, uint8_t, const LvFilterRecord*);
template void GreyPixel::fill<uint16_t>(const Layout&, uint16_t*, uint16_t, const LvFilterRecord*);
template void GreyPixel::fill<float>(const Layout&, float*, float, const LvFilterRecord*);

} // namespace hostplugin
