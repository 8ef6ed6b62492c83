#include "RenderManager.h"

#include "BFImageBuffer.h"
#include "MediaItem.h"
#include "NativeSettings.h"
#include "RequestServer.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QMetaType>
#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace {
const char kSettingsGroup[] = "Debug";
const char kEnabledKey[] = "enabled";

// The media cache answers an empty result when a render failed: nothing, a
// null value, or a null image pointer.
bool isEmptyResult(const QVariant& result)
{
    if (!result.isValid() || result.isNull())
        return true;
    static const int imagePointerType = QMetaType::type("BFImageBufferPtr");
    if (imagePointerType != QMetaType::UnknownType && result.userType() == imagePointerType)
        return !*static_cast<const std::shared_ptr<BFImageBuffer>*>(result.constData());
    return false;
}

DisplayParams detachedDisplayParams(const DisplayParams& displayParams)
{
    DisplayParams copy(displayParams);
    copy.detach();
    return copy;
}
}  // namespace

RenderManager::RenderManager(QAbstractItemModel* model, RequestServer* mediaCache, QObject* parent)
    : QObject(parent)
    , RequestClient()
    , m_model(model)
    , m_mediaCache(mediaCache)
{
    setObjectName(QStringLiteral("RenderManager"));
    attachServer(m_mediaCache);
    if (m_model)
        connect(m_model, &QAbstractItemModel::dataChanged, this, &RenderManager::onDataChanged);
    loadSettings();
}

RenderManager::~RenderManager()
{
    for (int renderId : m_pendingRenders.keys())
        cancelRender(renderId);
    saveSettings();
}

int RenderManager::requestRender(const ImageMediaItemPtr& item, const MediaCacheRequest& request,
                                 const DisplayParams& displayParams, int renderId)
{
    const int id = submitRender(item, request, displayParams, renderId);
    addPendingRender(id, item, request, displayParams);
    return id;
}

int RenderManager::submitRender(const ImageMediaItemPtr& item, const MediaCacheRequest& request,
                                const DisplayParams& displayParams, int renderId)
{
    int id = renderId;
    if (id == -1)
        id = m_nextRenderId++;

    if (!m_enabled) {
        scheduleFailure(id);
        return id;
    }
    const bool loaded = item && item->isLoaded();
    if (loaded && !m_paused) {
        bool queued = false;
        if (m_mediaCache) {
            // The render works on a copy of its own, so later changes to the
            // pool's item cannot reach the job.
            MediaCacheRequest sent(request);
            queued = m_mediaCache->submitRequest(std::make_shared<ImageMediaItem>(*item),
                                                 detachedDisplayParams(displayParams), sent, this,
                                                 QVariant(id), nullptr);
        }
        if (!queued)
            scheduleFailure(id);
    } else if (!item) {
        // Nothing to render, and no item update will ever send it.
        scheduleFailure(id);
    }
    return id;
}

void RenderManager::addPendingRender(int renderId, const ImageMediaItemPtr& item, const MediaCacheRequest& request,
                                     const DisplayParams& displayParams)
{
    const bool wasEmpty = m_pendingRenders.isEmpty();
    PendingRender record;
    record.item = item;
    record.request = request;
    record.displayParams = detachedDisplayParams(displayParams);
    record.heldByPause = m_paused;
    record.waitingForItem = item && !item->isLoaded();
    m_pendingRenders.insert(renderId, record);
    if (wasEmpty && m_enabled)
        emit busyChanged(true);
}

void RenderManager::removePendingRender(int renderId)
{
    m_pendingRenders.remove(renderId);
    if (m_pendingRenders.isEmpty() && m_enabled)
        emit busyChanged(false);
}

void RenderManager::scheduleFailure(int renderId)
{
    QPointer<RenderManager> self(this);
    QTimer::singleShot(0, this, [self, renderId]() {
        if (!self || !self->m_pendingRenders.contains(renderId))
            return;
        self->removePendingRender(renderId);
        emit self->renderFailed(renderId);
    });
}

void RenderManager::cancelRender(int renderId)
{
    const auto it = m_pendingRenders.constFind(renderId);
    if (it != m_pendingRenders.constEnd() && it->isSubmitted() && m_mediaCache)
        m_mediaCache->cancelRequest(this, QVariant(renderId));
    if (it == m_pendingRenders.constEnd()) {
        // Unknown ids change nothing; the busy edge is reported again.
        if (m_pendingRenders.isEmpty() && m_enabled)
            emit busyChanged(false);
        return;
    }
    removePendingRender(renderId);
}

