#pragma once

#include "RenderStage.h"

class MediaParams;
class RenderParameters;
class TransformParameters;

// The geometric transform of a layer ("CrTx": keystone or four-corner
// perspective, rotation, scales, offset, output size and fill colour). It
// takes the composite built so far onto an output canvas of its own size,
// and carries the images the render cache keeps beside the image (the layer
// masks and the companion image) through the same transform.
class TransformStage : public RenderStage
{
public:
    TransformStage(RenderPipeline* pipeline, int layer);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    // The source area the output area maps from, grown by the reach of the
    // cubic kernel; the size of the image the transform needs in
    // inputImageSize.
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    static std::vector<std::shared_ptr<RenderStageTask>> CreateTasks(int stripCount, RenderParameters& parameters,
                                                                     BFImageBuffer& output, TransformStage& stage);

    // The layer's transform when it changes the render: a readable, not
    // preview-only text of a visible layer.
    static bool ReadTransform(const MediaParams& params, int layer, TransformParameters& transform);
    // The edit's orientation (1 to 8).
    static int Orientation(const MediaParams& params);
    // The orientation the stored transform is read in: the item's, which the
    // crop tool writes in; the edit's for a render without an item.
    static int Orientation(const RenderParameters& parameters);

private:
    BFResult TransformCompanion(RenderParameters& parameters, const std::shared_ptr<ProgressUpdateSink>& range,
                                ActiveItemRenderCacheInterface& cache, const std::shared_ptr<BFImageBuffer>& image,
                                bool keepMaximum, std::shared_ptr<BFImageBuffer>& result);
};
