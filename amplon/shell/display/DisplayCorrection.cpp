#include "DisplayCorrection.h"

#include "InkRelationProfile.h"

#include <lcms2.h>

#include <QDebug>

#include <cstring>
#include <utility>
#include <vector>

namespace amplon {

namespace {

// A CMYK file without a profile is shown as the plain ink relation the
// host's colour conversion uses. Made once.
QByteArray const& StandardCmykProfile()
{
    static QByteArray const profile = InkRelationProfile::Make(1.0);
    return profile;
}

// The image's own profile when it describes CMYK, else the standard one
// (standard then true).
cmsHPROFILE CmykSource(QByteArray const& imageIcc, bool& standard)
{
    standard = false;
    if (!imageIcc.isEmpty())
    {
        cmsHPROFILE own = cmsOpenProfileFromMem(imageIcc.constData(), cmsUInt32Number(imageIcc.size()));
        if (own && cmsGetColorSpace(own) == cmsSigCmykData)
            return own;
        if (own)
            cmsCloseProfile(own);
    }
    standard = true;
    QByteArray const& bytes = StandardCmykProfile();
    return bytes.isEmpty() ? nullptr : cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
}

} // namespace

DisplayCorrection::DisplayCorrection(QByteArray imageProfile, QByteArray screenProfile, int renderingIntent)
    : imageIcc(std::move(imageProfile)), screenIcc(std::move(screenProfile)), intent(renderingIntent)
{
}

namespace {

// The pixels as they are, in the 32-bit layout.
void CopyInto32(Image<unsigned char>& pixels, void* out32)
{
    int const width = pixels.Width();
    for (int y = 0; y < pixels.Height(); ++y)
    {
        unsigned char const* in = pixels.PixelAt(pixels.area.left, pixels.area.top + y);
        unsigned char* out = static_cast<unsigned char*>(out32) + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, in += pixels.pixelStep, out += 4)
        {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 255;
        }
    }
}

} // namespace

DisplayCorrection::~DisplayCorrection()
{
    for (Transform& each : transforms)
        if (each.handle)
            cmsDeleteTransform(each.handle);
}

bool DisplayCorrection::correctsAs(QByteArray const& imageProfile, QByteArray const& screenProfile,
                                   int renderingIntent) const
{
    return intent == renderingIntent && imageIcc == imageProfile && screenIcc == screenProfile;
}

// Little CMS transforms may be shared by threads once made.
DisplayCorrection::Transform const& DisplayCorrection::transformFor(bool cmyk, bool into32) const
{
    std::lock_guard<std::mutex> const hold(transformsLock);
    Transform& slot = transforms[(cmyk ? 2 : 0) + (into32 ? 1 : 0)];
    if (slot.made)
        return slot;
    slot.made = true;
    bool standardCmyk = false;
    cmsHPROFILE source = cmyk                ? CmykSource(imageIcc, standardCmyk)
                         : imageIcc.isEmpty() ? cmsCreate_sRGBProfile()
                                              : cmsOpenProfileFromMem(imageIcc.constData(), cmsUInt32Number(imageIcc.size()));
    // A damaged profile of an RGB or grey image: sRGB.
    if (!source && !cmyk)
        source = cmsCreate_sRGBProfile();
    if (!source)
        return slot;
    // A grey file's profile describes one sample: the display pixels hold
    // it spread into all three colours, so the first one is taken.
    slot.grey = !cmyk && cmsGetColorSpace(source) == cmsSigGrayData;
    cmsHPROFILE display =
        screenIcc.isEmpty() ? nullptr : cmsOpenProfileFromMem(screenIcc.constData(), cmsUInt32Number(screenIcc.size()));
    // A damaged published profile: sRGB.
    if (!display)
        display = cmsCreate_sRGBProfile();
    // The standard CMYK profile is one colorimetric table: a perceptual
    // intent would scale its black point and lighten every dark colour.
    cmsUInt32Number const used = standardCmyk ? INTENT_RELATIVE_COLORIMETRIC : cmsUInt32Number(intent);
    // CMYK samples hold full scale less the ink, as the host's plug-in data
    // does: the reversed CMYK of Little CMS.
    cmsUInt32Number const inFormat = cmyk ? TYPE_CMYK_8_REV : slot.grey ? TYPE_GRAY_8 : TYPE_RGB_8;
    cmsUInt32Number const outFormat = into32 ? TYPE_BGRA_8 : TYPE_RGB_8;
    cmsHTRANSFORM transform = cmsCreateTransform(source, inFormat, display, outFormat, used, 0);
    cmsCloseProfile(source);
    if (!transform && cmyk && !standardCmyk)
    {
        // A CMYK profile Little CMS cannot convert from (a device link):
        // the standard one.
        source = CmykSource(QByteArray(), standardCmyk);
        if (source)
        {
            transform = cmsCreateTransform(source, inFormat, display, outFormat, INTENT_RELATIVE_COLORIMETRIC, 0);
            cmsCloseProfile(source);
        }
    }
    cmsCloseProfile(display);
    slot.handle = transform;
    return slot;
}

void DisplayCorrection::apply(Image<unsigned char>& pixels, void* out32) const
{
    if (pixels.area.IsEmpty())
        return;
    bool const cmyk = pixels.organization.colorModel == ColorModelCMYK;
    if (cmyk && !out32)
    {
        // Four inks do not fit back into three display samples.
        qWarning().noquote() << "A CMYK image is corrected for display only into a 32-bit buffer; left as it is.";
        return;
    }
    if (!cmyk && pixels.pixelStride < 3)
    {
        qWarning().noquote() << "A grey image is corrected for display once spread into three colours; left as it is.";
        return;
    }
    if (!cmyk && imageIcc.isEmpty() && screenIcc.isEmpty())
    {
        // sRGB to sRGB changes no colour: only the 32-bit layout is made.
        if (out32)
            CopyInto32(pixels, out32);
        return;
    }
    Transform const& made = transformFor(cmyk, out32 != nullptr);
    cmsHTRANSFORM const transform = made.handle;
    if (!transform)
    {
        // A profile of another kind than the pixels: shown as they are.
        if (out32 && !cmyk)
            CopyInto32(pixels, out32);
        return;
    }
    bool const grey = made.grey;
    int const width = pixels.Width();
    int const channels = int(pixels.pixelStride);
    size_t const colours = cmyk ? 4 : grey ? 1 : 3;
    std::vector<unsigned char> row(size_t(width) * colours);
    std::vector<unsigned char> converted(out32 ? 0 : size_t(width) * 3);
    for (int y = 0; y < pixels.Height(); ++y)
    {
        unsigned char* in = pixels.PixelAt(pixels.area.left, pixels.area.top + y);
        for (int x = 0; x < width; ++x)
            std::memcpy(&row[size_t(x) * colours], in + size_t(x) * channels, colours);
        if (out32)
        {
            unsigned char* out = static_cast<unsigned char*>(out32) + size_t(y) * width * 4;
            cmsDoTransform(transform, row.data(), out, cmsUInt32Number(width));
            for (int x = 0; x < width; ++x)
                out[x * 4 + 3] = 255;
        }
        else
        {
            cmsDoTransform(transform, row.data(), converted.data(), cmsUInt32Number(width));
            for (int x = 0; x < width; ++x)
                std::memcpy(in + size_t(x) * channels, &converted[size_t(x) * 3], 3);
        }
    }
}

} // namespace amplon
