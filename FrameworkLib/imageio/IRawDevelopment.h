#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <QSize>

#include <memory>
#include <utility>
#include <vector>

class DngHost;
class DngLinearizationInfo;
class LensCorrection;
class ProgressAbortDelegate;

// What the raw readers need of the early raw pipeline, which builds on the
// render framework above this library: whether a colour-filter pattern can be
// developed, and the development itself (the arguments and answers of
// RunEarlyRawPipeline; cameraNeutral: the red, green and blue sites'
// response to white, or empty). The development library installs the implementation
// at start. Until then no pattern is developable and a development leaves its
// output empty, each with a log line.
class IRawDevelopment
{
public:
    virtual ~IRawDevelopment() = default;

    virtual bool isDevelopablePattern(const std::vector<std::vector<int>>& pattern) const = 0;
    virtual void develop(BFImageBufferPtr& output, const BFImageBufferPtr& mosaic, const QSize& requestedSize,
                         const IntRect& crop, int threadCount, DngHost* host,
                         const std::vector<std::vector<int>>& cfaPattern, int cfaLayout, int fujiLayout,
                         int fujiWidth, std::pair<int, int> fujiSize,
                         std::shared_ptr<const DngLinearizationInfo> linearization,
                         std::shared_ptr<LensCorrection> extra, bool useDataMaximum,
                         std::shared_ptr<ProgressAbortDelegate> progress, bool mosaicReusable,
                         const std::vector<double>& cameraNeutral) const = 0;

    // The installed development; a stand-in that refuses while none is.
    static std::shared_ptr<const IRawDevelopment> installed();
    static void install(std::shared_ptr<const IRawDevelopment> development);
};
