/*
 * Renders the given images to disk with the filter's save options while showing progress, and
 * returns what renderFiles reports.
 */
#include "DiskBatch.h"

#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "RenderAndSaveToDiskDelegate.h"
#include "Renderer.h"
#include "StandAloneProgressAbort.h"

namespace amplon {

int DiskBatch::Run(GeneralFilter& filter, QList<int> const& ids)
{
    StandAloneProgressAbort progress(filter.adapter && filter.adapter->hasMultipleImages());
    progress.show();
    SaveOptions const& options = filter.saveOptions;
    // Declared after progress, whose address it takes, so it is destroyed first. Replacing the
    // original passes an empty suffix.
    RenderAndSaveToDiskDelegate delegate(&progress, QString(), options.replaceOriginal ? QString() : options.nameSuffix,
                                         options.jpegQuality);
    Renderer renderer;
    return renderer.renderFiles(delegate, ids);
}

} // namespace amplon
