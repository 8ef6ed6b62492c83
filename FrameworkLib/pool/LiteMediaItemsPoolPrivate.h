#pragma once

#include "AbstractMediaItemsPoolPrivate.h"

#include <QReadWriteLock>

// The pool of a run without a catalog (an external editor's or a plug-in
// server's): the items handed to it, in one list that answers every folder.
// Nothing is loaded or written.
class LiteMediaItemsPoolPrivate : public AbstractMediaItemsPoolPrivate
{
    Q_OBJECT
public:
    LiteMediaItemsPoolPrivate();

    void dumpPool() override {}
    QPair<MediaList, bool> folderMediaItems(const QString& folder, bool recursive, bool urgent,
                                            MediaItemsWatcher* watcher) override;
    bool loadFolder(const QString&, bool, bool, MediaItemsWatcher*) override { return true; }
    void delFolder(const QString&, const QStringList&, bool) override {}
    void moveFolder(const QString&, const QString&) override {}
    void addVirtualCopy(QObject* handler, const MediaItemPtr& copy) override;
    void addVirtualCopies(QObject* handler, const MediaList& copies) override;
    // Takes the items of the copies' ids out of the list; answers those taken.
    MediaList removeVirtualCopies(QObject* handler, const MediaList& copies) override;
    MediaFileList mediaFilesByHash(const QUuid&, bool*) override { return {}; }
    bool containsHash(const QUuid&) override { return false; }
    bool isMediaFileDeleted(const MediaFile&) override { return false; }
    bool isDBThreadRunning() override { return false; }

private:
    MediaList m_items;
    QReadWriteLock m_itemsLock;
};
