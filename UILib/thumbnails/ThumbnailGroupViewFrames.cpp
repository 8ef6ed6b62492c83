/*
 * Lends pooled control frames to the thumbnails in view and takes them back when the pool is
 * swapped or destroyed. A frame comes in through reserveFrame, which copies the thumbnail's state
 * into it and connects signals in both directions, and leaves through releaseFrame, which cuts
 * those connections before the pool gets it. Frames sit either in the revealed cells or in
 * m_parkedFrames, so a change of pool has to empty both. When the pool object is destroyed,
 * dropFramesOfGonePool deletes the frames instead of returning them.
 */
#include "ThumbnailGroupView.h"

#include "GraphicsSpacerItem.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailFramePool.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailModel.h"

void ThumbnailGroupView::setFramePool(ThumbnailFramePool* pool, QObject* poolObject)
{
    if (pool == m_framePool)
        return;
    // Left connected, the old pool's destruction would later drop the frames of the new one.
    disconnect(m_framePoolGone);
    // The frames in view and parked go back first; the old pool drops its idle ones.
    for (auto it = m_revealed.begin(); it != m_revealed.end(); ++it)
        releaseFrame(it.key(), it.value()->detach());
    for (auto it = m_parkedFrames.cbegin(); it != m_parkedFrames.cend(); ++it)
        releaseFrame(it.key(), it.value());
    m_parkedFrames.clear();
    if (m_framePool)
        m_framePool->setFrameParent(nullptr);
    m_framePool = pool;
    m_framePoolObject = poolObject;
    if (poolObject)
        m_framePoolGone = connect(poolObject, &QObject::destroyed, this, [this] { dropFramesOfGonePool(); });
    if (m_framePool)
        m_framePool->setFrameParent(m_poolParent);
    for (auto it = m_revealed.begin(); it != m_revealed.end(); ++it)
        it.value()->attach(it.key(), reserveFrame(it.key()));
}

ThumbnailControlFrame* ThumbnailGroupView::reserveFrame(ThumbnailModel* thumbnail)
{
    if (!m_framePool || !thumbnail)
        return nullptr;
    bool wasNew = false;
    ThumbnailControlFrame* frame = m_framePool->reserveControlFrame(thumbnail->persistentIndex(), wasNew);
    if (!frame)
        return nullptr;
    // The signals below report only later changes, so the present state is copied in first; a
    // reused frame could otherwise show that of its former thumbnail.
    frame->setCurrent(thumbnail->isCurrent());
    frame->setSelected(thumbnail->isSelected());
    connect(thumbnail, &ThumbnailModel::currentChanged, frame, &ThumbnailControlFrame::setCurrent);
    connect(thumbnail, &ThumbnailModel::selectedChanged, frame, &ThumbnailControlFrame::setSelected);
    connect(frame, &ThumbnailControlFrame::rotateLeft, this, &ThumbnailGroupView::onRotateLeft, Qt::UniqueConnection);
    connect(frame, &ThumbnailControlFrame::rotateRight, this, &ThumbnailGroupView::onRotateRight, Qt::UniqueConnection);
    connect(frame, &ThumbnailControlFrame::flipHorizontal, this, &ThumbnailGroupView::onFlipHorizontal,
            Qt::UniqueConnection);
    connect(frame, &ThumbnailControlFrame::flipVertical, this, &ThumbnailGroupView::onFlipVertical,
            Qt::UniqueConnection);
    frame->setImageRect(thumbnail->displayPixmap().isNull() ? QRectF(0, 0, 0, 0) : thumbnail->imageRect());
    frame->show();
    return frame;
}

void ThumbnailGroupView::releaseFrame(ThumbnailModel* thumbnail, ThumbnailControlFrame* frame)
{
    if (!frame)
        return;
    // A frame still connected here would go on following this thumbnail after the pool had lent it
    // to another.
    if (thumbnail)
        disconnect(thumbnail, nullptr, frame, nullptr);
    disconnect(frame, nullptr, this, nullptr);
    if (m_framePool)
        m_framePool->releaseControlFrame(frame);
}

void ThumbnailGroupView::dropFramesOfGonePool()
{
    // Nothing may reach the pool now; its frames would call back into it.
    m_framePool = nullptr;
    qDeleteAll(m_parkedFrames);
    m_parkedFrames.clear();
    for (auto it = m_revealed.begin(); it != m_revealed.end(); ++it)
        if (ThumbnailControlFrame* frame = it.value()->detach()) {
            delete frame;
            it.value()->attach(it.key(), nullptr);
        }
    // The list is a copy, so deleting children does not disturb the loop. The cast gives null for
    // other kinds of item, and deleting null does nothing.
    const QList<QGraphicsItem*> idle = m_poolParent->childItems();
    for (QGraphicsItem* item : idle)
        delete dynamic_cast<ThumbnailControlFrame*>(item);
}
