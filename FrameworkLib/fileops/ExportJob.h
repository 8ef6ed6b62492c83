#pragma once

#include "ImageSaveOptions.h"
#include "MediaItem.h"

#include <QMetaType>
#include <QString>

// One rendered file of an export: the source, the file to write, the item and
// the options it is written with (filled when the render is requested).
struct ExportJob
{
    ExportJob();

    QString readPath;
    QString writePath;
    MediaItemPtr item;
    ImageSaveOptions options;

    static void registerMetaType();
};

Q_DECLARE_METATYPE(ExportJob)
