/*
 * Gives a new job a non-null item and registers the type once.
 */
#include "ExportJob.h"

ExportJob::ExportJob()
    : item(std::make_shared<MediaItem>(QUuid(), 0xffff))
{
}

void ExportJob::registerMetaType()
{
    static const int id = qRegisterMetaType<ExportJob>("ExportJob");
    Q_UNUSED(id);
}
