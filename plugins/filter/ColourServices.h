#pragma once

#include "HostABI.h"

#include <cstdint>

namespace hostplugin {

// The host's colour machinery as the plug-ins lend it to the application:
// its picker, its conversion of one colour (probed once per host for the
// pairs among RGB, grey and CMYK, with the plug-in's own formulas where the
// host cannot), its 8-bit colour-space conversion of a row of colours and
// its display colour correction. Spaces are the host's colour-service
// numbers (LvColorSpace); colour models are the channel's (0 RGB, 2 CMYK,
// 3 Lab, 4 grey, 500 duotone, 666 unknown).
class ColourServices
{
public:
    // colorSpace: the host's colour-space suite while held; its conversion
    // takes the place of the record's.
    explicit ColourServices(const LvFilterRecord* record, const LvColorSpaceSuite* colorSpace = nullptr);

    static int32_t servicesSpaceOf(int32_t colourModel);
    static int32_t colourModelOf(int32_t servicesSpace);

    // Whether the host converts from source to target; false outside RGB,
    // grey and CMYK and for a host without colour services.
    bool hostCanConvert(int32_t source, int32_t target) const;
    // The colour in target: the host's conversion, else the own formulas,
    // else the colour unchanged (then false). Components a grey or RGB
    // result does not have keep what out held.
    bool convert(int32_t source, const int16_t in[4], int32_t target, int16_t out[4]) const;
    // The host's picker from start in startSpace; false when the user
    // cancelled or the host failed. A pick in HSB, Lab, HSL or XYZ comes back
    // as RGB; RGB, grey and CMYK picks in their own space.
    bool pick(int32_t startSpace, const int16_t start[4], int32_t& space, int16_t out[4]) const;

    // The colour-space conversion of four-byte colours in place.
    bool convertsImages() const { return m_convertColors8 != nullptr; }
    int16_t convertColors8(int32_t source, int32_t target, uint8_t* colours, int32_t count) const;
    // The host's display correction (a host of version 12 or later).
    bool correctsDisplay() const { return m_displayPixels != nullptr && m_hostVersion >= 12; }
    int16_t displayPixels(const LvPixelMap& source, uint8_t* bitmap, int32_t bitmapRowBytes) const;

    // The host's conversion alone: its result, out set only on 0 (-1 for
    // a host without colour services).
    int16_t hostConvert(int32_t source, const int16_t in[4], int32_t target, int16_t out[4]) const;
    bool hostConverts() const { return m_colorServices || m_convertColor; }

private:

    void* m_host = nullptr;
    LvColorServicesProc m_colorServices = nullptr;
    LvConvertColorProc m_convertColor = nullptr;
    LvConvertColors8Proc m_convertColors8 = nullptr;
    LvDisplayPixelsProc m_displayPixels = nullptr;
    int32_t m_hostVersion = 0;
};

} // namespace hostplugin
