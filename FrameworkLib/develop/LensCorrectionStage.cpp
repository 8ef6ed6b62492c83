#include "LensCorrectionStage.h"

#include "BFImageBuffer.h"
#include "LensCorrection.h"
#include "LensCorrectionTask.h"
#include "LensfunCorrector.h"
#include "MakeTileTasks.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "StageImagePool.h"

LensCorrectionStage::LensCorrectionStage(RenderPipeline* owner, std::shared_ptr<LensCorrection> correction)
    : RenderStage(owner, QStringLiteral("LensCorrection")), lensCorrection(std::move(correction))
{
}

std::vector<std::shared_ptr<RenderStageTask>> LensCorrectionStage::DivideIntoTasks(int taskCount,
                                                                                   RenderParameters* parameters)
{
    const BFImageBuffer* input = parameters->currentInput.get();
    if (!input)
        return {};
    if (lensCorrection && lensCorrection->Corrector()) {
        static const MediaParams noEdit;
        lensCorrection->Corrector()->SetUp(parameters->params ? *parameters->params : noEdit, input->area);
    }
    if (!parameters->currentOutput) {
        parameters->currentOutput = StageImagePool::MakeImage(*parameters, input->organization,
                                                              parameters->stageOutputArea, input->bytesPerSample);
        // The stages after read the range from the image, not the depth.
        if (parameters->currentOutput)
            parameters->currentOutput->maxValue = input->maxValue;
    }
    // The built-in correction prepares its table per tile: one tile a
    // thread.
    BFImageBuffer* const target = parameters->currentOutput.get();
    if (!lensCorrection || !lensCorrection->Corrector()) {
        auto tasks = MakeTileTasks<LensCorrectionTask>(taskCount, parameters, target, this);
        for (auto& task : tasks)
            static_cast<LensCorrectionTask&>(*task).lensCorrection = lensCorrection;
        return tasks;
    }
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (!target)
        return tasks;
    const std::vector<IntRect> areas = TaskAreas(target->area, taskCount);
    for (const IntRect& area : areas) {
        auto task = std::make_shared<LensCorrectionTask>(this, parameters);
        task->tileCount = int(areas.size());
        task->tileIndex = int(tasks.size());
        task->tile = std::make_shared<BFImageBuffer>(*target, area);
        task->lensCorrection = lensCorrection;
        tasks.push_back(std::move(task));
    }
    return tasks;
}

std::vector<IntRect> LensCorrectionStage::TaskAreas(const IntRect& area, int threads)
{
    // A share a thread: the image's left and right halves, each in
    // horizontal strips. A row that stays on one side of the middle runs
    // through the source's rows one way, which the warp follows, and long
    // rows cost the least a pixel (measured on 24 megapixels: a twentieth
    // less processor time than near-square shares half as wide, a tenth
    // less than rows across the whole width). Each share is cut into bands
    // of a half, a quarter, an eighth and two sixteenths of its rows,
    // largest first. The task runner starts each thread at its own share;
    // one that is done takes what is left of the next, by then its smaller
    // bands, so the threads finish close together, and one that starts late
    // on a busy machine finds its share taken in large pieces.
    const int count = std::max(threads, 1);
    std::vector<IntRect> shares;
    if (count == 1 && area.Width() >= 2) {
        // A render of one thread (thumbnails, histograms) still has its
        // tasks taken by idle workers at once: four equal pieces, none the
        // half of the image that a first band would be.
        std::vector<IntRect> areas;
        const int middle = area.left + area.Width() / 2;
        for (const IntRect& half : {IntRect(area.left, area.top, middle, area.bottom),
                                    IntRect(middle, area.top, area.right, area.bottom)})
            for (const IntRect& strip : half.DivideIntoHorizontalStrips(2))
                if (!strip.IsEmpty())
                    areas.push_back(strip);
        return areas;
    }
    if (count == 1 || area.Width() < 2) {
        shares = area.DivideIntoHorizontalStrips(unsigned(count));
    } else {
        const int middle = area.left + area.Width() / 2;
        for (const IntRect& strip : IntRect(area.left, area.top, middle, area.bottom)
                                        .DivideIntoHorizontalStrips(unsigned(count / 2)))
            shares.push_back(strip);
        for (const IntRect& strip : IntRect(middle, area.top, area.right, area.bottom)
                                        .DivideIntoHorizontalStrips(unsigned(count - count / 2)))
            shares.push_back(strip);
    }
    std::vector<IntRect> areas;
    for (const IntRect& share : shares) {
        int top = share.top;
        for (int piece = 0; piece < kBandsAShare && top < share.bottom; ++piece) {
            const int rest = share.bottom - top;
            const int rows = piece + 1 == kBandsAShare ? rest : std::max(1, share.Height() >> std::min(piece + 1, 4));
            const int bottom = top + std::min(rows, rest);
            if (share.left < share.right)
                areas.emplace_back(share.left, top, share.right, bottom);
            top = bottom;
        }
    }
    return areas;
}

void LensCorrectionStage::RequiredInputArea(const IntRect& outputArea, const IntRect&,
                                            const RenderParameters& parameters, Vector2<int>& inputImageSize,
                                            IntRect& inputArea)
{
    inputArea = parameters.outputArea.IsEmpty() ? outputArea : parameters.outputArea;
    inputImageSize = Vector2<int>(inputArea.Width(), inputArea.Height());
}
