#pragma once

#include "GlobalStatistics.h"
#include "RenderPipeline.h"
#include "StatisticsStrip.h"

#include <QSize>
#include <QStringList>

#include <memory>
#include <vector>

class BFImageBuffer;

// The pipeline of an image's whole edit: an unpack stage, one group of
// stages per edit layer, and a pack stage. The display mode of the edit
// ("BKpm") shortens or changes the list for the mask, clipping,
// sharpening-mask and colour-range displays. Blocks are square and sized from
// the machine's memory.
class LumivaneRenderPipeline : public RenderPipeline
{
public:
    // In plug-in server mode every pipeline takes the time of day as its seed,
    // so that each render of the host's image gets new grain.
    explicit LumivaneRenderPipeline(int seed);
    ~LumivaneRenderPipeline() override;

    void BuildStages(const MediaParams& params, int kind) override;
    // Square blocks sized by blockSizeForMemory and the setting "Favor Speed
    // Factor" (0..100, default 50).
    std::vector<IntRect> DivideIntoBlocks(const IntRect& area, const MediaParams& params) override;
    // The request's input area hint.
    void InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint, const MediaParams& params,
                                IntRect& inputArea, double inverseScale) override;
    void FindCachedStartStage(ActiveItemRenderCacheInterface& cache, RenderParameters& parameters,
                              std::vector<IntRect>& stageOutputAreas, int& startStage,
                              std::shared_ptr<BFImageBuffer>& startImage, std::vector<int>& keptStages) override;
    // The mask stages from firstStage on whose masks do not depend on colour.
    QSet<int> MaskStagesToRender(int firstStage, MediaParams* params) override;
    std::shared_ptr<BFImageBuffer> WorkingImage() const override;

    // The seed of the grain noise of the current layer: changes with every
    // grain setting and with the layer, stays the same between renders.
    int grainSeed(const MediaParams& params) const;
    // The same for a pipeline built with seed.
    static int grainSeedOf(const MediaParams& params, int seed);

    // What a full-edit render of area starts from when the first visible
    // layer holding a crop transform crops: the whole image, of fullSize
    // shown in orientation, at the size that lets the crop fill the area.
    // The area itself without such a crop (none, preview only, no size).
    static IntRect transformedOutputArea(const MediaParams& params, const IntRect& area, QSize fullSize,
                                         int orientation);

    // Square blocks of the side that blockSizeForMemory gives for factor.
    static std::vector<IntRect> DivideIntoBlocksOfSide(const IntRect& area, int side);

    // Names of the stages of the full edit that later parts of the program
    // render and that the list leaves out until they exist.
    static QStringList stagesNotYetAvailable();

    std::shared_ptr<BFImageBuffer> workingImage;         // the statistics run's float image
    QVector<GlobalStatistics> globalStatistics;          // one record per strip, merged into the first
    std::vector<StatisticsStrip> statisticsStrips;       // the statistics run's sampled strips, if any
    int randomSeed = 0;

    // The layer chain. baseImage: what lies under the current layer (empty:
    // nothing has to, the layer covers everything at full strength). The
    // layer's mask: 16-bit coverage (32768 full) valid inside layerMaskArea;
    // outside it, and everywhere without a mask, the coverage is full when
    // layerMaskOutsideCovered is set and none otherwise. colorReferenceImage:
    // the image whose colours the mask's colour ranges test.
    std::shared_ptr<BFImageBuffer> baseImage;
    std::shared_ptr<BFImageBuffer> layerMask;
    IntRect layerMaskArea;
    bool layerMaskOutsideCovered = false;
    std::shared_ptr<BFImageBuffer> colorReferenceImage;
    // The layer whose mask the mask display shows (-1: none); its blending
    // stage keeps the mask for it.
    int maskShownLayer = -1;

private:
    // The unpack stage converts straight into linear ProPhoto when the
    // white-balance stage of layer 0 follows it and will linearise.
    void unpackIntoWorkingSpace(const MediaParams& params);
};
