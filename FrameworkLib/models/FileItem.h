#pragma once

#include "MediaItem.h"

#include <QFileInfo>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVector>

// One row of the card source file model: a folder or one of its files. The
// model creates and deletes every node; a node owns its children.
struct FileItem
{
    FileItem() = default;
    explicit FileItem(const QFileInfo& info, bool copiedBefore = false, FileItem* owner = nullptr)
        : fileInfo(info)
        , path(info.canonicalFilePath())
        , alreadyCopied(copiedBefore)
        , mediaItem(std::make_shared<MediaItem>(QUuid(), 0xFFFF))
        , parent(owner)
    {
    }
    ~FileItem() { qDeleteAll(children); }
    FileItem(const FileItem&) = delete;
    FileItem& operator=(const FileItem&) = delete;

    QFileInfo fileInfo;
    // Canonical path; empty when the entry did not exist.
    QString path;
    bool alreadyCopied = false;
    bool checked = true;
    bool expanded = true;
    // Kept for the view, which renders the file and reads its metadata.
    QPixmap thumbnail;
    QSize imageSize{-1, -1};
    // 0 not read, 1 being read, 2 read.
    int loadState = 0;
    MediaItemPtr mediaItem;
    FileItem* parent = nullptr;
    QVector<FileItem*> children;
};
