// Camera profile database files ("CameraProfiles.db", an SQLite file that may
// be damaged or made by anyone): opened as the factory database is, then
// every lookup, including the stored profiles and DCPs of every listed camera.
#include "CameraProfileDatabase.h"
#include "DngCameraProfile.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::inputFile(data, size, QStringLiteral("CameraProfiles.db"));
    CameraProfileDatabase database(QStringLiteral("fuzz"));
    database.open(path);
    database.getChecksum();
    CameraProfileDatabase::CameraList cameras;
    database.supportedCameras(cameras);
    CameraProfileDatabase::CamerasByMake byMake;
    database.supportedCamerasByMake(byMake);
    for (const auto& camera : cameras) {
        const QString unique = database.uniqueCameraModelFor(camera.first, camera.second);
        database.cameraProfileForMakeModel(camera.first, camera.second);
        if (const std::unique_ptr<CameraProfileData> record = database.cameraProfileForUniqueCameraModel(unique))
            database.dcpProfile(record->dngCameraProfile.uniqueCameraModel, record->dngCameraProfile.profileName);
    }
    return 0;
}
