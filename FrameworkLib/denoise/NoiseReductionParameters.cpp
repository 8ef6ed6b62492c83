/*
 * Decides whether a picture is denoised from a camera profile or by the manual sliders, and
 * derives the filter settings for the profile case. load copies the parameter values, then
 * applyCameraProfile looks up a profile, checks its noise numbers and records the outcome in
 * decided, camera, profile and derived. The queries and store work from that state, so they mean
 * something only after a load. An item that cannot be used is given the registry defaults and the
 * Manual state.
 */
#include "NoiseReductionParameters.h"

#include "CameraProfileManager.h"
#include "FileTypes.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kType = fourCharCode("CFtp");
constexpr int kProfileName = fourCharCode("CFnp");
constexpr int kLuma = fourCharCode("NPlm");
constexpr int kChroma = fourCharCode("NPch");
constexpr int kSmoothing = fourCharCode("NPns");
constexpr int kHotPixels = fourCharCode("NPhp");
constexpr int kGrain = fourCharCode("NPfg");
constexpr int kGrainRadius = fourCharCode("NPfr");
constexpr int kDenoiseBrightness = fourCharCode("CFds");
constexpr int kDenoiseDetail = fourCharCode("CFdd");
constexpr int kDenoiseColor = fourCharCode("CFdc");
constexpr int kDenoiseSmooth = fourCharCode("CFdm");

// The order of the arguments makes a NaN come out as low, because its comparison with low is
// false.
float clamped(float v, float low, float high)
{
    return std::min(high, std::max(low, v));
}

bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

CameraProfilePtr lookUpProfile(const QString &name, const ImageMediaItem &item)
{
    const auto manager = CameraProfileManager::applicationManager();
    if (!manager)
        return nullptr;
    // A name given explicitly is final: if it is not found, there is no second try by make and
    // model.
    if (!name.isEmpty())
        return manager->profileByName(name);
    return manager->profileFor(item.metadata().cameraMake, item.metadata().cameraModel);
}

// The noise numbers of a profile as the noise model's record; false when the
// profile has none fit for the model.
bool recordFromProfile(const CameraProfile &profile, CameraNoiseRecord &record)
{
    if (!profile.data())
        return false;
    const NoiseModel &n = profile.data()->noiseModel;
    // Filled on the side and copied only once it passes the test, so a refused profile leaves the
    // caller's record as it was. The test sees the values after rounding to float, so a tiny
    // double that becomes 0 is refused.
    CameraNoiseRecord filled;
    filled.xPixels = n.xPixels;
    filled.yPixels = n.yPixels;
    filled.sensorWidth = float(n.sensorWidth);
    filled.sensorHeight = float(n.sensorHeight);
    filled.baseISO = float(n.baseISO);
    filled.baseDR = float(n.baseDR);
    filled.highISO = float(n.highISO);
    filled.highDR = float(n.highDR);
    filled.pixelDeadDim = float(n.pixelDeadDim);
    if (!NoiseReductionParameters::isUsableRecord(filled))
        return false;
    record = filled;
    return true;
}
} // namespace

NoiseReductionParameters::NoiseReductionParameters(QObject *parent)
    : QObject(parent)
    , profileKeys{kProfileName, kLuma, kChroma, kSmoothing, kHotPixels, kGrain, kGrainRadius}
    , manualKeys{kDenoiseBrightness, kDenoiseDetail, kDenoiseColor, kDenoiseSmooth}
{
    setObjectName(QStringLiteral("NoiseReductionParameters"));
    // Holds the type key, seven profile keys and four manual keys. load and reset go through this
    // list, so a key added to either group is covered by both.
    everyKey << kType << profileKeys << manualKeys;
}

NoiseReductionParameters::~NoiseReductionParameters() = default;

// Only pixelDeadDim may be zero; the other numbers must be above zero, and NaN or infinity is
// refused.
bool NoiseReductionParameters::isUsableRecord(const CameraNoiseRecord &r)
{
    return r.xPixels > 0 && r.yPixels > 0 && positive(r.sensorWidth) && positive(r.sensorHeight)
        && positive(r.baseISO) && positive(r.baseDR) && positive(r.highISO) && positive(r.highDR)
        && std::isfinite(r.pixelDeadDim) && r.pixelDeadDim >= 0.0f;
}

void NoiseReductionParameters::reset()
{
    const ParameterRegistry &registry = ParameterRegistry::instance();
    values.clear();
    for (int key : everyKey)
        values.insert(key, registry.defaultValue(key));
    decided = Manual;
    profile.clear();
    camera = CameraNoiseRecord();
    derived = NoiseReductionSettings();
    rawFile = false;
    isoKnown = false;
}

