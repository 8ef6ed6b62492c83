#pragma once

#include "DBOpTaggedGroup.h"

// Marks every edit of the items' folders deleted. Folders are matched as the
// file system names them (case-sensitive); subfolders are not touched.
class DBOpDeleteFolders : public DBOpTaggedGroup
{
    Q_OBJECT
public:
    DBOpDeleteFolders(const MediaList& items, QObject* parent = nullptr);

    void start() override;
    MediaList mediaItems() const override { return m_items; }
    QStringList folders() const { return m_folders; }

private:
    QStringList m_folders;
    MediaList m_items;
};
