/*
 * Polls the free room of a file's disk with a timer and calls the retry when the room has grown or
 * the wait has run out. hold() starts a wait, look() ends it, and stored() sets the wait back to
 * its first length.
 */
#include "CatalogRoomWatch.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>

CatalogRoomWatch::CatalogRoomWatch(std::function<void()> retry, QObject* parent)
    : QObject(parent)
    , m_retry(std::move(retry))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kRoomLookMs);
    connect(m_timer, &QTimer::timeout, this, &CatalogRoomWatch::look);
}

void CatalogRoomWatch::hold(const QString& file)
{
    if (!file.isEmpty())
        m_file = file;
    // A disk that cannot be read counts as 0 bytes, so any room seen later counts as grown.
    m_roomWhenHeld = room();
    m_sinceHeld.start();
    m_timer->start();
}

bool CatalogRoomWatch::isWaiting() const
{
    return m_timer->isActive();
}

bool CatalogRoomWatch::stored()
{
    if (m_waitMs == kRoomWaitFirstMs)
        return false;
    m_waitMs = kRoomWaitFirstMs;
    return true;
}

void CatalogRoomWatch::stop()
{
    m_timer->stop();
}

qint64 CatalogRoomWatch::room() const
{
    if (m_file.isEmpty())
        return 0;
    QStorageInfo disk(QFileInfo(m_file).absolutePath());
    return disk.isValid() ? disk.bytesAvailable() : 0;
}

void CatalogRoomWatch::look()
{
    const bool grown = room() > m_roomWhenHeld;
    if (!grown && m_sinceHeld.elapsed() < m_waitMs)
        return;
    // Stopped before the retry runs, so that a retry calling hold() again leaves the timer
    // running.
    m_timer->stop();
    // A try that finds the disk full again waits longer the next time.
    m_waitMs = std::min(kRoomWaitLastMs, m_waitMs * 2);
    if (m_retry)
        m_retry();
}
