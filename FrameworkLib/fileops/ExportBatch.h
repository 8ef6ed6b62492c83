#pragma once

#include "ExportJob.h"
#include "OriginalCopyJob.h"

#include <QList>
#include <QSet>

// The plan of an export for one set of output options.
struct ExportBatch
{
    QList<ExportJob> renderJobs;
    QSet<int> skippedRenderJobs;
    QList<OriginalCopyJob> copyJobs;
    QSet<int> skippedCopyJobs;
    // The items that get a render job, parallel to renderJobs.
    QList<MediaItemPtr> items;

    bool isEmpty() const { return renderJobs.isEmpty() && copyJobs.isEmpty(); }
    void clear() { *this = ExportBatch(); }
};
