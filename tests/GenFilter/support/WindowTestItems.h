#pragma once

// Helpers of the window tests over folders of real JPEGs: the item a scan
// would make for a JPEG, waiting for a condition, and waiting until no
// thumbnail of the grid still renders (a window closed with renders in
// flight is not safe yet).
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <memory>

inline bool waitForCondition(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(20);
    }
    return true;
}

inline std::shared_ptr<ImageMediaItem> scannedJpegItem(const QString& folder, const QString& name, QSize size)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, size);
    item->setMasterId(item->id());
    MediaFile file(FilePathString(folder + QLatin1Char('/'), name));
    file.setFileType(3);
    item->setMediaFile(file);
    item->setFolder(folder + QLatin1Char('/'));
    item->setFileName(name);
    item->setFilled(true);
    return item;
}

inline bool waitForThumbnailRenders(ThumbnailGroupView* grid, int count)
{
    return waitForCondition([&] {
        for (int position = 0; grid && position < count; ++position)
            if (ThumbnailGraphicsWidget* cell = grid->cellAt(position))
                if (cell->model() && cell->model()->isRenderPending())
                    return false;
        return true;
    });
}
