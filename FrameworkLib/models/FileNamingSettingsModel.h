/*
 * Declares the list model that stands between a naming template and the views that show it. The
 * template and the selection model are plain pointers that the model does not delete, while the
 * example item is held by shared ownership. The slots come in before and after pairs that must be
 * called in that order, with onRowChanged standing alone.
 */
#pragma once

#include <QAbstractListModel>
#include <QPersistentModelIndex>

#include <memory>

class FileNamingSettings;
class ImageMediaItem;
class QItemSelectionModel;

// The components of one naming template as a one-column list, reordered by
// dragging rows inside the list. Rows are read from the template on demand;
// its row signals become the model's notifications.
class FileNamingSettingsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit FileNamingSettingsModel(QObject* parent = nullptr);
    ~FileNamingSettingsModel() override;

    // Null detaches the current template and empties the list.
    void setFileNamingSettings(FileNamingSettings* settings);
    FileNamingSettings* fileNamingSettings() const { return settings_; }
    // Optional: without a selection model a move still works, but the moved row is not selected
    // afterwards.
    void setSelectionModel(QItemSelectionModel* selection) { selection_ = selection; }
    QItemSelectionModel* selectionModel() const { return selection_; }
    void setExampleMediaItem(const ImageMediaItem& item);
    const ImageMediaItem& exampleMediaItem() const { return *example_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    void onAboutToBeReset();
    void onReset();
    void onRowAboutToBeInserted(int i);
    void onRowInserted(int i);
    void onRowChanged(int i);
    void onRowAboutToBeRemoved(int i);
    void onRowRemoved(int i);

private:
    FileNamingSettings* settings_ = nullptr;
    QItemSelectionModel* selection_ = nullptr;
    // Set to the first inserted row by a drop and cleared by the next removeRows; invalid at other
    // times.
    QPersistentModelIndex dropped_;
    // The constructor fills it, so data can use it without a null check.
    std::shared_ptr<ImageMediaItem> example_;
};
