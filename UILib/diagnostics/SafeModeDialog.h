#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class GPUManager;
class QCheckBox;
class QLabel;
class QListWidget;
class QToolButton;
class QVBoxLayout;
class VolumeManager;

// Says why the program runs in safe mode and undoes its two measures one by
// one: GPU use, as a whole and per device, and the quarantined bookmarks,
// each restored or removed. It stays open, without a close button, until
// the main window goes.
class SafeModeDialog : public QDialog
{
    Q_OBJECT

public:
    SafeModeDialog(GPUManager* gpuManager, VolumeManager* volumes, QWidget* parent);
    ~SafeModeDialog() override;

public slots:
    // Escape and the window manager's close leave it open.
    void reject() override;
    void onDeviceClicked(bool checked);
    void updateControls();

private:
    void buildForm();
    void takeSelectedFolder(bool restore);

    QLabel* crashLabel_ = nullptr;
    QCheckBox* gpuCheckBox_ = nullptr;
    QVBoxLayout* deviceLayout_ = nullptr;
    QListWidget* listWidget_ = nullptr;
    QToolButton* restoreButton_ = nullptr;
    QToolButton* removeButton_ = nullptr;
    QLabel* logPathLabel_ = nullptr;
    QToolButton* showInShellButton_ = nullptr;
    GPUManager* gpuManager_;
    QList<QCheckBox*> deviceBoxes_;
    VolumeManager* volumes_;
    QString logPath_;
};
