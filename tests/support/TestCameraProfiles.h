#pragma once
// Camera profiles for tests: a test's own manager installed for the program,
// a camera whose colour matrix is the identity, and the shared background
// pool held so the profiles' load cannot start.
#include "CameraProfile.h"
#include "CameraProfileData.h"
#include "CameraProfileDatabase.h"
#include "CameraProfileManager.h"
#include "DngCameraProfile.h"
#include "HeldBackgroundPool.h"
#include "ImageMediaItem.h"
#include "WaitFor.h"

#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <memory>

// Points the program at a test's own camera profiles, and back at the ones
// before however the test ends.
class ProfilesInstalled
{
public:
    explicit ProfilesInstalled(CameraProfileManager& profiles)
        : before_(CameraProfileManager::applicationManager().get())
    {
        CameraProfileManager::setApplicationManagerAccessor([&profiles] { return &profiles; });
    }
    ~ProfilesInstalled()
    {
        CameraProfileManager* before = before_;
        CameraProfileManager::setApplicationManagerAccessor(
            before ? CameraProfileManager::Accessor([before] { return before; }) : CameraProfileManager::Accessor());
    }
    ProfilesInstalled(const ProfilesInstalled&) = delete;
    ProfilesInstalled& operator=(const ProfilesInstalled&) = delete;

private:
    CameraProfileManager* before_;
};

// A camera whose colour matrix is the identity: a neutral at the XYZ of D65
// is D65's white (0.3127, 0.3290).
inline void addIdentityCamera(CameraProfileManager& profiles)
{
    auto data = std::make_unique<CameraProfileData>();
    data->supported = true;
    data->cameraIdentities.push_back({ QStringLiteral("Testcam"), QStringLiteral("TC-1") });
    auto dcp = std::make_unique<DngCameraProfile>();
    dcp->calibrationIlluminant1 = 21;
    dcp->colorMatrix1 = DngMatrix(3, 3, { 1, 0, 0, 0, 1, 0, 0, 0, 1 });
    profiles.addProfile(std::make_shared<CameraProfile>(std::move(data), std::move(dcp)));
}

inline void shotWithTheIdentityCamera(ImageMediaItem& item)
{
    ImageMediaItemMetadata facts = item.metadata();
    facts.cameraMake = QStringLiteral("Testcam");
    facts.cameraModel = QStringLiteral("TC-1");
    facts.hasCamNeutral = true;
    const float d65[] = { 0.95047f, 1.0f, 1.08883f };
    std::copy(std::begin(d65), std::end(d65), facts.camNeutral);
    item.setMetadata(facts);
}

// A factory database in folder ("CameraProfiles.db") that names the identity
// camera's unique model but holds no profile that loads for it: its lookups
// read the database every time and end on the profile made in code.
inline bool storeUnloadableIdentityCamera(const QString& folder)
{
    CameraProfileDatabase factory(QStringLiteral("unloadable-identity-camera"));
    factory.open(folder + QStringLiteral("/CameraProfiles.db"));
    if (!factory.isUsable())
        return false;
    QByteArray bytes("no camera profile");
    factory.addCameraProfile(bytes, { { QStringLiteral("Testcam"), QStringLiteral("TC-1") } },
                             QStringLiteral("Testcam TC-1"), true);
    return factory.uniqueCameraModelFor(QStringLiteral("Testcam"), QStringLiteral("TC-1")) == "Testcam TC-1";
}

// The application's camera profiles over such a database, loaded.
struct UnloadableProfiles
{
    UnloadableProfiles()
    {
        addIdentityCamera(cameras);
        stored = folder.isValid() && storeUnloadableIdentityCamera(folder.path());
        cameras.initialize(folder.path());
        loaded = waitFor([this] { return cameras.isLoaded(); }, 10000);
    }
    QTemporaryDir folder;
    bool stored = false;
    bool loaded = false;
    CameraProfileManager cameras{ QStringLiteral("unloadable-test") };
    ProfilesInstalled installed{ cameras };
};

// The application's camera profiles knowing an identity camera, their load
// held back until released.
struct LoadingProfiles
{
    LoadingProfiles()
    {
        addIdentityCamera(cameras);
        cameras.initialize(folder.path());
    }
    QTemporaryDir folder;
    CameraProfileManager cameras{ QStringLiteral("loading-test") };
    ProfilesInstalled installed{ cameras };
    HeldBackgroundPool held;
};
