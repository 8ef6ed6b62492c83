/*
 * Declares a panel that is set up in two steps: construction gives an empty panel, and
 * initialize() fills it and hands its collaborators to the folder view. Until then the accessors
 * return null and the slots have no effect.
 */
#pragma once

#include "ControlPanel.h"

#include <memory>

class CollectionManager;
class CopyPaster;
class DiskArrivalHelper;
class FolderMonitor;
class FolderView;
class KeywordManager;
class MediaItemsModel;
class NotificationManager;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
namespace Brackenfold {
class FileSystemWatcher;
}

#include "FolderView.h"

// The side panel "Folders": a filter field over the folder tree, the button
// that bookmarks a folder, and three notices (initial scan running, metadata
// cache being filled, selected folder unreadable).
class FoldersPanel : public ControlPanel
{
    Q_OBJECT

public:
    explicit FoldersPanel(QWidget* parent = nullptr);

    // FolderView.h has to be included despite the forward declaration above, because the nested
    // Services type is named here and built as a default argument, which needs the complete class.
    void initialize(MediaItemsModel* mediaModel, CollectionManager* collectionManager, KeywordManager* keywordManager,
                    NotificationManager* notificationManager, CopyPaster* copyPaster,
                    DiskArrivalHelper* diskArrivalHelper, FolderMonitor* folderMonitor,
                    std::shared_ptr<Brackenfold::FileSystemWatcher> watcher, QObject* exporter,
                    FolderView::Services services = FolderView::Services());

    FolderView* folderView() const { return folderView_; }
    QLineEdit* filterField() const { return filterField_; }
    QLabel* initialScanNotice() const { return initialScanNotice_; }
    QLabel* metadataCacheNotice() const { return metadataCacheNotice_; }
    QWidget* unreadableNotice() const { return unreadableNotice_; }
    QToolButton* addButton() const { return addButton_; }
    void saveState();

public slots:
    void virginScanChanged(bool virginScan);
    void setInitialOverdrive(bool initialOverdrive);
    void readabilityChanged(bool readability);

private:
    // Plain pointers that own nothing: the widgets are deleted through their Qt parents. Null
    // marks a panel that is not initialized yet, and the slots test for it.
    QLineEdit* filterField_ = nullptr;
    FolderView* folderView_ = nullptr;
    QLabel* initialScanNotice_ = nullptr;
    QLabel* metadataCacheNotice_ = nullptr;
    QWidget* unreadableNotice_ = nullptr;
    QToolButton* addButton_ = nullptr;
};
