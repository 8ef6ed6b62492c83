/*
 * Builds and opens ICC profiles, turns them into bytes, and makes the Little CMS transforms that
 * convert pixels between them. The constructor creates four standard profiles that the single
 * instance holds; profileFor maps an image's colour-space code to one of them or opens the
 * embedded data. getColorTransform joins two profiles and two pixel formats and caches the result
 * by names and formats, with one mutex for the cache and another so that one thread at a time
 * creates. Where a profile has no handle, the transform changes the format and leaves the colours
 * unconverted.
 */
#include "ColorManager.h"

#include "BFImageBuffer.h"
#include "ColorProfileWrapper.h"
#include "ColorSpaceConversion.h"
#include "ColorTransformWrapper.h"
#include "DisplayIccProfile.h"
#include "Lcms15BitFormatters.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QWindow>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Chromaticity x, y and luminance Y of each primary, in the order cmsCIExyYTRIPLE takes them.
struct Primaries
{
    double redX, redY, redY_, greenX, greenY, greenY_, blueX, blueY, blueY_;
};

// The three Y values of each set add up to 1 within rounding, the luminance of white.
constexpr Primaries kAdobeRGBPrimaries{0.64, 0.33, 0.297361, 0.21, 0.71, 0.627355, 0.15, 0.06, 0.075285};
constexpr Primaries kProPhotoPrimaries{0.7347, 0.2653, 0.28804, 0.1596, 0.8404, 0.711874, 0.0366, 0.0001, 0.000086};
// Colour temperatures in kelvin, close to those of D65 and D50; rgbProfile turns them into white
// points.
constexpr double kAdobeWhiteTemperature = 6503.616133518777;
constexpr double kProPhotoWhiteTemperature = 5002.78164116829;
// Adobe RGB's gamma as its ICC curve stores it (u8Fixed8 2.2 = 563/256).
constexpr double kAdobeGamma = 563.0 / 256.0;
// Y = X^1.8 for every X: the linear part (Y = X/16) starts at d = 0, since
// from any d above 0 up to ROMM's 1/32 the two parts would not meet.
constexpr double kProPhotoCurve[5] = {1.8, 1.0, 0.0, 0.0625, 0.0};

// Held for the whole of displayProfileForView, so its window search and profile reading run one
// call at a time.
QMutex displayProfileMutex;

void writeDescription(cmsHPROFILE profile, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    if (!mlu)
        return;
    cmsMLUsetASCII(mlu, "en", "US", text);
    // cmsWriteTag stores a copy of its own, so the text is freed here whether or not the write
    // succeeds.
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

// Takes ownership of the curve and frees it; the profile keeps its own copies. A null curve gives
// a null handle, so callers can pass the result of a curve builder straight in.
cmsHPROFILE rgbProfile(const Primaries& p, double temperature, cmsToneCurve* curve)
{
    if (!curve)
        return nullptr;
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, temperature);
    const cmsCIExyYTRIPLE primaries{
        {p.redX, p.redY, p.redY_}, {p.greenX, p.greenY, p.greenY_}, {p.blueX, p.blueY, p.blueY_}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

// A null handle still gives a wrapper with name and code, so the standard members can be
// dereferenced even when a profile could not be built. The name stands for the profile in the
// transform cache's key, so each standard profile needs a different one.
ColorManager::ColorProfilePtr wrapStandard(cmsHPROFILE handle, const char* name, int colorSpace,
                                           const char* description)
{
    if (handle)
        writeDescription(handle, description);
    auto profile = std::make_shared<ColorManager::ColorProfileWrapper>(handle, QString::fromLatin1(name));
    profile->setColorSpace(colorSpace);
    return profile;
}

// Profiles with these codes are built here and get the fixed header date when saved. One opened
// from embedded data carries kOpenedIccProfile instead and keeps its own date.
bool isStandardCode(int code)
{
    return code == ColorManager::kSRGB || code == ColorManager::kAdobeRGB || code == ColorManager::kProPhotoRGB
           || code == ColorManager::kLinearProPhotoRGB;
}

// Naming a profile by the hash of its bytes lets the same data, opened twice, find the same cached
// transforms. fromRawData does not copy, which holds here because the bytes outlive the hash call.
QString md5Name(const PixelOrganization::ProfileData& bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())),
                                 QCryptographicHash::Md5)
            .toHex());
}

