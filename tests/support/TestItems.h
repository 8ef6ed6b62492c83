/*
 * Builds image items, and the keyword and collection paths they can carry, from plain strings; the
 * file facts are made up here, not read from a disk.
 */
#pragma once

#include "ImageMediaItem.h"
#include "VirtualPaths.h"

#include <QDateTime>

#include <memory>

// "Animals|Birds" gives two levels, Animals then Birds; empty parts are kept as levels.
inline VirtualPath kw(const char* levels)
{
    return VirtualPath(VirtualPath::KeywordScheme, QString::fromUtf8(levels).split(QLatin1Char('|')));
}

inline VirtualPath coll(const char* levels)
{
    return VirtualPath(VirtualPath::CollectionScheme, QString::fromUtf8(levels).split(QLatin1Char('|')));
}

// A valid image item of a file in a folder, carrying the given paths.
inline std::shared_ptr<ImageMediaItem> makeItem(const QString& folder, const QString& name,
                                                const VirtualPathList& paths = {})
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(600, 400));
    item->setMasterId(item->id());
    MediaFile file(FilePathString(folder, name));
    file.setFileType(1);
    // Fixed and in UTC, so it's the same in every run and time zone.
    file.setLastModified(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    // Random, so two items of the same name still differ in hash.
    file.setHash(QUuid::createUuid());
    file.setFileSize(1000);
    file.setValidity(0);
    item->setMediaFile(file);
    item->setFolder(folder);
    item->setFileName(name);
    item->setVirtualPaths(VirtualPaths(paths));
    return item;
}
