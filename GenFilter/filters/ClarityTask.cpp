/*
 * Runs the clarity filter for one tile, checking for an abort before and after. Run picks the
 * image to read, widens the tile by the clarity margin and hands both to applyClarity.
 */
#include "ClarityTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BasicPanelClarity.h"
#include "FilmSimulatorLocalContrast.h"
#include "ProgressRange.h"
#include "RenderParameters.h"

#include <stdexcept>

ClarityTask::ClarityTask(RenderStage* stage_, RenderParameters* parameters) : TileRenderStageTask(stage_, parameters)
{
}

void ClarityTask::Run()
{
    RenderParameters const& p = *renderParameters;
    auto const range = std::make_shared<ProgressRange>(progressSink, 0.0, 1.0);
    if (p.abortTester)
        p.abortTester->ThrowIfAbortRequested();
    std::shared_ptr<BFImageBuffer> const from = source ? source : p.currentInput;
    if (!from || !tile || !p.params)
        throw std::runtime_error("ClarityTask: no image to read");
    int const margin = ClarityMargin(*p.params, legacyRaw, p.fullSourceArea, float(p.inverseScale));
    // Clipping to the source keeps the read area inside existing pixels, so a tile at the image
    // edge gets a smaller neighbourhood there.
    IntRect const area = tile->area.Expanded(margin).Intersection(from->area);
    FilmSimulatorUtils::applyClarity(p, range, *from, *tile, area, legacyRaw, nullptr);
    if (p.abortTester)
        p.abortTester->ThrowIfAbortRequested();
}
