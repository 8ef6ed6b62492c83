// Compiled into every program that links the render pipelines: writers
// resize and convert their embedded thumbnails through the pipeline runs.
#include "IThumbnailPipelines.h"
#include "ImageOrientation.h"
#include "PipelineRunHelpers.h"

#include <memory>

namespace {

// Both methods answer a missing or empty source with null before any pipeline run is started.
class PipelineThumbnails : public IThumbnailPipelines
{
public:
    BFImageBufferPtr resize(const BFImageBufferPtr& source, const IntRect& area) const override
    {
        if (!source || source->area.IsEmpty() || area.IsEmpty())
            return nullptr;
        return RunResizePipeline(source, source->area, area, area, 1, nullptr);
    }

    BFImageBufferPtr toSRGB8(const BFImageBufferPtr& source) const override
    {
        if (!source || source->area.IsEmpty())
            return nullptr;
        PixelOrganization target(ColorModelRGB, 3, false);
        setImageOrientationCode(target, 1);
        target.SetColorSpace(ColorManager::kSRGB);
        // The profile is looked up from target, so the colour space has to be set before this line
        // for the two to agree.
        ColorManager::ColorProfilePtr profile = ColorManager::instance().profileFor(target);
        return RunOutputPipeline(source, source->area, 0, 255, target, profile, 1, false);
    }
};

// Initialising this constant runs the lambda while the program's static objects are set up, so no
// explicit call is needed to install the pipelines. The bool only gives the initialiser something
// to store.
const bool installed = [] {
    IThumbnailPipelines::install(std::make_shared<PipelineThumbnails>());
    return true;
}();

}  // namespace
