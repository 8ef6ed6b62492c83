#pragma once

#include "BFResult.h"
#include "ColorManager.h"
#include "DngMatrix.h"
#include "TileRenderStageTask.h"

#include <memory>
#include <vector>

class AbortTester;
class ActiveItemRenderCacheInterface;
class BFImageBuffer;
class ProgressUpdateSink;
class RenderParameters;

// One strip of the temperature and tint conversion into the float linear
// ProPhoto working image. Camera-native input goes through the camera white
// (clip levels) and the camera-to-ProPhoto matrix with highlight recovery;
// rendered input through the colour transform and then, optionally, the
// white-balance matrix step.
class ApplyTempTintTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    // Throws RenderAbortException on an abort, RenderException when the
    // strip cannot be converted (no colour transform, a layout the camera
    // conversion does not take), so that a failure is never reported as a
    // finished, black or unwritten strip.
    void Run() override;

    bool useCameraData = false;
    DngVector cameraWhite;   // 3 clip levels (0..1), or the white-balance step's clip levels
    DngMatrix cameraMatrix;  // 3 x 3, camera-native RGB to linear ProPhoto
    ColorManager::ColorTransformPtr transform;
    bool applyMatrix = false;
    std::vector<float> whiteBalanceMatrix;          // 9, row-major
    std::vector<int> const* toneTable = nullptr;    // 65536 entries; null disables the matrix step
};

// Cuts the run's current output into the run's strip count of strips and
// converts them in parallel, every task with the same colour data.
BFResult RunApplyTempTintTasks(RenderStage* stage, RenderParameters& parameters, bool useCameraData,
                               DngVector const* cameraWhite, DngMatrix const* cameraMatrix, bool applyMatrix,
                               std::vector<float> const* whiteBalanceMatrix, std::vector<int> const* toneTable,
                               ColorManager::ColorTransformPtr transform, std::shared_ptr<ProgressUpdateSink> progress,
                               ActiveItemRenderCacheInterface& cache);

// Converts the common area of camera-native input (16-bit or float, 1 or 3
// colour channels) into a float output of 3 colour channels without alpha,
// row by row: clipped colour matrix with highlight recovery for three
// channels, grey copied into all three for one. False, output untouched,
// when the layouts do not fit (the caller decides what that means).
bool ConvertRowsWithWhiteAndMatrix(BFImageBuffer const& input, DngVector const& clipLevels,
                                   DngMatrix const& matrix, BFImageBuffer& output, AbortTester& abort);
