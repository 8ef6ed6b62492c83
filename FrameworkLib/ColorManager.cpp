/*
 * Builds the standard profiles once, opens embedded ones on request, and makes and runs Little CMS
 * transforms between them. A caller gets two profiles, passes them with both sample formats to
 * getColorTransform, and gives the result to transformImage with buffers of those formats. Little
 * CMS sees only normalised float colour samples; integer scaling and alpha are handled here,
 * around the transform. The mutex guards only the transform cache, and the standard profiles are
 * read without it.
 */
#include "ColorManager.h"

#include "BFImageBuffer.h"
#include "ColorProfileWrapper.h"
#include "ColorTransformWrapper.h"
#include "PixelOrganization.h"

#include <QCryptographicHash>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Primaries
{
    double redX, redY, greenX, greenY, blueX, blueY;
    double whiteX, whiteY;
};

// Published primaries and white points (CIE xy).
constexpr Primaries kAdobeRGBPrimaries{0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3290};
constexpr Primaries kProPhotoPrimaries{0.7347, 0.2653, 0.1596, 0.8404, 0.0366, 0.0001, 0.3457, 0.3585};

// A matrix-shaper RGB profile with one power-law curve for all channels.
cmsHPROFILE rgbProfile(const Primaries& p, double gamma)
{
    // The third member is the luminance Y, set to 1 because only the chromaticities are given.
    const cmsCIExyY white{p.whiteX, p.whiteY, 1.0};
    const cmsCIExyYTRIPLE primaries{{p.redX, p.redY, 1.0}, {p.greenX, p.greenY, 1.0},
                                    {p.blueX, p.blueY, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    if (!curve)
        return nullptr;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile holds its own copy of the curve, so this one is released whether or not the
    // profile could be created.
    cmsFreeToneCurve(curve);
    return profile;
}

ColorManager::ColorProfilePtr makeProfile(cmsHPROFILE handle, const char* name, int colorSpace)
{
    auto profile = std::make_shared<ColorManager::ColorProfileWrapper>(handle, QString::fromLatin1(name));
    profile->setColorSpace(colorSpace);
    return profile;
}

// Float pixel format of a profile's colour space; 0 for spaces other than
// RGB and grey.
cmsUInt32Number floatFormat(cmsHPROFILE profile, int& channels)
{
    // The formats describe colour channels only, because transformImage carries alpha separately.
    // The channel count returned here is later compared with that of the buffers.
    switch (cmsGetColorSpace(profile)) {
    case cmsSigRgbData:
        channels = 3;
        return TYPE_RGB_FLT;
    case cmsSigGrayData:
        channels = 1;
        return TYPE_GRAY_FLT;
    default:
        channels = 0;
        return 0;
    }
}

bool isSampleSize(int bytes)
{
    return bytes == 1 || bytes == 2 || bytes == 4;
}

// Integer samples are widened and scaled in one step: an 8-bit 128 with scale 1/255 becomes about
// 0.502. Any size other than 1 or 2 is read as float, so the size has to pass isSampleSize first.
float readSample(const void* at, int bytes, float scale)
{
    switch (bytes) {
    case 1:
        return float(*static_cast<const uint8_t*>(at)) * scale;
    case 2:
        return float(*static_cast<const uint16_t*>(at)) * scale;
    default:
        return *static_cast<const float*>(at) * scale;
    }
}

void writeSample(void* at, int bytes, float value, float maximum)
{
    switch (bytes) {
    case 1: {
        // Rounds to nearest: 0.5 with a maximum of 255 gives floor(128.0) = 128. The limits are
        // those of the sample type, so out-of-range values saturate instead of wrapping round.
        const double v = std::floor(double(value) * maximum + 0.5);
        *static_cast<uint8_t*>(at) = uint8_t(std::min(std::max(v, 0.0), 255.0));
        break;
    }
    case 2: {
        // The limit stays 65535 even for a smaller maximum: with 1023, a value of 1.2 is stored as
        // 1228.
        const double v = std::floor(double(value) * maximum + 0.5);
        *static_cast<uint16_t*>(at) = uint16_t(std::min(std::max(v, 0.0), 65535.0));
        break;
    }
    // Float samples are not clamped, so values below 0 or above the maximum survive.
    default:
        *static_cast<float*>(at) = value * maximum;
        break;
    }
}

// The maximum given for the transform wins, then the buffer's own, then the default for the sample
// size. Zero or negative counts as not given, which keeps such values out of the division in
// transformImage.
float maximumOf(int formatMaximum, const BFImageBuffer& buffer)
{
    if (formatMaximum > 0)
        return float(formatMaximum);
    if (buffer.maxValue > 0)
        return float(buffer.maxValue);
    return float(GetDefaultMaxChannelValue(buffer.bytesPerSample));
}

} // namespace

// The profiles are set here and then read without a lock, so they must not be reassigned later.
// Their names are part of the transform cache key and so have to differ from one another.
ColorManager::ColorManager()
    : m_sRGB(makeProfile(cmsCreate_sRGBProfile(), "sRGB IEC61966-2.1", kSRGB))
    , m_adobeRGB(makeProfile(rgbProfile(kAdobeRGBPrimaries, 563.0 / 256.0), "Adobe RGB (1998)", kAdobeRGB))
    , m_proPhotoRGB(makeProfile(rgbProfile(kProPhotoPrimaries, 1.8), "ProPhoto RGB", kProPhotoRGB))
    , m_linearProPhotoRGB(
          makeProfile(rgbProfile(kProPhotoPrimaries, 1.0), "Linear ProPhoto RGB", kLinearProPhotoRGB))
{
}

ColorManager& ColorManager::instance()
{
    // Built on first use; C++ guarantees that concurrent first calls construct it only once.
    static ColorManager manager;
    return manager;
}

ColorManager::ColorProfilePtr ColorManager::displayProfileForView(WId view)
{
    // No screen profile is available through the window system here.
    Q_UNUSED(view);
    return sRGBProfile();
}

ColorManager::ColorProfilePtr ColorManager::sRGBProfile()
{
    return instance().m_sRGB;
}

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

ColorManager::ColorProfilePtr ColorManager::profileFor(const PixelOrganization& organization) const
{
    switch (organization.colorSpace) {
    case kAdobeRGB:
    case kProPhotoRGB:
    case kLinearProPhotoRGB:
        return standardProfile(organization.colorSpace);
    // The ICC data is opened and hashed again on every call, so each call returns a new profile
    // object. Missing, empty or unreadable data gives an empty pointer and does not fall back to
    // sRGB.
    case PixelOrganization::kColorSpaceEmbeddedProfile: {
        const PixelOrganization::ProfileDataPtr& data = organization.iccProfile;
        if (!data || data->empty())
            return ColorProfilePtr();
        cmsHPROFILE handle = cmsOpenProfileFromMem(data->data(), cmsUInt32Number(data->size()));
        if (!handle)
            return ColorProfilePtr();
        // Named by its content, so that images with the same profile share
        // cached transforms.
        const QByteArray digest = QCryptographicHash::hash(
            QByteArray::fromRawData(reinterpret_cast<const char*>(data->data()), int(data->size())),
            QCryptographicHash::Sha1);
        auto profile = std::make_shared<ColorProfileWrapper>(
            handle, QStringLiteral("embedded:") + QString::fromLatin1(digest.toHex()));
        profile->setColorSpace(PixelOrganization::kColorSpaceEmbeddedProfile);
        return profile;
    }
    // Ids without a stored profile, such as kWideGamutRGB and kCameraNative, end up as sRGB here,
    // whereas standardProfile returns empty for them.
    default:
        return m_sRGB;
    }
}

ColorManager::ColorTransformPtr ColorManager::getColorTransform(
    const ColorProfilePtr& source, int sourceBytesPerSample, int sourceMaxValue, bool sourceAlpha,
    const ColorProfilePtr& destination, int destinationBytesPerSample, int destinationMaxValue,
    bool destinationAlpha, int intent, bool keepInCache)
{
    // The accepted range 0 to 3 matches the ICC rendering intents, which Little CMS numbers the
    // same way, so the value is passed on unchanged.
    if (!source || !destination || intent < 0 || intent > 3)
        return ColorTransformPtr();
    // Profiles enter the key by name, not by address, so two objects with the same name share a
    // transform. A name must therefore identify the profile's content.
    const TransformKey key{source->name(),      sourceBytesPerSample,      sourceMaxValue,
                           sourceAlpha,         destination->name(),       destinationBytesPerSample,
                           destinationMaxValue, destinationAlpha,          intent};
    // The lock is held for the search only and released before the transform is created, so a slow
    // creation does not block threads that need other transforms.
    if (keepInCache) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_transforms.find(key);
        if (found != m_transforms.end())
            return found->second;
    }

    void* handle = nullptr;
    int sourceChannels = 0;
    int destinationChannels = 0;
    // If either side has no profile, the handle stays null and both channel counts stay 0.
    // transformImage then copies the colour values, changing only their scale and sample type.
    if (source->hasProfile() && destination->hasProfile()) {
        auto* sourceProfile = static_cast<cmsHPROFILE>(source->handle());
        auto* destinationProfile = static_cast<cmsHPROFILE>(destination->handle());
        const cmsUInt32Number inputFormat = floatFormat(sourceProfile, sourceChannels);
        const cmsUInt32Number outputFormat = floatFormat(destinationProfile, destinationChannels);
        if (!inputFormat || !outputFormat)
            return ColorTransformPtr();
        // No one-pixel cache: the transform is run from several threads.
        handle = cmsCreateTransform(sourceProfile, inputFormat, destinationProfile, outputFormat,
                                    cmsUInt32Number(intent), cmsFLAGS_NOCACHE);
        if (!handle)
            return ColorTransformPtr();
    }
    const ColorTransformWrapper::Format sourceFormat{sourceBytesPerSample, sourceMaxValue, sourceAlpha};
    const ColorTransformWrapper::Format destinationFormat{destinationBytesPerSample,
                                                          destinationMaxValue, destinationAlpha};
    auto transform = std::make_shared<ColorTransformWrapper>(handle, source, destination, sourceFormat,
                                                             destinationFormat, sourceChannels,
                                                             destinationChannels);
    if (keepInCache) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Another thread may have made the same transform meanwhile.
        return m_transforms.emplace(key, transform).first->second;
    }
    return transform;
}

