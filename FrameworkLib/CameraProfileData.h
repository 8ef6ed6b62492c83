#pragma once

#include "DngMatrix.h"
#include "IntRect.h"
#include "ProcessingParameters.h"
#include "Vector2.h"

#include <QString>

#include <vector>

// What a camera profile says about one camera model: which cameras it is
// for, whether raws of them are read at all, the DCP colour profile it
// belongs to, the sensor geometry (active area, the picture sizes the camera
// itself makes) and the calibration and render settings.
struct CameraProfileData
{
    struct CameraIdentity
    {
        QString make;
        QString model;
    };
    // Names the DCP colour profile of this camera profile.
    struct DNGCameraProfile
    {
        QString uniqueCameraModel;
        QString profileName;
    };

    bool supported = false;
    std::vector<CameraIdentity> cameraIdentities;
    DNGCameraProfile dngCameraProfile;
    ProcessingParameters processingParameters;
    // Raw-image coordinates; empty when the profile gives none.
    IntRect activeArea;
    std::vector<Vector2<int>> imageSizes;
    bool useFullSensorSize = false;
    DngMatrix cameraCalibration1 = DngMatrix::identity(3);
    DngMatrix cameraCalibration2 = DngMatrix::identity(3);
    DngVector analogBalance = DngVector(4, 1.0);
};
