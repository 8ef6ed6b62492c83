// The sidecars of items whose files are about to change are written first.
// The model announces the change on whatever thread makes it; the wait for
// the writer is bounded, so a thread the writer itself needs cannot hold
// both up for ever. The model's file commands go to the file manager.
#include "FilterWindow.h"

#include "FileManager.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "SidecarUpdater.h"
#include "SidecarWriter.h"

#include <QSemaphore>
#include <QThread>

bool FilterWindow::flushSidecarsAndWait(const MediaList& items, int boundMs)
{
    SidecarUpdater* updater = m_sidecarUpdater.get();
    if (!updater || !updater->isRunning() || items.isEmpty())
        return true;
    SidecarWriter* writer = updater->writer();
    if (QThread::currentThread() == writer->thread()) {
        updater->flushMediaItemsAndWait(items);
        return true;
    }
    // The writer runs its queue in order: once the note after the flush has
    // run, the flush has.
    auto written = std::make_shared<QSemaphore>();
    updater->flushMediaItems(items);
    QMetaObject::invokeMethod(writer, [written] { written->release(); }, Qt::QueuedConnection);
    if (written->tryAcquire(1, boundMs))
        return true;
    LogToConsole(QStringLiteral("[Warning] - FilterWindow: the sidecars of %1 items were not written within %2 ms; "
                                "their files change without them")
                     .arg(items.size())
                     .arg(boundMs));
    return false;
}

void FilterWindow::connectSidecarFlushes()
{
    if (!m_model || !m_sidecarUpdater)
        return;
    m_modelConnections << connect(
        m_model, &MediaItemsModel::mediaFileAboutToChange, this,
        [this](MediaItemPtr item) { flushSidecarsAndWait({ item }); }, Qt::DirectConnection);
    m_modelConnections << connect(
        m_model, &MediaItemsModel::mediaFilesAboutToChange, this,
        [this](MediaList items) { flushSidecarsAndWait(items); }, Qt::DirectConnection);
    // A reset lets go of every item: what they hold goes to their sidecars
    // first, without waiting.
    m_modelConnections << connect(m_model, &QAbstractItemModel::modelAboutToBeReset, m_sidecarUpdater.get(),
                                  &SidecarUpdater::flush);
}

void FilterWindow::connectFileCommands()
{
    // The grid's Duplicate, Copy/Move to Folder and Delete reach the file
    // operations; only standalone launches may change the user's files.
    if (!m_model || !m_fileManager || !m_standaloneLaunch)
        return;
    m_modelConnections << connect(m_model, &MediaItemsModel::duplicateSingleItem, m_fileManager,
                                  &FileManager::duplicateSingleItem, Qt::UniqueConnection);
    m_modelConnections << connect(m_model, &MediaItemsModel::copyItemsToDir, m_fileManager,
                                  &FileManager::copyItemsToDir, Qt::UniqueConnection);
    m_modelConnections << connect(m_model, &MediaItemsModel::deleteItemFiles, m_fileManager,
                                  &FileManager::deleteItemFiles, Qt::UniqueConnection);
    m_modelConnections << connect(m_model, &MediaItemsModel::duplicateItems, m_fileManager,
                                  &FileManager::duplicateItems, Qt::UniqueConnection);
}
