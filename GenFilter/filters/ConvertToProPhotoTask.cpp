#include "ConvertToProPhotoTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ProgressUpdateSink.h"
#include "ReleasedRows.h"
#include "RenderParameters.h"
#include "UnpackStage.h"

#include <stdexcept>

namespace {
// Rows converted between two releases of the source's rows: where its job's
// share allows, the conversion splits onto threads each call starts again.
constexpr int kRowsPerPiece = 96;
}  // namespace

void ConvertToProPhotoTask::Run()
{
    AbortTester* const abort = renderParameters->abortTester;
    if (abort)
        abort->ThrowIfAbortRequested();
    auto const* owner = static_cast<UnpackStage const*>(stage);
    BFImageBuffer const* input = renderParameters->currentInput.get();
    if (!input || !tile)
        throw std::runtime_error("unpack: the strip cannot be converted to ProPhoto RGB");
    ReleasedRows::workInPieces(owner->releaseInput ? input : nullptr, tile->area, kRowsPerPiece,
                               [&](const IntRect& rows) {
        BFImageBuffer piece(*tile, rows);
        // A refused conversion would leave the strip unwritten.
        if (!ColorManager::transformImage(owner->transform, *input, piece))
            throw std::runtime_error("unpack: the strip cannot be converted to ProPhoto RGB");
    });
    if (progressSink)
        progressSink->RootSink()->UpdateProgress(progressSink->MapProgress(1.0));
    if (abort)
        abort->ThrowIfAbortRequested();
}
