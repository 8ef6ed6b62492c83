#pragma once

#include "CameraProfile.h"
#include "CameraProfileManager.h"
#include "DngCameraProfile.h"
#include "ImageMediaItem.h"

#include <QSize>
#include <QString>
#include <QUuid>

#include <memory>

// A Nikon D7000 profile with its sensor noise numbers, for the noise-model
// tests, and a raw item of that camera at an ISO.
inline std::shared_ptr<CameraProfile> nikonD7000NoiseProfile()
{
    auto data = std::make_unique<CameraProfileData>();
    data->supported = true;
    data->cameraIdentities.push_back({"Nikon", "D7000"});
    data->dngCameraProfile.uniqueCameraModel = "Nikon D7000";
    NoiseModel& n = data->noiseModel;
    n.xPixels = 4928;
    n.yPixels = 3264;
    n.sensorWidth = 23.6;
    n.sensorHeight = 15.6;
    n.baseISO = 100.0;
    n.baseDR = 11.0;
    n.highISO = 6400.0;
    n.highDR = 7.0;
    n.pixelDeadDim = 0.25;
    return std::make_shared<CameraProfile>(std::move(data), nullptr);
}

inline ImageMediaItem nikonD7000RawItem(int iso)
{
    ImageMediaItem i(QUuid::createUuid(), 1, 1, QSize(4928, 3264));
    i.setFolder("/photos");
    i.setFileName("shot.NEF");
    ImageMediaItemMetadata m;
    m.iso = iso;
    m.cameraMake = "Nikon";
    m.cameraModel = "D7000";
    i.setMetadata(m);
    return i;
}
