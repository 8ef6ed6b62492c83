#include "PackStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "PackFloatImage.h"
#include "PackStage.h"
#include "ProgressUpdateSink.h"
#include "ReleasedRows.h"
#include "RenderParameters.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Rows packed between two releases of the input's rows.
constexpr int kRowsPerPiece = 16;
}  // namespace

void PackStageTask::Run()
{
    if (renderParameters->abortTester)
        renderParameters->abortTester->ThrowIfAbortRequested();
    BFImageBuffer const* input = renderParameters->currentInput.get();
    if (!input || !tile)
        throw std::runtime_error("pack: no image to pack");
    auto const* owner = static_cast<PackStage const*>(stage);
    bool const release = owner && owner->releaseInput;
    // A strip is packed whole unless its input rows are given back as it goes.
    int const step = release ? kRowsPerPiece : std::max(1, tile->Height());
    for (int top = tile->area.top; top < tile->area.bottom; top += step)
    {
        int const bottom = std::min(tile->area.bottom, top + step);
        BFImageBuffer piece(*tile, IntRect(tile->area.left, top, tile->area.right, bottom));
        if (owner && owner->transform)
        {
            if (!ColorManager::transformImage(owner->transform, *input, piece))
                throw std::runtime_error("pack: the colour transform refused the strip");
        }
        else if (!packFloatImage(*input, piece))
        {
            throw std::runtime_error("pack: the images cannot be packed");
        }
        if (release)
            ReleasedRows::release(*input, top, bottom);
    }
    if (progressSink)
        progressSink->UpdateProgress(1.0);
}