// Little CMS reads from its own copy of the memory, so the bytes need not outlive the profile.
ColorManager::ColorProfilePtr openIccProfile(const PixelOrganization::ProfileData& bytes)
{
    cmsHPROFILE handle = bytes.empty() ? nullptr : cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    return std::make_shared<ColorManager::ColorProfileWrapper>(handle, md5Name(bytes));
}

// The date field of a profile header (bytes 24..35): built profiles carry a
// fixed date so that their bytes are the same on every build.
void fixHeaderDate(PixelOrganization::ProfileData& bytes)
{
    if (bytes.size() < 36)
        return;
    // Year, month, day, hour, minute and second, each a big-endian 16-bit number: 2000 is 0x07D0
    // and is written as 07, then D0.
    const uint16_t fields[6] = {2000, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        bytes[size_t(24 + 2 * i)] = uint8_t(fields[i] >> 8);
        bytes[size_t(25 + 2 * i)] = uint8_t(fields[i] & 0xff);
    }
}

// Little CMS format of one side; 0 when there is none.
cmsUInt32Number formatFor(int bytesPerSample, int maxValue, bool alpha, int colorModel)
{
    // Model 0 is handled as RGB and 4 as grey; any other has no format, and getColorTransform then
    // makes no transform.
    const bool rgb = colorModel == 0;
    if (!rgb && colorModel != 4)
        return 0;
    switch (bytesPerSample) {
    case 1:
        return rgb ? (alpha ? TYPE_RGBA_8 : TYPE_RGB_8) : (alpha ? TYPE_GRAYA_8 : TYPE_GRAY_8);
    case 2:
        // The same 16-bit storage is told apart by its maximum: 32768 takes the formatters
        // registered in the constructor, 65535 those of Little CMS. Other maxima have no format of
        // their own and are staged through floats by getColorTransform.
        if (maxValue == 32768)
            return rgb ? (alpha ? Lcms15Bit::kRGBA : Lcms15Bit::kRGB) : (alpha ? Lcms15Bit::kGrayA : Lcms15Bit::kGray);
        if (maxValue == 65535)
            return rgb ? (alpha ? TYPE_RGBA_16 : TYPE_RGB_16) : (alpha ? TYPE_GRAYA_16 : TYPE_GRAY_16);
        return 0;
    case 4:
        return rgb ? (alpha ? TYPE_RGBA_FLT : TYPE_RGB_FLT) : (alpha ? TYPE_GRAYA_FLT : TYPE_GRAY_FLT);
    default:
        return 0;
    }
}

// With the null-transform flag Little CMS just unpacks and repacks the samples, so no profiles are
// needed.
cmsHTRANSFORM formatOnlyTransform(cmsUInt32Number input, cmsUInt32Number output)
{
    return cmsCreateTransform(nullptr, input, nullptr, output, INTENT_PERCEPTUAL,
                              cmsFLAGS_NULLTRANSFORM | cmsFLAGS_NOCACHE);
}

// Grey decoded with the source's green curve and encoded with the inverse of
// the destination's; no colorimetry. Without either curve only the format
// changes.
cmsHTRANSFORM grayTransform(cmsHPROFILE source, cmsUInt32Number input, cmsHPROFILE destination, cmsUInt32Number output)
{
    // The curves read from tags belong to their profiles and must not be freed here, unlike
    // decodeCopy and inverse below. RGB profiles normally have no grey curve, which is when the
    // green one is used.
    const auto* decode = static_cast<const cmsToneCurve*>(cmsReadTag(source, cmsSigGrayTRCTag));
    const auto* encode = static_cast<const cmsToneCurve*>(cmsReadTag(destination, cmsSigGrayTRCTag));
    if (!decode)
        decode = static_cast<const cmsToneCurve*>(cmsReadTag(source, cmsSigGreenTRCTag));
    if (!encode)
        encode = static_cast<const cmsToneCurve*>(cmsReadTag(destination, cmsSigGreenTRCTag));
    if (!decode || !encode)
        return formatOnlyTransform(input, output);
    // The tag maps codes to linear light, and encoding needs the opposite direction.
    cmsToneCurve* inverse = cmsReverseToneCurve(encode);
    if (!inverse)
        return formatOnlyTransform(input, output);
    cmsToneCurve* decodeCopy = cmsDupToneCurve(decode);
    cmsHPROFILE first = decodeCopy ? cmsCreateLinearizationDeviceLink(cmsSigGrayData, &decodeCopy) : nullptr;
    cmsHPROFILE second = cmsCreateLinearizationDeviceLink(cmsSigGrayData, &inverse);
    cmsHTRANSFORM transform = nullptr;
    if (first && second) {
        // A sample passes the decoding link first and the encoding link second. From gamma 2.2 to
        // gamma 1.8, 0.5 decodes to 0.218 and is encoded as about 0.429.
        cmsHPROFILE links[2] = {first, second};
        transform = cmsCreateMultiprofileTransform(links, 2, input, output, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    }
    if (!transform)
        transform = formatOnlyTransform(input, output);
    // The finished transform no longer needs the links or the curves, so they are released on
    // success and failure alike.
    if (first)
        cmsCloseProfile(first);
    if (second)
        cmsCloseProfile(second);
    if (decodeCopy)
        cmsFreeToneCurve(decodeCopy);
    cmsFreeToneCurve(inverse);
    return transform;
}

} // namespace

