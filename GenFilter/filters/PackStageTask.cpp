/*
 * Packs one strip of the output in pieces of at most 16 rows, with the stage's colour transform if
 * it has one and packFloatImage otherwise. Run returns nothing, so failures leave it as
 * exceptions.
 */
#include "PackStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "PackFloatImage.h"
#include "PackStage.h"
#include "ProgressUpdateSink.h"
#include "ReleasedRows.h"
#include "RenderParameters.h"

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
    // A null image is passed when the input is shared, so that its rows stay. A strip of 40 rows
    // is packed as 16, 16 and 8.
    ReleasedRows::workInPieces(owner && owner->releaseInput ? input : nullptr, tile->area, kRowsPerPiece,
                               [&](const IntRect& rows) {
        BFImageBuffer piece(*tile, rows);
        if (owner && owner->transform)
        {
            if (!ColorManager::transformImage(owner->transform, *input, piece))
                throw std::runtime_error("pack: the colour transform refused the strip");
        }
        else if (!packFloatImage(*input, piece))
        {
            throw std::runtime_error("pack: the images cannot be packed");
        }
    });
    if (progressSink)
        progressSink->UpdateProgress(1.0);
}
