/*
 * Wraps the colour procedures found in a host record and fills gaps with the plug-in's own
 * formulas. The constructor copies the procedure pointers, and those missing stay null, which the
 * methods report as -1 or false. convert() first asks hostCanConvert(), which tries the host once
 * on a test colour and stores the outcome in a static probe shared by all instances; only then
 * does it call hostConvert(), and it turns to ColourFallbacks if either step fails. pick() uses
 * the host alone, as there is no own picker. The probe has no lock of its own.
 */
#include "ColourServices.h"

#include "ColourFallbacks.h"

#include <cstddef>
#include <cstring>

namespace hostplugin {

namespace {

// The probe's spaces, in its order.
constexpr int32_t ProbedSpaces[3] = {lvSpaceRGB, lvSpaceGray, lvSpaceCMYK};

int probedIndex(int32_t space)
{
    for (int i = 0; i < 3; ++i)
        if (ProbedSpaces[i] == space)
            return i;
    return -1;
}

// What the host converted when it was probed, kept for as long as the
// plug-in stays loaded. A host is known by its procedures and its pointer,
// so that another host in the same process is probed again.
struct Probe
{
    const void* host = nullptr;
    LvColorServicesProc colorServices = nullptr;
    LvConvertColorProc convertColor = nullptr;
    bool checked = false;
    bool converts[3][3] = {};
};

Probe& probe()
{
    static Probe p;
    return p;
}

bool usesPickSpaceAsIs(int32_t space)
{
    return space == lvSpaceRGB || space == lvSpaceGray || space == lvSpaceCMYK;
}

} // namespace

ColourServices::ColourServices(const LvFilterRecord* record, const LvColorSpaceSuite* colorSpace)
{
    if (!record)
        return;
    m_host = record->host;
    m_convertColor = record->convertColor;
    // These fields are read only when the record reaches to the end of hostVersion; in a shorter
    // one they would lie past its end. convertColor is then the only conversion the record
    // supplies.
    if (record->recordSize >= offsetof(LvFilterRecord, hostVersion) + sizeof(int32_t))
    {
        m_colorServices = record->colorServices;
        m_convertColors8 = record->convertColors8;
        m_displayPixels = record->displayPixels;
        m_hostVersion = record->hostVersion;
    }
    if (colorSpace && colorSpace->convert8)
        m_convertColors8 = colorSpace->convert8;
}

int32_t ColourServices::servicesSpaceOf(int32_t colourModel)
{
    // Numbers 0 to 3 mean the same in both schemes. Grey 4 and duotone 500 both become grey, and
    // anything else, such as 666, is treated as RGB.
    if (colourModel >= 0 && colourModel <= 3)
        return colourModel;
    if (colourModel == 4 || colourModel == 500)
        return lvSpaceGray;
    return lvSpaceRGB;
}

int32_t ColourServices::colourModelOf(int32_t servicesSpace)
{
    // Not an exact inverse of servicesSpaceOf(): duotone 500 becomes 4 there and returns as 4,
    // plain grey.
    return servicesSpace >= 0 && servicesSpace <= 4 ? servicesSpace : 666;
}

int16_t ColourServices::hostConvert(int32_t source, const int16_t in[4], int32_t target, int16_t out[4]) const
{
    if (m_colorServices)
    {
        LvColorServicesInfo info{};
        info.infoSize = int32_t(sizeof info);
        info.selector = lvColorConvert;
        info.sourceSpace = int16_t(source);
        info.resultSpace = int16_t(target);
        // The host converts in place inside info, so out receives the result only after success
        // and keeps its old values on an error.
        std::memcpy(info.colorComponents, in, sizeof info.colorComponents);
        const int16_t result = m_colorServices(m_host, &info);
        if (result == 0)
            std::memcpy(out, info.colorComponents, sizeof info.colorComponents);
        return result;
    }
    if (m_convertColor)
    {
        int16_t converted[4] = {};
        const int16_t result = m_convertColor(m_host, source, in, target, converted);
        if (result == 0)
            std::memcpy(out, converted, sizeof converted);
        return result;
    }
    return -1;
}

bool ColourServices::hostCanConvert(int32_t source, int32_t target) const
{
    Probe& p = probe();
    if (!p.checked || p.host != m_host || p.colorServices != m_colorServices || p.convertColor != m_convertColor)
    {
        p = Probe{};
        p.host = m_host;
        p.colorServices = m_colorServices;
        p.convertColor = m_convertColor;
        // Set even if the host has no conversion procedure: every pair then stays false and later
        // calls skip this block.
        p.checked = true;
        if (hostConverts())
        {
            const int16_t test[4] = {50, 100, 150, 200};
            for (int t = 0; t < 3; ++t)
                for (int s = 0; s < 3; ++s)
                {
                    int16_t out[4] = {};
                    // Only the result code counts here; the converted test colour is discarded.
                    // The table is indexed source first, then target.
                    p.converts[s][t] = hostConvert(ProbedSpaces[s], test, ProbedSpaces[t], out) == 0;
                }
        }
    }
    const int s = probedIndex(source);
    const int t = probedIndex(target);
    return s >= 0 && t >= 0 && p.converts[s][t];
}

bool ColourServices::convert(int32_t source, const int16_t in[4], int32_t target, int16_t out[4]) const
{
    if (source == target)
    {
        std::memcpy(out, in, 4 * sizeof(int16_t));
        return true;
    }
    // The probe tested one colour only, so the real call may still fail and lead to the formulas
    // below.
    if (hostCanConvert(source, target) && hostConvert(source, in, target, out) == 0)
        return true;
    // Starts from out because the formulas write only the components the target has: grey 120 to
    // RGB sets three components to 120 and leaves the fourth as out held it.
    int16_t own[4];
    std::memcpy(own, out, sizeof own);
    if (ColourFallbacks::convert(source, in, target, own))
    {
        std::memcpy(out, own, sizeof own);
        return true;
    }
    std::memcpy(out, in, 4 * sizeof(int16_t));
    return false;
}

bool ColourServices::pick(int32_t startSpace, const int16_t start[4], int32_t& space, int16_t out[4]) const
{
    if (!m_colorServices)
        return false;
    LvColorServicesInfo info{};
    info.infoSize = int32_t(sizeof info);
    info.selector = lvColorChoose;
    info.sourceSpace = int16_t(startSpace);
    // The space of the picked colour is read back from this field after the call.
    info.resultSpace = -1;
    std::memcpy(info.colorComponents, start, sizeof info.colorComponents);
    if (m_colorServices(m_host, &info) != 0)
        return false;
    if (!usesPickSpaceAsIs(info.resultSpace))
    {
        // The application works in RGB, grey or CMYK only.
        LvColorServicesInfo rgb = info;
        rgb.selector = lvColorConvert;
        rgb.sourceSpace = info.resultSpace;
        rgb.resultSpace = lvSpaceRGB;
        if (m_colorServices(m_host, &rgb) != 0)
            return false;
        // From here info holds the RGB version, so both kinds of pick leave through the same
        // lines. On any earlier false return, space and out are untouched.
        info = rgb;
    }
    space = info.resultSpace;
    std::memcpy(out, info.colorComponents, sizeof info.colorComponents);
    return true;
}

int16_t ColourServices::convertColors8(int32_t source, int32_t target, uint8_t* colours, int32_t count) const
{
    return m_convertColors8 ? m_convertColors8(m_host, source, target, colours, count) : int16_t(-1);
}

int16_t ColourServices::displayPixels(const LvPixelMap& source, uint8_t* bitmap, int32_t bitmapRowBytes) const
{
    // Only a missing procedure is caught here; the host's version is tested by correctsDisplay(),
    // which callers should ask first.
    return m_displayPixels ? m_displayPixels(m_host, &source, bitmap, bitmapRowBytes) : int16_t(-1);
}

} // namespace hostplugin