ColorManager::ColorManager()
{
    // Before any profile or transform exists.
    Lcms15Bit::registerFormatters();
    m_sRGB = createSRGBProfile();
    m_adobeRGB = createAdobeRGBProfile();
    m_proPhotoRGB = createProPhotoProfile();
    m_linearProPhotoRGB = createLinearProPhotoProfile();
}

// Built on the first call; C++ makes threads that arrive during the construction wait until it is
// done.
ColorManager& ColorManager::instance()
{
    static ColorManager manager;
    return manager;
}

// ---- Profiles

ColorManager::ColorProfilePtr ColorManager::createSRGBProfile()
{
    return wrapStandard(cmsCreate_sRGBProfile(), "sRGB", kSRGB, "sRGB IEC61966-2.1");
}

ColorManager::ColorProfilePtr ColorManager::createAdobeRGBProfile()
{
    cmsHPROFILE handle = rgbProfile(kAdobeRGBPrimaries, kAdobeWhiteTemperature, cmsBuildGamma(nullptr, kAdobeGamma));
    // Little CMS gives new RGB profiles a version 4 header; this one is marked as version 2.1.
    if (handle)
        cmsSetProfileVersion(handle, 2.1);
    return wrapStandard(handle, "AdobeRGB", kAdobeRGB, "Adobe RGB (1998)");
}

ColorManager::ColorProfilePtr ColorManager::createProPhotoProfile()
{
    // Type 4 takes the parameters in the order g, a, b, c, d, with Y = (aX + b)^g from d upwards
    // and Y = cX below it.
    cmsHPROFILE handle = rgbProfile(kProPhotoPrimaries, kProPhotoWhiteTemperature,
                                    cmsBuildParametricToneCurve(nullptr, 4, kProPhotoCurve));
    return wrapStandard(handle, "proPhoto", kProPhotoRGB, "ProPhoto RGB");
}

ColorManager::ColorProfilePtr ColorManager::createLinearProPhotoProfile()
{
    cmsHPROFILE handle = rgbProfile(kProPhotoPrimaries, kProPhotoWhiteTemperature, cmsBuildGamma(nullptr, 1.0));
    return wrapStandard(handle, "LinearProPhoto", kLinearProPhotoRGB, "Linear ProPhoto RGB");
}

// A holder with neither handle nor name. getColorTransform accepts it and then just changes the
// pixel format, whereas a null pointer gets no transform.
ColorManager::ColorProfilePtr ColorManager::makeEmptyColorProfile()
{
    return std::make_shared<ColorProfileWrapper>(nullptr, QString());
}

ColorManager::ColorProfilePtr ColorManager::sRGBProfile()
{
    return instance().m_sRGB;
}

// Other codes give null; profileFor is the one that falls back to sRGB.
ColorManager::ColorProfilePtr ColorManager::standardProfile(int colorSpace) const
{
    switch (colorSpace) {
    case kSRGB:
        return m_sRGB;
    case kAdobeRGB:
        return m_adobeRGB;
    case kProPhotoRGB:
        return m_proPhotoRGB;
    case kLinearProPhotoRGB:
        return m_linearProPhotoRGB;
    default:
        return ColorProfilePtr();
    }
}

