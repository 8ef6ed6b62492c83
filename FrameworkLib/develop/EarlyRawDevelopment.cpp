/*
 * Connects the raw development interface to the early raw pipeline by forwarding both calls. No
 * state is kept between them, and develop does not test the pattern itself before it passes it on.
 */
#include "EarlyRawDevelopment.h"

#include "EarlyRawRenderPipeline.h"
#include "RunEarlyRawPipeline.h"

bool EarlyRawDevelopment::isDevelopablePattern(const std::vector<std::vector<int>>& pattern) const
{
    return EarlyRawRenderPipeline::isDevelopablePattern(pattern);
}

// The shared pointers taken by value are moved on, so this call keeps no extra reference to the
// linearisation, the lens correction or the progress delegate while the pipeline runs. The output
// is passed by reference and is for RunEarlyRawPipeline to fill.
void EarlyRawDevelopment::develop(BFImageBufferPtr& output, const BFImageBufferPtr& mosaic,
                                  const QSize& requestedSize, const IntRect& crop, int threadCount, DngHost* host,
                                  const std::vector<std::vector<int>>& cfaPattern, int cfaLayout, int fujiLayout,
                                  int fujiWidth, std::pair<int, int> fujiSize,
                                  std::shared_ptr<const DngLinearizationInfo> linearization,
                                  std::shared_ptr<LensCorrection> extra, bool useDataMaximum,
                                  std::shared_ptr<ProgressAbortDelegate> progress, bool mosaicReusable,
                                  const std::vector<double>& cameraNeutral) const
{
    RunEarlyRawPipeline(output, mosaic, requestedSize, crop, threadCount, host, cfaPattern, cfaLayout, fujiLayout,
                        fujiWidth, fujiSize, std::move(linearization), std::move(extra), useDataMaximum,
                        std::move(progress), mosaicReusable, cameraNeutral);
}
