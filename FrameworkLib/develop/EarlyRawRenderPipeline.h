#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "CfaWhiteBalance.h"
#include "EarlyRawPipelineSettings.h"
#include "RenderPipeline.h"

class RawLinearizePlane;

// The pipeline of one raw develop: "DataMax" (data maximum and
// linearisation tables), then "EarlyRaw" (linearise, demosaic or bin, and
// the 45-degree turns of staggered sensors). The whole mosaic is always the
// input; the output is rendered as one block.
class EarlyRawRenderPipeline : public RenderPipeline
{
public:
    // What the EarlyRaw stage does.
    static constexpr int kLineariseOnly = 0;
    static constexpr int kDemosaic = 1;
    static constexpr int kStaggered = 2;

    explicit EarlyRawRenderPipeline(const EarlyRawPipelineSettings& settings);
    ~EarlyRawRenderPipeline() override;

    void BuildStages(const MediaParams& params, int kind) override;
    std::vector<IntRect> DivideIntoBlocks(const IntRect& area, const MediaParams& params) override;
    void InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint, const MediaParams& params,
                                IntRect& inputArea, double inverseScale) override;

    // Whether a pattern can be developed: P x P with P = 2 (a Bayer cell with
    // a green diagonal) or P = 6 (all three colours), codes 0 to 3.
    static bool isDevelopablePattern(const std::vector<std::vector<int>>& pattern);
    // The pattern with second-green codes (3) as green (1).
    static std::vector<std::vector<int>> normalizedPattern(const std::vector<std::vector<int>>& pattern);

    std::vector<std::vector<int>> cfaPattern;
    IntRect activeArea;
    std::shared_ptr<RawLinearizePlane> linearizer;
    int layoutKind = kDemosaic;
    int fujiLayout = 0;
    int fujiWidth = 0;
    std::pair<int, int> fujiSize{0, 0};
    // The lens correction applied after the demosaic; null: none.
    std::shared_ptr<LensCorrection> lensCorrection;
    bool mosaicReusable = false;
    // The colours' balance the demosaic works at.
    CfaWhiteBalance whiteBalance;
};
