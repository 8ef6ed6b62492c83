/*
 * Holds the settings of one raw develop and builds the stages that carry it out in order: data
 * maximum, early raw, then a lens correction if one was given. The stages get a pointer to this
 * pipeline and read its public fields while they run, so it must outlive them. The colour pattern
 * is normalised at construction, which lets later steps work with codes 0 to 2.
 */
#include "EarlyRawRenderPipeline.h"

#include "ComputeDataMaximumStage.h"
#include "EarlyRawStage.h"
#include "LensCorrectionStage.h"
#include "RawLinearizePlane.h"

EarlyRawRenderPipeline::EarlyRawRenderPipeline(const EarlyRawPipelineSettings& settings)
    : cfaPattern(normalizedPattern(settings.cfaPattern)),
      activeArea(settings.activeArea),
      linearizer(settings.linearizer),
      layoutKind(settings.cfaLayout),
      fujiLayout(settings.fujiLayout),
      fujiWidth(settings.fujiWidth),
      fujiSize(settings.fujiSize),
      lensCorrection(settings.extra),
      mosaicReusable(settings.mosaicReusable),
      whiteBalance(CfaWhiteBalance::fromCameraNeutral(settings.cameraNeutral))
{
}

EarlyRawRenderPipeline::~EarlyRawRenderPipeline()
{
    // Done here and not left to the base class: the stages point back to this object, whose own
    // members are gone by the time the base destructor runs.
    ReleaseStages();
}

void EarlyRawRenderPipeline::BuildStages(const MediaParams&, int)
{
    // Makes a repeated build start from an empty list instead of adding a second set of stages.
    ReleaseStages();
    stages.push_back(std::make_shared<ComputeDataMaximumStage>(this));
    stages.push_back(std::make_shared<EarlyRawStage>(this));
    if (lensCorrection)
        stages.push_back(std::make_shared<LensCorrectionStage>(this, lensCorrection));
    // The stages keep number 0: their results are keyed by their names.
}

std::vector<IntRect> EarlyRawRenderPipeline::DivideIntoBlocks(const IntRect& area, const MediaParams&)
{
    return {area};
}

void EarlyRawRenderPipeline::InputAreaForOutputArea(const IntRect&, const IntRect&, const MediaParams&,
                                                    IntRect& inputArea, double)
{
    // A fixed square from the origin stands for the whole mosaic, so neither the block's position
    // nor the scale narrows the input.
    inputArea = IntRect(0, 0, 1000000, 1000000);
}

bool EarlyRawRenderPipeline::isDevelopablePattern(const std::vector<std::vector<int>>& pattern)
{
    const size_t period = pattern.size();
    // With the row length test below, this makes the 2 x 2 indexing safe and lets callers divide
    // by the period.
    if (period != 2 && period != 6)
        return false;
    bool seen[3] = {false, false, false};
    for (const auto& row : pattern) {
        if (row.size() != period)
            return false;
        for (int code : row) {
            if (code < 0 || code > 3)
                return false;
            // Both green codes count as one colour, since a pattern may be tested here before it
            // is normalised.
            seen[code == 3 ? 1 : code] = true;
        }
    }
    if (!seen[0] || !seen[1] || !seen[2])
        return false;
    if (period == 2) {
        // A Bayer cell: the greens on one diagonal, red and blue on the other.
        const auto green = [&](size_t r, size_t c) { return pattern[r][c] == 1 || pattern[r][c] == 3; };
        const bool mainDiagonal = green(0, 0) && green(1, 1) && !green(0, 1) && !green(1, 0);
        const bool otherDiagonal = green(0, 1) && green(1, 0) && !green(0, 0) && !green(1, 1);
        // The diagonal without greens must hold two different codes. For {0, 1}, {3, 2} the greens
        // lie on the other diagonal, and 0 differs from 2, so the cell passes.
        const bool redAndBlue = mainDiagonal ? pattern[0][1] != pattern[1][0] : pattern[0][0] != pattern[1][1];
        return (mainDiagonal || otherDiagonal) && redAndBlue;
    }
    return true;
}

std::vector<std::vector<int>> EarlyRawRenderPipeline::normalizedPattern(const std::vector<std::vector<int>>& pattern)
{
    std::vector<std::vector<int>> normalized = pattern;
    for (auto& row : normalized)
        for (int& code : row)
            if (code == 3)
                code = 1;
    return normalized;
}
