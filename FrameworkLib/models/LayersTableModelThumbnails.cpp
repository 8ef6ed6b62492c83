// Layer and mask thumbnails of the layers table.
#include "LayersTableModel.h"

#include "ImageMediaItem.h"
#include "LayersRenderer.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {
const char kThumbnailSizeKey[] = "thumbnailSize";
}

// The list is built at the first call, so the labels keep the language installed at that moment.
// Its first entry is also the default of readThumbnailSize(), so reordering the list changes that
// default.
const QList<LayersTableModel::ThumbnailSizeChoice> &LayersTableModel::thumbnailSizes()
{
    static const QList<ThumbnailSizeChoice> choices = {
        {QCoreApplication::translate("QObject", "Small Thumbnails"), QSize(24, 24)},
        {QCoreApplication::translate("QObject", "Medium Thumbnails"), QSize(60, 60)},
        {QCoreApplication::translate("QObject", "Large Thumbnails"), QSize(96, 96)},
    };
    return choices;
}

// The object name is the settings group here and in storeThumbnailSize(), so it has to be set
// before either call and stay the same between runs.
void LayersTableModel::readThumbnailSize()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    const QSize stored
        = settings.value(QLatin1String(kThumbnailSizeKey), thumbnailSizes().first().size).toSize();
    // A stored value that is no size converts to QSize(-1, -1), which is invalid, and the present
    // size stays.
    if (stored.isValid())
        m_thumbnailSize = stored;
}

void LayersTableModel::storeThumbnailSize() const
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QLatin1String(kThumbnailSizeKey), m_thumbnailSize);
}

// Does not save the size; that takes a call of storeThumbnailSize(). The member is set before the
// signal, so receivers already read the new size.
void LayersTableModel::setThumbnailSize(const QSize &size)
{
    if (size == m_thumbnailSize)
        return;
    m_thumbnailSize = size;
    emit thumbnailSizeChanged(size);
    scheduleThumbnails();
}

void LayersTableModel::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    // Renders under way were requested with the old window's pixel ratio and colour profile, so
    // their results are no longer wanted.
    if (!m_pendingRenders.isEmpty())
        cancelThumbnailRenders();
    if (m_window) {
        disconnect(m_window, &QWindow::screenChanged, this, &LayersTableModel::screenChanged);
        m_window = nullptr;
        m_devicePixelRatio = 1.0;
        m_displayProfile.reset();
    }
    m_window = window;
    if (!window)
        return;
    m_devicePixelRatio = window->devicePixelRatio();
    m_displayProfile = ColorManager::displayProfileForView(window->winId());
    connect(window, &QWindow::screenChanged, this, &LayersTableModel::screenChanged);
    if (hasCurrentItem())
        renderThumbnails(true);
}

void LayersTableModel::screenChanged(QScreen *)
{
    if (m_window) {
        m_devicePixelRatio = m_window->devicePixelRatio();
        m_displayProfile = ColorManager::displayProfileForView(m_window->winId());
    }
    scheduleThumbnails();
}

// Requests made during a render are merged: three calls while one is pending set the same flag and
// lead to one further render.
void LayersTableModel::scheduleThumbnails()
{
    if (!hasCurrentItem())
        return;
    if (m_pendingRenders.isEmpty())
        renderThumbnails(true);
    else if (!m_renderer->isPaused())
        m_reRender = true;
}

void LayersTableModel::renderThumbnails(bool allowThumbnailData)
{
    if (!hasCurrentItem() || !m_window)
        return;
    const MediaItemPtr item
        = m_currentItem.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    if (!item || item->isNull() || item->itemType() != MediaItem::ImageItem)
        return;
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (!image || image->fileType() == 1)
        return;
    // The id is recorded after the call returns, so a result has to be delivered later than that,
    // or onLayersRendered() would not know it. A negative id is not waited for.
    const int id = m_renderer->requestLayers(image, m_thumbnailSize, m_displayProfile, allowThumbnailData,
                                      m_devicePixelRatio);
    if (id >= 0)
        m_pendingRenders.insert(id);
}

void LayersTableModel::cancelThumbnailRenders()
{
    for (int id : qAsConst(m_pendingRenders))
        m_renderer->cancelLayers(id);
    m_pendingRenders.clear();
    m_timer->stop();
}

void LayersTableModel::onLayersRendered(int renderId, bool fromThumbnailData,
                                        const QList<QPair<QPixmap, QPixmap>> &thumbnails)
{
    // A cancelled render has no id in the set any more, so its late result is dropped here.
    if (!m_pendingRenders.remove(renderId))
        return;
    // The rows may have changed in number since the request; with 3 rows and 2 results, rows 0 and
    // 1 are updated. A null pixmap keeps the picture a row already has.
    const int count = qMin(m_rows.size(), thumbnails.size());
    for (int i = 0; i < count; ++i) {
        if (!thumbnails.at(i).first.isNull())
            m_rows[i].insert(LayerThumbnailRole, thumbnails.at(i).first);
        if (!thumbnails.at(i).second.isNull())
            m_rows[i].insert(MaskThumbnailRole, thumbnails.at(i).second);
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, 0),
                         {LayerThumbnailRole, MaskThumbnailRole});
    // A noted request goes before the second pass, which would otherwise follow a result made from
    // thumbnail data. Passing false there rules that data out.
    if (m_reRender) {
        m_reRender = false;
        if (!m_timer->isActive())
            m_timer->start();
    } else if (fromThumbnailData) {
        renderThumbnails(false);
    }
}

// The item's id is kept with the rows so that they can be matched to their item later.
void LayersTableModel::stashRows()
{
    m_stashId = itemId(m_currentItem);
    m_stashRows = m_rows;
}
