#pragma once

#include <QDialog>

class DestinationPresetManager;
class DestinationWidget;
class FileNamingPresetManager;
class FileNamingWidget;
class QLabel;
class QPushButton;
struct FileBatch;

// Renames many files at once: the user edits the naming template and the
// destination of a prepared rename batch, sees an example name for its
// first file, and goes on with "Rename" only when both are usable. The
// dialog renames nothing itself; its caller does, with the edited batch.
class BulkRename : public QDialog
{
    Q_OBJECT

public:
    BulkRename(FileBatch* batch, FileNamingPresetManager* namingPresets, DestinationPresetManager* destinationPresets,
               QWidget* parent = nullptr);
    ~BulkRename() override;

private slots:
    void onRenameClicked();

private:
    FileBatch* batch_;
    FileNamingPresetManager* namingPresets_;
    DestinationPresetManager* destinationPresets_;
    FileNamingWidget* fileNamingWidget_;
    DestinationWidget* destinationWidget_;
    QLabel* countLabel_;
    QPushButton* cancelButton_;
    QPushButton* renameButton_;
};
