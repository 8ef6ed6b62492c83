/*
 * Runs one job at a time on a worker thread and posts its completion back to the event loop of
 * this object's thread.
 */
#include "CatalogOpenThread.h"

#include <QMetaObject>

CatalogOpenThread::CatalogOpenThread(QObject* parent)
    : QObject(parent)
{
}

CatalogOpenThread::~CatalogOpenThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool CatalogOpenThread::start(std::function<void()> open, std::function<void()> opened)
{
    if (m_running)
        return false;
    // The thread before has posted its end: it has nothing left to run.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this, open = std::move(open), opened = std::move(opened)] {
        open();
        QMetaObject::invokeMethod(
            this,
            [this, opened] {
                // Being queued, this runs on the object's own thread, so the worker itself never
                // writes m_running.
                m_running = false;
                opened();
            },
            Qt::QueuedConnection);
    });
    return true;
}
