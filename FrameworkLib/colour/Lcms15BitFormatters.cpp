/*
 * Teaches Little CMS to read and write the four Lcms15Bit pixel types, whose samples run 0..32768.
 * The factory picks one of four functions by direction and by whether the library asks for 16-bit
 * or float values; each converts the colour samples of one pixel and returns the address of the
 * next pixel. registerFormatters hands the factory to the library.
 */
#include "Lcms15BitFormatters.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>

namespace {

cmsUInt32Number channelsOf(cmsUInt32Number type)
{
    return T_CHANNELS(type);
}

// Alpha counts towards the step to the next pixel, but the functions below neither read nor write
// it.
cmsUInt32Number samplesOf(cmsUInt32Number type)
{
    return T_CHANNELS(type) + T_EXTRA(type);
}

cmsUInt32Number typeOf(struct _cmstransform_struct* transform, bool input)
{
    return input ? cmsGetTransformInputFormat(transform) : cmsGetTransformOutputFormat(transform);
}

cmsUInt8Number* unpack16(struct _cmstransform_struct* transform, cmsUInt16Number values[], cmsUInt8Number* buffer,
                         cmsUInt32Number)
{
    const cmsUInt32Number type = typeOf(transform, true);
    const auto* samples = reinterpret_cast<const cmsUInt16Number*>(buffer);
    // The middle of the buffer's range, 16384, becomes 32768 here, and pack16 turns 32768 back
    // into 16384.
    for (cmsUInt32Number c = 0; c < channelsOf(type); ++c)
        values[c] = Lcms15Bit::to16(samples[c]);
    return buffer + samplesOf(type) * sizeof(cmsUInt16Number);
}

cmsUInt8Number* pack16(struct _cmstransform_struct* transform, cmsUInt16Number values[], cmsUInt8Number* buffer,
                       cmsUInt32Number)
{
    const cmsUInt32Number type = typeOf(transform, false);
    auto* samples = reinterpret_cast<cmsUInt16Number*>(buffer);
    for (cmsUInt32Number c = 0; c < channelsOf(type); ++c)
        samples[c] = Lcms15Bit::from16(values[c]);
    return buffer + samplesOf(type) * sizeof(cmsUInt16Number);
}

cmsUInt8Number* unpackFloat(struct _cmstransform_struct* transform, cmsFloat32Number values[], cmsUInt8Number* buffer,
                            cmsUInt32Number)
{
    const cmsUInt32Number type = typeOf(transform, true);
    const auto* samples = reinterpret_cast<const cmsUInt16Number*>(buffer);
    for (cmsUInt32Number c = 0; c < channelsOf(type); ++c)
        values[c] = std::min(1.0f, float(samples[c]) / 32768.0f);
    return buffer + samplesOf(type) * sizeof(cmsUInt16Number);
}

cmsUInt8Number* packFloat(struct _cmstransform_struct* transform, cmsFloat32Number values[], cmsUInt8Number* buffer,
                          cmsUInt32Number)
{
    const cmsUInt32Number type = typeOf(transform, false);
    auto* samples = reinterpret_cast<cmsUInt16Number*>(buffer);
    for (cmsUInt32Number c = 0; c < channelsOf(type); ++c) {
        const float v = values[c] * 32768.0f + 0.5f;
        // The negated test sends NaN to 0 along with the negatives. The upper test comes before
        // the cast, since converting a float beyond the integer's range is undefined. An input of
        // 0.5 gives 16384.5, cut to 16384.
        samples[c] = !(v > 0.0f) ? 0 : v >= 32768.0f ? 32768 : cmsUInt16Number(v);
    }
    return buffer + samplesOf(type) * sizeof(cmsUInt16Number);
}

bool isOurs(cmsUInt32Number type)
{
    return type == Lcms15Bit::kRGB || type == Lcms15Bit::kRGBA || type == Lcms15Bit::kGray
           || type == Lcms15Bit::kGrayA;
}

cmsFormatter factory(cmsUInt32Number type, cmsFormatterDirection direction, cmsUInt32Number flags)
{
    cmsFormatter formatter;
    formatter.Fmt16 = nullptr;
    // A null Fmt16 tells Little CMS that this factory does not serve the type.
    if (!isOurs(type))
        return formatter;
    const bool input = direction == cmsFormatterInput;
    if (flags & CMS_PACK_FLAGS_FLOAT)
        formatter.FmtFloat = input ? unpackFloat : packFloat;
    else
        formatter.Fmt16 = input ? unpack16 : pack16;
    return formatter;
}

cmsPluginFormatters plugin = {{cmsPluginMagicNumber, 2000, cmsPluginFormattersSig, nullptr}, factory};

} // namespace

bool Lcms15Bit::registerFormatters()
{
    // A static local is initialised once even with several threads; a failure is remembered too
    // and not tried again.
    static const bool registered = cmsPlugin(&plugin) != 0;
    return registered;
}
