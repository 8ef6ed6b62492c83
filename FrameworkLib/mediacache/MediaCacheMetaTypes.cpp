/*
 * Makes the cache's result and item types known to Qt's meta-type system. Call it before such
 * values cross threads in queued signals; repeated calls cost only a check of the static.
 */
#include "MediaCacheMetaTypes.h"

#include "FilePathString.h"
#include "MediaCacheJobEntry.h"
#include "MediaItemCodes.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"
#include "VirtualPaths.h"

void registerMediaCacheMetaTypes()
{
    // A function-local static: concurrent first calls wait for one registration.
    static const bool registered = [] {
        qRegisterMetaType<BFImageBufferPtr>("BFImageBufferPtr");
        // Without a name argument, Qt registers the type under its own name.
        qRegisterMetaType<QList<BFImageBufferPtr>>();
        qRegisterMetaType<HistogramData>("HistogramData");
        qRegisterMetaType<RenderAllLayersResultPtr>("RenderAllLayersResultPtr");
        qRegisterMetaType<MediaParams>("MediaParams");
        qRegisterMetaType<MediaParamsHistory>("MediaParamsHistory");
        qRegisterMetaType<FilePathString>("FilePathString");
        qRegisterMetaType<MediaCacheJobEntry>("MediaCacheJobEntry");
        registerMediaItemCodeTypes();
        VirtualPaths::registerMetaTypes();
        // The value itself carries no meaning; the static only needs an initialiser to run once.
        return true;
    }();
    Q_UNUSED(registered);
}