// Compares handles, not names or codes, so a second profile from createSRGBProfile or an embedded
// copy of sRGB does not count. The early return matters: without it a wrapper with no handle would
// equal a standard profile that could not be built.
bool ColorManager::isStandardProfile(const ColorProfilePtr& profile) const
{
    if (!profile || !profile->handle())
        return false;
    const void* handle = profile->handle();
    return handle == m_sRGB->handle() || handle == m_adobeRGB->handle() || handle == m_proPhotoRGB->handle()
           || handle == m_linearProPhotoRGB->handle();
}

ColorManager::ColorProfilePtr ColorManager::profileFor(const PixelOrganization& organization) const
{
    const int code = organization.colorSpace;
    switch (code) {
    case kAdobeRGB:
    case kProPhotoRGB:
    case kLinearProPhotoRGB:
        return standardProfile(code);
    // Images with these codes share the linear ProPhoto profile, and with it the cached
    // transforms.
    case kToneDecodedProPhotoRGB:
    case kLinearRommRGB:
        return m_linearProPhotoRGB;
    case kRLSE:
    case kRLSELcc:
    case kRLSELccMean:
    case kRLSELccOrtho:
    case kCIEXYZ:
    case kCIELAB:
    case kCIELCh:
    case kCIELUV:
        // Not RGB data any profile here describes.
        return ColorProfilePtr();
    case PixelOrganization::kColorSpaceEmbeddedProfile: {
        // With nothing to open the result is null, not a holder, so getColorTransform makes no
        // transform at all.
        if (!organization.iccProfile)
            return ColorProfilePtr();
        // Bytes Little CMS cannot open still give a holder (no handle, the
        // bytes' name), so transforms with it only re-format the pixels.
        ColorProfilePtr profile = openIccProfile(*organization.iccProfile);
        profile->setColorSpace(kOpenedIccProfile);
        return profile;
    }
    // sRGB itself and every code not listed above end up here.
    default:
        return m_sRGB;
    }
}

// ---- ICC data

ColorManager::IccData ColorManager::profileToIccData(const ColorProfilePtr& profile)
{
    if (!profile || !profile->handle())
        return IccData();
    auto* handle = static_cast<cmsHPROFILE>(profile->handle());
    // Saving writes into the profile's tag cache, so a shared profile is
    // saved by one thread at a time.
    static QMutex saveMutex;
    QMutexLocker lock(&saveMutex);
    // The first call has no buffer and reports the size; the second fills the buffer and may
    // correct the size, which the later resize follows.
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(handle, nullptr, &size) || size == 0)
        return IccData();
    auto bytes = std::make_shared<PixelOrganization::ProfileData>(size, 0);
    if (!cmsSaveProfileToMem(handle, bytes->data(), &size))
        return IccData();
    // The bytes belong to this call alone, so the date can be set without holding up other
    // threads.
    lock.unlock();
    bytes->resize(size);
    if (isStandardCode(profile->colorSpace()))
        fixHeaderDate(*bytes);
    return bytes;
}

// Standard codes get a newly built profile, so the shared members are not touched by saving.
// Embedded data is returned as the same shared pointer, without being opened or checked; use
// isValidIccData for that.
ColorManager::IccData ColorManager::iccData(const PixelOrganization& organization) const
{
    switch (organization.colorSpace) {
    case PixelOrganization::kColorSpaceEmbeddedProfile:
        return organization.iccProfile;
    case kAdobeRGB:
        return profileToIccData(createAdobeRGBProfile());
    case kProPhotoRGB:
        return profileToIccData(createProPhotoProfile());
    case kLinearProPhotoRGB:
        return profileToIccData(createLinearProPhotoProfile());
    default:
        return profileToIccData(createSRGBProfile());
    }
}

bool ColorManager::isValidIccData(const IccData& data)
{
    if (!data || data->empty())
        return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(data->data(), cmsUInt32Number(data->size()));
    if (!profile)
        return false;
    // Data that opens may still lack the tags a conversion needs, so the profile must also support
    // the perceptual intent as an input.
    const bool valid = cmsIsIntentSupported(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) != 0;
    cmsCloseProfile(profile);
    return valid;
}

float ColorManager::estimateGamma(const PixelOrganization& organization)
{
    return estimateGamma(organization.colorSpace, organization.iccProfile);
}

