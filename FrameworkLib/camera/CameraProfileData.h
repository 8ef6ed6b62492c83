#pragma once

#include "DngMatrix.h"
#include "IntRect.h"
#include "NoiseModel.h"
#include "ProcessingParameters.h"
#include "Vector2.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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

    // Reads a ".cameraProfile" XML document into a cleared record; true when
    // it was read without an error and the result is valid. Otherwise the
    // reasons are in errors.
    bool parseXML(const QByteArray& document);
    // A unique camera model and at least one camera identity.
    bool isValid() const;
    // Every member back to its default.
    void clear();

    bool supported = false;
    std::vector<CameraIdentity> cameraIdentities;
    DNGCameraProfile dngCameraProfile;
    ProcessingParameters processingParameters;
    NoiseModel noiseModel;
    // Raw-image coordinates; empty when the profile gives none.
    IntRect activeArea;
    std::vector<Vector2<int>> imageSizes;
    bool useFullSensorSize = false;
    DngMatrix cameraCalibration1 = DngMatrix::identity(3);
    DngMatrix cameraCalibration2 = DngMatrix::identity(3);
    DngVector analogBalance = DngVector(4, 1.0);
    QStringList errors;
};
