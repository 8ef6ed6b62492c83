#pragma once

#include "RenderAndSaveToDiskDelegate.h"

namespace amplon {

// Renders for the plug-in host: pixels come from and go to the host through
// its adapter, so this delegate only counts images and passes progress on.
class RemoteRenderDelegate : public RenderAndSaveToDiskDelegate
{
public:
    RemoteRenderDelegate(BatchProgress* progress, QString outputFolder, QString nameSuffix)
        : RenderAndSaveToDiskDelegate(progress, std::move(outputFolder), std::move(nameSuffix))
    {
    }

    void BeginImage(int, QString const&, FilterParameters const&) override {}
    void FinishImage(std::shared_ptr<BFImageBuffer>, int, QString&) override
    {
        ++doneCount;
        UpdateOverallProgress(imageCount > 0 ? double(doneCount) / double(imageCount) : 1.0);
    }
    void EndBatch(QString const&) override {}
};

} // namespace amplon
