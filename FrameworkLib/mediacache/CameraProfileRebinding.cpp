/*
 * Swaps the colour state carried by a camera-native raster for one built from the profile the edit
 * names. The name comes from the edit, the profile from the application's manager, and the
 * raster's auxData is deserialized, rebuilt by one of two routes (raw reader or DNG) and
 * serialized into a copied organization. Each early exit and each caught std::exception returns
 * the raster that came in, so callers get a usable result either way.
 */
#include "CameraProfileRebinding.h"

#include "CameraProfileManager.h"
#include "ColorManager.h"
#include "DngColorRender.h"
#include "DngCameraProfile.h"
#include "DngNegative.h"
#include "FourCharCode.h"
#include "ImageIODNG.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "RawImageIO.h"

#include <exception>
#include <vector>

namespace {

// A value on the current layer wins over the global one, even when it is "None". An empty result
// means that no other profile was chosen.
QString chosenProfile(const MediaParams& edit)
{
    const int key = fourCharCode("kDCP");
    const MediaParams::Layer layer = edit.currentLayer();
    const QVariant value = layer.values.contains(key) ? layer.values.value(key) : edit.global().values.value(key);
    const QString name = value.toString();
    // "None", the registered default, chooses the camera's own profile.
    return name == QLatin1String("None") ? QString() : name;
}

}  // namespace

BFImageBufferPtr CameraProfileRebinding::rebound(const BFImageBufferPtr& raster, const MediaParams& edit)
{
    if (!raster || raster->organization.colorSpace != ColorManager::kCameraNative)
        return raster;
    const QString name = chosenProfile(edit);
    // A raster already made under the chosen profile goes out as it is.
    if (name.isEmpty() || raster->organization.label == name.toStdString())
        return raster;
    CameraProfilePtr profile;
    if (CameraProfileManager::InUse manager = CameraProfileManager::applicationManager())
        profile = manager->profileForDcp(name);
    if (!profile)
        return raster;
    const PixelOrganization& organization = raster->organization;
    // The work happens on this local state, so a failure halfway leaves the raster's own auxData
    // as it was.
    DngColorRender state;
    state.deserialize(std::vector<char>(organization.auxData.begin(), organization.auxData.end()));
    if (!state.libRawInfo && !(state.dngSdkInfo && profile->dngProfile())) {
        LogToConsole(QStringLiteral("MediaCache: camera profile \"%1\" kept off a source without a raw reader's "
                                    "colour state")
                         .arg(name));
        return raster;
    }
    try {
        if (state.libRawInfo) {
            // The chosen profile's own baseline exposure, not the ISO table's.
            RawImageIO::SetUpColorRender(*profile, state, true);
        } else {
            // A DNG keeps its own negative; the chosen profile replaces the
            // file's, with that profile's exposure offset.
            DngNegative negative;
            state.negative(negative);
            const DngCameraProfile& chosen = *profile->dngProfile();
            ImageIODNG::renderColorState(negative, &chosen, chosen.baselineExposureOffset, state.iso(),
                                         state.dngSdkInfo->exposure, state.dngSdkInfo->shadows, state);
        }
    } catch (const std::exception& error) {
        LogToConsole(QStringLiteral("MediaCache: camera profile \"%1\" does not fit the source: %2")
                         .arg(name, QString::fromLocal8Bit(error.what())));
        return raster;
    }
    std::vector<char> form;
    state.serialize(form);
    // The organization is copied because the incoming raster may be shared; its label and colour
    // state must not change under other holders. The new label also makes a second call with the
    // same edit return early.
    PixelOrganization rebound(organization);
    rebound.auxData.assign(form.begin(), form.end());
    rebound.label = name.toStdString();
    return std::make_shared<BFImageBuffer>(raster, rebound);
}
