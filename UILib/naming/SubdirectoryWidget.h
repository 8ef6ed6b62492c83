#pragma once

#include <QWidget>

#include <memory>

class DestinationSettings;
class FileNamingSettings;
class ImageMediaItem;
class QToolButton;
class QVBoxLayout;

// The chain of subfolders a destination makes below its folder: one naming
// rule per level, indented by depth, each with a trash button, and "Add
// Subfolder..." below. Every change goes through the destination settings
// and comes back from their signals.
class SubdirectoryWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SubdirectoryWidget(QWidget* parent = nullptr);
    ~SubdirectoryWidget() override;

    void setDestinationSettings(DestinationSettings* settings);
    DestinationSettings* destinationSettings() const { return settings_; }
    void setSampleItem(const ImageMediaItem& item);
    const ImageMediaItem& sampleItem() const { return *sample_; }
    QVBoxLayout* rowsLayout() const { return rows_; }
    QToolButton* addButton() const { return addButton_; }

private slots:
    void onSubdirectoryAppended();
    void onSubdirectoryRemoved(int index);
    void onAboutToBeReset();
    void onReset();
    void onAddSubdirectoryClicked();
    void onTrashClicked();

private:
    void addRow(FileNamingSettings* naming);
    void removeRows();

    DestinationSettings* settings_ = nullptr;
    std::unique_ptr<ImageMediaItem> sample_;
    QVBoxLayout* rows_;
    QToolButton* addButton_;
};
