// What the media cache learns from the browser (the items its idle disk
// caching works through, the current item its read-ahead cache keeps) and
// what it tells the user (a source read out of memory).
#include "LumivaneWindow.h"

#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaItemsModel.h"
#include "PrePostReadCache.h"

#include <QItemSelectionModel>
#include <QPointer>

namespace {

// Every item of the browser; in a grouped model, the members of each group.
QList<std::shared_ptr<ImageMediaItem>> browserItems(const MediaItemsModel& model)
{
    QList<std::shared_ptr<ImageMediaItem>> items;
    const auto add = [&](const QModelIndex& index) {
        if (auto image = std::dynamic_pointer_cast<ImageMediaItem>(model.mediaItem(index)))
            items.append(image);
    };
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex top = model.index(row, 0);
        if (!model.isGrouped()) {
            add(top);
            continue;
        }
        for (int child = 0; child < model.rowCount(top); ++child)
            add(model.index(child, 0, top));
    }
    return items;
}

}  // namespace

void LumivaneWindow::connectMediaCacheToBrowser(MediaItemsModel* model)
{
    MediaCache* cache = MediaCache::instance();
    const QPointer<MediaItemsModel> watched(model);
    cache->setDiskPrecacheSource([watched] {
        return watched ? browserItems(*watched) : QList<std::shared_ptr<ImageMediaItem>>();
    });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, cache, &MediaCache::onModelAboutToReset);
    connect(cache, &MediaCache::sourceReadOutOfMemory, this, &FilterWindow::showOutOfMemoryMessage,
            Qt::QueuedConnection);

    PrePostReadCache& readAhead = PrePostReadCache::instance();
    const QPointer<LumivaneWindow> window(this);
    readAhead.setCurrentItemProvider([window]() -> std::shared_ptr<ImageMediaItem> {
        return window ? std::dynamic_pointer_cast<ImageMediaItem>(window->currentMediaItem()) : nullptr;
    });
    if (QItemSelectionModel* selection = model->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, &readAhead, &PrePostReadCache::onCurrentChanged);
}
