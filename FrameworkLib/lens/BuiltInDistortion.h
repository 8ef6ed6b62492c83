#pragma once

#include "CameraDistortionRecord.h"
#include "LensDistortionModel.h"
#include "LensInfo.h"

#include <QString>
#include <utility>
#include <vector>

// What the built-in distortion data hold for a shot.
enum BuiltInDistortionKind : int {
    NoBuiltInDistortion = 0,
    BuiltInCameraRecord = 1,
    BuiltInLensModel = 2,
    BuiltInPointsToFit = 3,
};

void GetLensInfo(const QString& lensName, LensInfo& lens, float focalLength);

// Picks the built-in calibration of a camera (or of the kit lens or mount it
// is known to use) at the shot's focal length: a camera record, a lens model,
// or pairs of distorted and corrected points to fit a model to. Only the
// outputs the result names are meaningful.
BuiltInDistortionKind GetBuiltInDistortion(const LensInfo& lens, const QString& cameraMaker,
                                           const QString& cameraModel, CameraDistortionRecord& record,
                                           LensDistortionModel& model,
                                           std::vector<std::pair<float, float>>& distortedPoints, float focalLength,
                                           std::vector<std::pair<float, float>>& correctedPoints);
