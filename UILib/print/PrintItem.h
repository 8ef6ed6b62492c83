#pragma once

#include "ImageMediaItem.h"

#include <QHash>
#include <QPixmap>

// One image of a print run: its renders per crop adjustment (stages 1 and 2
// for the preview, stage 3 for the printer), the stage it waits for (1 to
// 3, 4 when done) and whether it is turned a quarter to match its cell.
struct PrintItem
{
    ImageMediaItemPtr item;
    QHash<double, QPixmap> previewPixmaps;
    QHash<double, QPixmap> printPixmaps;
    int renderStage = 1;
    bool rotated = false;

    void reset()
    {
        previewPixmaps.clear();
        printPixmaps.clear();
        renderStage = 1;
        rotated = false;
    }
};