bool ColorManager::transformImage(const ColorTransformPtr& transform, const BFImageBuffer& source,
                                  BFImageBuffer& destination)
{
    if (!transform || !source.data || !destination.data)
        return false;
    const ColorTransformWrapper::Format& inFormat = transform->sourceFormat();
    const ColorTransformWrapper::Format& outFormat = transform->destinationFormat();
    // Every check that can fail comes before the pixel loop, so a false return leaves the
    // destination untouched.
    if (!isSampleSize(source.bytesPerSample) || !isSampleSize(destination.bytesPerSample)
        || source.bytesPerSample != inFormat.bytesPerSample
        || destination.bytesPerSample != outFormat.bytesPerSample
        || source.organization.hasAlpha != inFormat.hasAlpha
        || destination.organization.hasAlpha != outFormat.hasAlpha)
        return false;

    const PixelOrganization& inOrg = source.organization;
    const PixelOrganization& outOrg = destination.organization;
    const bool colorTransform = transform->handle() != nullptr;
    const int inChannels = inOrg.colorChannels;
    const int outChannels = outOrg.colorChannels;
    // With a colour transform the two sides may differ in channel count, for example RGB to grey,
    // but each has to match its profile. Without one, the counts must be equal because samples are
    // copied one to one.
    if (colorTransform) {
        if (inChannels != transform->sourceChannels() || outChannels != transform->destinationChannels())
            return false;
    } else if (inChannels != outChannels || inChannels <= 0) {
        return false;
    }

    const IntRect& area = destination.area;
    // An empty area counts as success and is settled before the coverage test and the allocations.
    if (area.IsEmpty())
        return true;
    if (!area.EnclosedBy(source.area))
        return false;

    // Samples are divided by the source maximum and later multiplied by the destination maximum,
    // so 8-bit 255 becomes 1.0 and then 65535 in a full-range 16-bit destination.
    const float inScale = 1.0f / maximumOf(inFormat.maxValue, source);
    const float outMaximum = maximumOf(outFormat.maxValue, destination);
    const int width = area.Width();
    std::vector<float> in(size_t(width) * size_t(inChannels));
    std::vector<float> out(size_t(width) * size_t(outChannels));
    // Starts out opaque. Without a source alpha nothing overwrites the 1.0, and the destination
    // alpha gets its maximum.
    std::vector<float> alpha(size_t(width), 1.0f);

    const int inFirst = inOrg.ColorStart();
    const int outFirst = outOrg.ColorStart();
    // Each row is gathered into packed floats, converted in one call and then written back, so the
    // transform runs once per row instead of once per pixel. The three row buffers are reused for
    // all rows.
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Vector2<int> p(x, y);
            const size_t i = size_t(x - area.left);
            for (int c = 0; c < inChannels; ++c)
                in[i * size_t(inChannels) + size_t(c)] = readSample(source(p, inFirst + c), source.bytesPerSample, inScale);
            if (inOrg.hasAlpha)
                alpha[i] = readSample(source(p, inOrg.AlphaIndex()), source.bytesPerSample, inScale);
        }
        // The plain copy keeps the size of out right, because the channel counts were found equal
        // above.
        if (colorTransform)
            transform->run(in.data(), out.data(), width);
        else
            out = in;
        for (int x = area.left; x < area.right; ++x) {
            const Vector2<int> p(x, y);
            const size_t i = size_t(x - area.left);
            for (int c = 0; c < outChannels; ++c)
                writeSample(destination(p, outFirst + c), destination.bytesPerSample,
                            out[i * size_t(outChannels) + size_t(c)], outMaximum);
            // Alpha takes the scaling but not the colour transform: an 8-bit 128 becomes 32896
            // with a 16-bit maximum of 65535.
            if (outOrg.hasAlpha)
                writeSample(destination(p, outOrg.AlphaIndex()), destination.bytesPerSample, alpha[i],
                            outMaximum);
        }
    }
    return true;
}

ColorManager::ColorProfilePtr newUnnamedColorProfile()
{
    // The null handle marks data without a colour space of its own; getColorTransform answers such
    // a profile with a transform that converts the sample format only.
    return std::make_shared<ColorManager::ColorProfileWrapper>(nullptr, QString());
}
