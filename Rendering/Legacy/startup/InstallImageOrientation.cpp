// Compiled into every program that links the render pipelines: the readers
// turn their images upright through the orientation run.
#include "IImageOrientation.h"
#include "ImageOrientation.h"
#include "PipelineRunHelpers.h"

#include <QThread>

#include <algorithm>
#include <memory>

namespace {

class PipelineImageOrientation : public IImageOrientation
{
public:
    BFImageBufferPtr orient(const BFImageBufferPtr& source,
                            const std::shared_ptr<ProgressAbortDelegate>& progress) const override
    {
        if (!source || source->area.IsEmpty())
            return nullptr;
        const int code = imageOrientationCode(source->organization);
        // Upright, or a code no orientation names: kept as stored.
        if (code <= 1 || code > 8) {
            setImageOrientationCode(source->organization, 1);
            return source;
        }
        // A few tasks: readers often run on several job threads at once.
        const int tasks = std::min(4, std::max(1, QThread::idealThreadCount()));
        return RunOrientationPipeline(source, source->area, tasks, progress);
    }
};

const bool installed = [] {
    IImageOrientation::install(std::make_shared<PipelineImageOrientation>());
    return true;
}();

}  // namespace
