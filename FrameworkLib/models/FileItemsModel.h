#pragma once

#include "FileExtensionFilter.h"
#include "FileItem.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>

class QThreadPool;

// "3.50 MB": bytes in the unit 0 KB, 1 MB or 2 GB, two decimals.
QString formatFileSize(qint64 bytes, int unit);

// The photos of the folders ticked in the copy-from-card dialog: one row per
// folder, below it one row per supported file, each with its check mark, and
// the counts of checked files that are new and that were copied before.
// Folders are listed one at a time on a background thread of the model's own;
// rows and counters change on the main thread only.
class FileItemsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Roles {
        FilePathRole = Qt::UserRole + 1,
        LoadStateRole,
        MediaItemRole,
        FileNameRole,
        CheckedRole,
        ExpandedRole,
        ThumbnailRole,
        ImageSizeRole,
        AlreadyCopiedRole,
        ToolTipTextRole,
    };

    explicit FileItemsModel(QObject* parent = nullptr);
    ~FileItemsModel() override;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    bool recursive() const { return m_recursive; }
    void setRecursive(bool recursive);
    int numToCopy() const { return m_numToCopy; }
    int numToRecopy() const { return m_numToRecopy; }

    void addFolder(const QString& path);
    void removeFolder(const QString& path);
    // Removes every ticked folder at or below the path; whether there was any.
    bool removeFolderTree(const QString& path);
    // The checked files, folder by folder in row order.
    void filesToCopy(QStringList& out, bool onlyNew) const;

signals:
    void recursiveChanged(bool recursive);
    void recursiveBusyChanged(bool recursiveBusy);
    void numToCopyChanged(int numToCopy, int numToRecopy);

private:
    struct ListingJob {
        int computeId;
        bool isSourceFolder;
    };

    FileItem* itemForIndex(const QModelIndex& index) const;
    // Where a folder row for the path belongs, and whether one is there.
    int folderPosition(const QString& path, bool& present) const;
    int folderRow(const QString& path) const;
    void addFolderItem(const QString& path, bool isSourceFolder);
    void insertFolderRow(int position, const QString& path);
    void populate(const QString& path, bool isSourceFolder);
    void recurse(const QString& path);
    bool isUnderSourceFolder(const QString& path) const;
    void clearFolderRow(int row);
    void removeFolderRow(int row);
    void pruneBelowSourceFolders();
    void pruneToSourceFolders();
    void countChecked(const FileItem& file, int delta);
    QString toolTipText(const FileItem& item) const;

    QLocale m_locale;
    FileExtensionFilter m_filter;
    bool m_recursive = true;
    QSet<QString> m_sourceFolders;
    FileItem m_root;
    int m_numToCopy = 0;
    int m_numToRecopy = 0;
    QThreadPool* m_pool;
    QHash<QString, ListingJob> m_listingJobs;
    QHash<QString, int> m_subfolderJobs;
};
