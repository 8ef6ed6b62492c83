#pragma once

// The mask stage of layer 0 over a preview-sized area, with its own cache
// (the tests' render cache in memory), for the mask benchmarks.
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "EditParameterKeys.h"
#include "LumivaneRenderPipeline.h"
#include "MaskGenerationStage.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "NeverAbort.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "StrokeList.h"

#include <memory>

struct PreviewMaskStage
{
    class NoProgress : public ProgressUpdateSink
    {
    public:
        void UpdateProgress(double) override {}
    };

    LumivaneRenderPipeline pipeline { 0 };
    MaskGenerationStage stage { &pipeline, 0 };
    MediaParams params;
    NeverAbort abort;
    RenderParameters p;
    MemoryRenderCache cache;
    IntRect area;

    PreviewMaskStage(const IntRect& preview, int tasks) : area(preview)
    {
        p.params = &params;
        p.abortTester = &abort;
        p.taskCount = tasks;
        p.inputArea = p.stageOutputArea = p.orientedArea = p.fullSourceArea = area;
        PixelOrganization organization(ColorModelRGB, 3, false);
        organization.SetColorSpace(ColorManager::kProPhotoRGB);
        p.currentInput = std::make_shared<BFImageBuffer>(organization, area, 4);
        pipeline.baseImage = p.currentInput;
    }

    // Renders the mask of list; cached: extended from the last render when
    // it can be.
    void render(const StrokeList& list, bool cached)
    {
        params.setValue(0, EditKey::BrushStrokes, QVariant::fromValue(list));
        std::shared_ptr<ActiveImageCacheEntry> entry;
        ActiveItemRenderCacheInterface none;
        ActiveItemRenderCacheInterface& used = cached ? cache : none;
        if (stage.LoadFromCache(used, p, area, entry))
            return;
        stage.Process(p, std::make_shared<NoProgress>(), used);
        stage.StoreInCache(used, p, nullptr);
    }
};