// The answer is 2.2 wherever an embedded profile gives no usable curve: no data, data that does
// not open, no green curve, or one that is not close to a power function.
float ColorManager::estimateGamma(int colorSpace, const IccData& data)
{
    switch (colorSpace) {
    case kProPhotoRGB:
        return 1.8f;
    case kCameraNative:
    case kLinearProPhotoRGB:
        return 1.0f;
    case PixelOrganization::kColorSpaceEmbeddedProfile: {
        if (!data || data->empty())
            return 2.2f;
        cmsHPROFILE profile = cmsOpenProfileFromMem(data->data(), cmsUInt32Number(data->size()));
        if (!profile)
            return 2.2f;
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, cmsSigGreenTRCTag));
        // cmsEstimateGamma returns -1 when the curve strays from a single power by more than the
        // given precision, and a missing curve is given the same -1. The curve belongs to the
        // profile, so this has to come before the close.
        const double gamma = curve ? cmsEstimateGamma(curve, 0.01) : -1.0;
        cmsCloseProfile(profile);
        return gamma < 0.0 ? 2.2f : float(gamma);
    }
    default:
        return 2.2f;
    }
}

QString ColorManager::colorSpaceName(const PixelOrganization& organization)
{
    const bool embedded = organization.colorSpace == PixelOrganization::kColorSpaceEmbeddedProfile;
    return colorSpaceName(organization.colorSpace, embedded ? organization.iccProfile : IccData());
}

QString ColorManager::colorSpaceName(int colorSpace, const IccData& data)
{
    switch (colorSpace) {
    case kSRGB:
        return QStringLiteral("sRGB IEC61966-2.1");
    case kAdobeRGB:
        return QStringLiteral("Adobe RGB (1998)");
    case kProPhotoRGB:
        return QStringLiteral("ProPhoto RGB");
    case kCameraNative:
        return QStringLiteral("Linear raw");
    case PixelOrganization::kColorSpaceEmbeddedProfile:
        break;
    default:
        return QStringLiteral("Unknown");
    }
    if (!data || data->empty())
        return QStringLiteral("Unknown");
    cmsHPROFILE profile = cmsOpenProfileFromMem(data->data(), cmsUInt32Number(data->size()));
    if (!profile)
        return QStringLiteral("Unknown");
    QString description;
    // The first call reports the size in bytes, not characters. With a 4-byte wchar_t, 72 bytes
    // make 18 characters, and the 10 zeroed extra ones keep the text terminated.
    const cmsUInt32Number bytes = cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", nullptr, 0);
    if (bytes > 0) {
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 10, L'\0');
        cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", text.data(), cmsUInt32Number(text.size() * sizeof(wchar_t)));
        description = QString::fromWCharArray(text.data());
    }
    cmsCloseProfile(profile);
    // Descriptions that begin with a known name are brought to the names used for the codes above,
    // so "sRGB v4" becomes "sRGB IEC61966-2.1". Others are returned as read, even when empty.
    if (description.startsWith(QLatin1String("ProPhoto"), Qt::CaseInsensitive))
        return QStringLiteral("ProPhoto RGB");
    if (description.startsWith(QLatin1String("sRGB"), Qt::CaseInsensitive))
        return QStringLiteral("sRGB IEC61966-2.1");
    if (description.startsWith(QLatin1String("Adobe"), Qt::CaseInsensitive))
        return QStringLiteral("Adobe RGB (1998)");
    return description;
}

// Each step that finds nothing ends in sRGB: no view, a platform other than xcb, a view that
// belongs to no window of this application, or a screen without profile bytes.
ColorManager::ColorProfilePtr ColorManager::displayProfileForView(WId view)
{
    QMutexLocker lock(&displayProfileMutex);
    ColorProfilePtr result = sRGBProfile();
    if (!view || QGuiApplication::platformName() != QLatin1String("xcb"))
        return result;
    int screenIndex = -1;
    for (QWindow* window : QGuiApplication::allWindows()) {
        // winId() creates the native window when there is none yet, so handle() is tested first to
        // keep the search from doing that.
        if (window->handle() && window->winId() == view) {
            screenIndex = QGuiApplication::screens().indexOf(window->screen());
            break;
        }
    }
    if (screenIndex < 0)
        return result;
    const std::vector<unsigned char> bytes = DisplayIccProfile::read(screenIndex);
    if (bytes.empty())
        return result;
    // A display profile keeps code 9999. Bytes that do not open leave sRGB:
    // a holder without a handle would only re-format the pixels, and the
    // working space's values would reach the screen unconverted.
    ColorProfilePtr profile = openIccProfile(bytes);
    return profile->hasProfile() ? profile : result;
}

