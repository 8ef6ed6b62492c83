#pragma once

#include "BFImageBufferMetaType.h"
#include "HistogramData.h"
#include "RenderAllLayersResult.h"

#include <QList>
#include <QMetaType>

// Registers, once per process and from any thread, the names under which job
// results and item values travel in QVariants and queued signals:
// "BFImageBufferPtr", "QList<BFImageBufferPtr>" (iterable as a sequence),
// "HistogramData", "RenderAllLayersResultPtr", "MediaParams",
// "MediaParamsHistory", "FilePathString", "MediaCacheJobEntry", the item
// codes of MediaItemCodes.h and the path sets of VirtualPaths.h.
void registerMediaCacheMetaTypes();