void NoiseReductionParameters::load(const ImageMediaItem &item, const MediaParams &parameters)
{
    const bool usable = item.isUsable() && item.pixelWidth() >= 0
        && item.pixelHeight() >= 0 && item.itemType() == MediaItem::ImageItem;
    if (!usable) {
        reset();
        return;
    }
    values.clear();
    for (int key : everyKey)
        values.insert(key, parameters.value(key));
    applyCameraProfile(item);
}

// Settles the mode in order: a forced profile that is missing, then Manual, then changed manual
// sliders in Automatic, and last whether the profile can really be used.
void NoiseReductionParameters::applyCameraProfile(const ImageMediaItem &item)
{
    // The early returns below leave these as they are, so results of an earlier item must be
    // cleared first.
    profile.clear();
    camera = CameraNoiseRecord();
    derived = NoiseReductionSettings();
    const int fileType = fileTypeForPath(item.filePath());
    rawFile = fileType == 1 || fileType == 2 || fileType == 7;
    isoKnown = float(item.metadata().iso) > 0.0f;
    const int mode = values.value(kType).toInt();

    CameraProfilePtr found;
    // Outside Profile mode only raw files are looked up, so any other file in Automatic ends as
    // Manual.
    if (mode == Profile || rawFile) {
        found = lookUpProfile(values.value(kProfileName).toString(), item);
        if (found && !recordFromProfile(*found, camera))
            found.reset();
        if (!found && mode == Profile) {
            // Stays Profile with an empty camera record. denoise_image recognises this by the zero
            // pixel counts and warns instead of skipping silently.
            decided = Profile;
            return;
        }
    }

    if (mode == Manual) {
        decided = Manual;
        return;
    }
    if (mode == Automatic) {
        const ParameterRegistry &registry = ParameterRegistry::instance();
        for (int key : manualKeys) {
            // One manual slider away from its default is enough to choose the manual way.
            if (values.value(key) != registry.defaultValue(key)) {
                decided = Manual;
                return;
            }
        }
    }
    // Even a forced Profile mode falls back to Manual here when the profile was found but the ISO
    // is unknown.
    if (found && isoKnown && hasSensorSize()) {
        decided = Profile;
        profile = found->data()->dngCameraProfile.uniqueCameraModel;
        deriveSettings();
    } else {
        decided = Manual;
    }
}

float NoiseReductionParameters::floatValue(int key, float fallback) const
{
    bool ok = false;
    const float v = values.value(key).toFloat(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

void NoiseReductionParameters::deriveSettings()
{
    // A value that is not a finite number counts as the slider's own default.
    const float luma = floatValue(kLuma, 0.0f);
    derived.lumaStrength = clamped(luma, 0.0f, 4.0f);
    // Tests the value before clamping: 1.9 gives one iteration, 2.0 or more gives two.
    derived.lumaIterations = luma >= 2.0f ? 2 : 1;
    derived.chromaStrength = clamped(floatValue(kChroma, 0.0f), 0.0f, 4.0f);
    derived.chromaIterations = 2;
    derived.smoothingStrength = clamped(floatValue(kSmoothing, 0.0f), 0.0f, 2.0f);
    derived.hotPixelStrength = clamped(floatValue(kHotPixels, 0.0f), 0.0f, 1.0f);
    derived.fineGrainStrength = clamped(floatValue(kGrain, 0.0f), 0.0f, 1.0f);
    const float radius = std::max(0.0f, floatValue(kGrainRadius, 1.0f));
    // A radius above 5 returns to 1 and is not cut to 5: 7 becomes 1, while 5 stays 5 and -2
    // becomes 0.
    derived.fineGrainRadius = radius > 5.0f ? 1.0f : radius;
}

bool NoiseReductionParameters::hasSensorSize() const
{
    // The product is formed in 64 bits, since 60000 by 40000 pixels is already 2.4 billion and
    // overflows a 32-bit int.
    return camera.xPixels > 0 && camera.yPixels > 0 && int64_t(camera.xPixels) * int64_t(camera.yPixels) > 0;
}

bool NoiseReductionParameters::isEditable(int key) const
{
    if (key == kDenoiseDetail)
        return values.value(kDenoiseBrightness).toInt() > 0;
    // The profile sliders open up once a profile has been applied, but its name stays editable so
    // that one can be chosen at all.
    if (profileKeys.contains(key))
        return key == kProfileName || !profile.isEmpty();
    return true;
}

bool NoiseReductionParameters::isApplicable(int key) const
{
    if (profileKeys.contains(key))
        return decided == Profile;
    if (manualKeys.contains(key))
        return decided == Manual;
    return true;
}

// Writes the outcome and not the mode that was asked for, so Automatic is stored as Profile or
// Manual. Where the decision was Manual the stored name is empty.
void NoiseReductionParameters::store(MediaParams &parameters) const
{
    parameters.setValue(kType, QVariant(decided));
    parameters.setValue(kProfileName, QVariant(profile));
}