DisplayParams RenderManager::displayParams(const ImageMediaItemPtr& item) const
{
    // The media cache asks the window's items model, which holds the display
    // mode and the layer to show of its current item; others get defaults.
    return m_mediaCache ? m_mediaCache->displayParamsFor(item) : DisplayParams();
}

const RenderManager::PendingRender* RenderManager::pendingRender(int renderId) const
{
    const auto it = m_pendingRenders.constFind(renderId);
    return it == m_pendingRenders.constEnd() ? nullptr : &it.value();
}

void RenderManager::requestFinished(const QVariant& result, const QVariant& identifier, const QVariant&)
{
    bool isInt = false;
    const int id = identifier.toInt(&isInt);
    if (!isInt || !m_pendingRenders.contains(id))
        return;
    // Receivers look the render up while the signal runs, so the record goes
    // only afterwards. A failed job is a failure, never a success with
    // nothing in it.
    if (isEmptyResult(result)) {
        removePendingRender(id);
        emit renderFailed(id);
        return;
    }
    emit renderSucceeded(id, result);
    removePendingRender(id);
}

void RenderManager::setEnabled(bool enabled)
{
    if (m_enabled != enabled)
        m_enabled = enabled;
}

void RenderManager::setPaused(bool paused)
{
    m_paused = paused;
    if (paused)
        return;
    QList<int> collected;
    for (auto it = m_pendingRenders.begin(); it != m_pendingRenders.end(); ++it) {
        if (!it->heldByPause)
            continue;
        if (it->waitingForItem)
            it->heldByPause = false;
        else
            collected.append(it.key());
    }
    if (!collected.isEmpty())
        resubmitRenders(collected);
}

void RenderManager::resubmitRenders(const QList<int>& renderIds)
{
    for (int id : renderIds) {
        const auto it = m_pendingRenders.constFind(id);
        if (it == m_pendingRenders.constEnd())
            continue;
        const PendingRender copy = it.value();
        removePendingRender(id);

        // The media cache's own test, so a refusal is known here and now.
        if (!copy.item || !copy.item->isRenderable()) {
            emit renderFailed(id);
            continue;
        }
        submitRender(copy.item, copy.request, copy.displayParams, id);
        addPendingRender(id, copy.item, copy.request, copy.displayParams);
    }
}

void RenderManager::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QVector<int>& roles)
{
    if (!roles.contains(ItemUpdatedRole) || !m_model)
        return;
    QList<int> waiting;
    for (auto it = m_pendingRenders.constBegin(); it != m_pendingRenders.constEnd(); ++it) {
        if (it->waitingForItem)
            waiting.append(it.key());
    }
    if (waiting.isEmpty())
        return;

    const QModelIndex parent = topLeft.parent();
    QList<int> collected;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        const MediaItemPtr item = m_model->data(index, MediaItemRole).value<MediaItemPtr>();
        const ImageMediaItemPtr image = std::dynamic_pointer_cast<ImageMediaItem>(item);
        if (!image || !image->isLoaded() || image->id().isNull())
            continue;
        for (int id : qAsConst(waiting)) {
            auto record = m_pendingRenders.find(id);
            if (record == m_pendingRenders.end() || !record->waitingForItem || !record->item
                || record->item->id() != image->id())
                continue;
            // The caller may have handed over a snapshot of the item, which
            // never loads itself: the render goes on with the model's item.
            record->item = image;
            if (record->heldByPause)
                record->waitingForItem = false;
            else
                collected.append(id);
        }
    }
    if (!collected.isEmpty())
        resubmitRenders(collected);
}

void RenderManager::onItemInvalidated(QUuid itemID)
{
    // Every pending render of the item is asked for again, so none of them
    // delivers a result of the item's old state.
    QList<int> ids;
    for (auto it = m_pendingRenders.constBegin(); it != m_pendingRenders.constEnd(); ++it) {
        if (it->item && it->item->id() == itemID)
            ids.append(it.key());
    }
    for (int id : qAsConst(ids)) {
        const PendingRender* record = pendingRender(id);
        if (!record)
            continue;
        const PendingRender copy = *record;
        cancelRender(id);
        requestRender(copy.item, copy.request, copy.displayParams, id);
    }
}

void RenderManager::loadSettings()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    m_enabled = settings.value(QLatin1String(kEnabledKey), m_enabled).toBool();
    settings.endGroup();
}

void RenderManager::saveSettings() const
{
    NativeSettings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    settings.setValue(QLatin1String(kEnabledKey), m_enabled);
    settings.endGroup();
}
