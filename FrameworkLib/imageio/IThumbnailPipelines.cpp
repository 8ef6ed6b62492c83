#include "IThumbnailPipelines.h"

#include "InstalledAccessor.h"

namespace {

// A function-local static: the install runs while static objects are made.
InstalledAccessor<std::shared_ptr<const IThumbnailPipelines>>& installedPipelines()
{
    static InstalledAccessor<std::shared_ptr<const IThumbnailPipelines>> accessor;
    return accessor;
}

}  // namespace

std::shared_ptr<const IThumbnailPipelines> IThumbnailPipelines::installed()
{
    return installedPipelines().get();
}

void IThumbnailPipelines::install(std::shared_ptr<const IThumbnailPipelines> pipelines)
{
    installedPipelines().install([pipelines] { return pipelines; });
}
