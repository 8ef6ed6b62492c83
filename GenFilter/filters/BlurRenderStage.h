#pragma once

#include "BlurLevel.h"
#include "BlurStageSettings.h"
#include "MultipleRegions.h"
#include "RenderStage.h"

#include <array>
#include <memory>
#include <vector>

class BFImageBuffer;
template <typename T>
class SingleChannelImage;

// The bokeh panel of one layer: a lens blur whose strength follows a depth
// map (the layer's selection mask and the in-preview focus regions), with
// aperture-shaped highlights, an optional boost of bright highlights, zoom
// and twist around the focus centre, smooth blending at the selection's
// edge and a grain over the blurred parts.
//
// Process runs three batches of tasks: the input in linear light, the depth
// map of the whole image in horizontal strips, then the blur in squares of
// a fixed grid of the image. Every pixel's value depends only on the image,
// the edit and the block, never on the task count.
class BlurRenderStage : public RenderStage
{
public:
    BlurRenderStage(RenderPipeline* pipeline, int layer);
    ~BlurRenderStage() override;

    // The stage makes its tasks inside Process.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    // The output grown by the kernel margin, rounded up to multiples of 16.
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;
    double RelativeCost(const RenderParameters& parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // The whole image at the render's scale.
    static IntRect fullImageArea(const RenderParameters& parameters);
    // The squares of the blur batch covering area: cells of a fixed grid of
    // side cellSide, from the image's origin, clipped to area.
    static std::vector<IntRect> blurSquares(const IntRect& area, const IntRect& fullImage, int cellSide);
    // The rotate and flip of the regions ("BKre") in an edit, for an
    // orientation change; registered with the orientation transforms.
    static void rotateFlipRegions(MediaParams& edit, bool rotatedRight, bool rotatedLeft, bool mirroredHorizontally,
                                  bool mirroredVertically);
    static void installEditServices();

    // Set by each Process, read by its tasks.
    BlurStageSettings settings;
    std::vector<std::array<double, 3>> rowSums;  // per depth-map row: sum f x, sum f y, sum f
    bool hasAlpha = false;
    bool hasSelectionMask = false;
    Vector2<int> smoothMargin;
    MultipleRegions focusRegions;
    float smoothSigma = 0.0f;
    float edgeContrast = 0.0f;
    int displayMode = 0;
    int grainSeed = 0;
    std::vector<BlurLevel> levels;
    std::shared_ptr<SingleChannelImage<float>> depthMap;
    std::shared_ptr<BFImageBuffer> linearInput;  // the input with every sample in linear light
    float inputGamma = 1.0f;

    // The focus centre of the zoom: the depth-weighted centre of the map, or
    // the middle of the image when nothing is in focus.
    Vector2<float> focusCentre() const;
    bool showsDepthMap() const;
};
