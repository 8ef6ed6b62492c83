/*
 * Lets code that knows the IRawDevelopment interface develop a mosaic without including the
 * pipeline's own headers. Both overrides are const and the class adds no state of its own, so a
 * develop is described by its arguments alone.
 */
#pragma once

#include "IRawDevelopment.h"

// The raw readers' development through the early raw pipeline
// (EarlyRawRenderPipeline, RunEarlyRawPipeline).
class EarlyRawDevelopment : public IRawDevelopment
{
public:
    bool isDevelopablePattern(const std::vector<std::vector<int>>& pattern) const override;
    void develop(BFImageBufferPtr& output, const BFImageBufferPtr& mosaic, const QSize& requestedSize,
                 const IntRect& crop, int threadCount, DngHost* host, const std::vector<std::vector<int>>& cfaPattern,
                 int cfaLayout, int fujiLayout, int fujiWidth, std::pair<int, int> fujiSize,
                 std::shared_ptr<const DngLinearizationInfo> linearization, std::shared_ptr<LensCorrection> extra,
                 bool useDataMaximum, std::shared_ptr<ProgressAbortDelegate> progress,
                 bool mosaicReusable, const std::vector<double>& cameraNeutral) const override;
};