// Both arrays must have room for four components. A pair of models not handled below leaves out
// untouched, so the caller should set it beforehand if that can happen.
void ColorManager::convertColorComponents(int fromModel, const int16_t* in, int toModel, int16_t* out)
{
    if (fromModel == toModel) {
        std::copy(in, in + 4, out);
        return;
    }
    if (fromModel == ColorModelRGB && toModel == ColorModelGray) {
        // Adding 1 before the division rounds to the nearest value: a sum of 32 gives 11 and a sum
        // of 31 gives 10.
        const int16_t gray = int16_t((int(in[0]) + int(in[1]) + int(in[2]) + 1) / 3);
        std::fill(out, out + 4, gray);
        return;
    }
    if (fromModel == ColorModelCMYK && toModel == ColorModelRGB) {
        // The inks are stored inverted, 255 meaning none. (255, 0, 255, 255) has k = 0 and full
        // ink in the second channel, which gives RGB (255, 0, 255).
        const double k = (255.0 - in[3]) / 255.0;
        for (int c = 0; c < 3; ++c) {
            const double ink = (255.0 - in[c]) / 255.0;
            const double v = 1.0 - std::min(1.0, std::max(0.0, k + ink * (1.0 - k)));
            out[c] = int16_t(v * 255.0);
        }
        out[3] = 255;
    }
}

// ---- Transforms

ColorManager::ColorTransformPtr ColorManager::getColorTransform(
    const ColorProfilePtr& source, int sourceBytesPerSample, int sourceMaxValue, bool sourceAlpha,
    const ColorProfilePtr& destination, int destinationBytesPerSample, int destinationMaxValue,
    bool destinationAlpha, int colorModel, bool keepInCache)
{
    // A null profile ends here without a transform; a profile object with no handle goes on and
    // gets one that changes the format alone.
    if (!source || !destination)
        return ColorTransformPtr();
    cmsUInt32Number inputFormat = formatFor(sourceBytesPerSample, sourceMaxValue, sourceAlpha, colorModel);
    cmsUInt32Number outputFormat = formatFor(destinationBytesPerSample, destinationMaxValue, destinationAlpha, colorModel);
    // 16-bit buffers of another maximum (buffers of the tone-curve and
    // linear raw steps carry 32767, say) convert through float rows.
    const auto oddMaximum = [](int bytes, int maxValue) { return bytes == 2 && maxValue > 0 && maxValue != 32768 && maxValue != 65535; };
    // Staging needs at least one side with an odd maximum, and the other must be odd too or have a
    // format of its own. A 16-bit buffer with maximum 32767 going to 8 bits qualifies; a partner
    // with 3 bytes per sample does not. Both sides then switch to float, even the one that had a
    // direct format.
    const bool staged = (colorModel == 0 || colorModel == 4)
                        && (oddMaximum(sourceBytesPerSample, sourceMaxValue)
                            || oddMaximum(destinationBytesPerSample, destinationMaxValue))
                        && formatFor(4, 1, sourceAlpha, colorModel) && (inputFormat || oddMaximum(sourceBytesPerSample, sourceMaxValue))
                        && (outputFormat || oddMaximum(destinationBytesPerSample, destinationMaxValue));
    if (staged) {
        inputFormat = formatFor(4, 1, sourceAlpha, colorModel);
        outputFormat = formatFor(4, 1, destinationAlpha, colorModel);
    }
    // Pairs of standard profiles are stored even without keepInCache and survive the clearing
    // below.
    const bool doNotDelete = isStandardProfile(source) && isStandardProfile(destination);
    // The key uses the callers' own sizes and maxima, not the float formats of a staged
    // conversion. sRGB to Adobe RGB, both 8-bit RGB without alpha, gives
    // "DoNotDeletesRGB12550AdobeRGB125500". The prefix is also what the clearing loop looks for.
    const QString key = QStringLiteral("%1%2%3%4%5%6%7%8%9%10")
                            .arg(doNotDelete ? QStringLiteral("DoNotDelete") : QString(), source->name())
                            .arg(sourceBytesPerSample)
                            .arg(sourceMaxValue)
                            .arg(sourceAlpha ? 1 : 0)
                            .arg(destination->name())
                            .arg(destinationBytesPerSample)
                            .arg(destinationMaxValue)
                            .arg(destinationAlpha ? 1 : 0)
                            .arg(colorModel);
    {
        // This mutex is held just for the lookup, so a cached transform is found without waiting
        // for another thread's slow creation.
        QMutexLocker lock(&m_cacheMutex);
        const auto found = m_transformCache.constFind(key);
        if (found != m_transformCache.constEnd())
            return found.value();
    }

    ColorTransformPtr result;
    // Render threads starting together all miss the cache at once; those
    // that waited here take the transform the first one made and stored.
    QMutexLocker creation(&m_creationMutex);
    {
        QMutexLocker lock(&m_cacheMutex);
        const auto found = m_transformCache.constFind(key);
        if (found != m_transformCache.constEnd())
            return found.value();
    }
    // If either side has no format, result stays null. The null is stored like any other result
    // when caching applies, so the next call with this key returns it from the cache.
    if (inputFormat && outputFormat) {
        auto* in = static_cast<cmsHPROFILE>(source->handle());
        auto* out = static_cast<cmsHPROFILE>(destination->handle());
        const auto create = [&](cmsUInt32Number input, cmsUInt32Number output) -> cmsHTRANSFORM {
            if (!in || !out)
                return formatOnlyTransform(input, output);
            // A grey pixel format does not fit an RGB profile in cmsCreateTransform, so grey is
            // converted through the tone curves alone.
            if (colorModel != 0)
                return grayTransform(in, input, out, output);
            // cmsFLAGS_NOCACHE turns off the transform's memory of its last pixel, which would be
            // shared state between threads running the same transform.
            cmsHTRANSFORM made = cmsCreateTransform(in, input, out, output, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
            return made ? made : formatOnlyTransform(input, output);
        };
        cmsHTRANSFORM handle = create(inputFormat, outputFormat);
        if (handle) {
            // The wrapper is told the buffers' real sizes and maxima; the staged flag says that
            // the handle itself works on floats.
            const ColorTransformWrapper::Format inFormat{sourceBytesPerSample, sourceMaxValue, sourceAlpha, staged};
            const ColorTransformWrapper::Format outFormat{destinationBytesPerSample, destinationMaxValue,
                                                          destinationAlpha, staged};
            result = std::make_shared<ColorTransformWrapper>(handle, source, destination, inFormat, outFormat,
                                                             colorModel);
            // Whole 16-bit images convert through floats: Little CMS's own
            // 16-bit arithmetic is a few codes off at the dark end.
            if (!staged && (T_BYTES(inputFormat) == 2 || T_BYTES(outputFormat) == 2))
                result->setFloatHandle(
                    create(formatFor(4, 1, sourceAlpha, colorModel), formatFor(4, 1, destinationAlpha, colorModel)));
        }
    }

    // The creation mutex is still held here, so the cache mutex is taken inside it. Taking them
    // the other way round elsewhere could deadlock.
    if (keepInCache || doNotDelete) {
        QMutexLocker lock(&m_cacheMutex);
        const bool known = m_transformCache.contains(key);
        // Counts the removable entries alone. Once there are 21, they are dropped together, while
        // the standard pairs stay. Transforms already handed out remain valid, because their users
        // share ownership.
        if (m_transformCache.size() - m_doNotDeleteCount >= 21) {
            for (auto it = m_transformCache.begin(); it != m_transformCache.end();) {
                if (it.key().startsWith(QLatin1String("DoNotDelete")))
                    ++it;
                else
                    it = m_transformCache.erase(it);
            }
        }
        // Counted per entry, so that racing stores of one key count once.
        if (doNotDelete && !known)
            ++m_doNotDeleteCount;
        m_transformCache.insert(key, result);
    }
    return result;
}

ColorManager::ColorTransformPtr ColorManager::getColorTransformSameFormat(const ColorProfilePtr& source,
                                                                          const ColorProfilePtr& destination,
                                                                          int bytesPerSample, int maxValue, bool alpha,
                                                                          int colorModel, bool keepInCache)
{
    return getColorTransform(source, bytesPerSample, maxValue, alpha, destination, bytesPerSample, maxValue, alpha,
                             colorModel, keepInCache);
}

// With a null transform the output keeps its old contents, so a caller that needs converted pixels
// has to test the pointer itself.
void ColorManager::doTransform(const ColorTransformPtr& transform, const void* input, void* output, int count)
{
    if (transform)
        transform->run(input, output, count);
}

ColorManager::ColorProfilePtr newUnnamedColorProfile()
{
    return ColorManager::makeEmptyColorProfile();
}
