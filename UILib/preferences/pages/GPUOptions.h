#pragma once

#include <QDialog>
#include <QList>

class GPUManager;
class LvPushButton;
class QCheckBox;
class QVBoxLayout;

// "GPU Options": a check box per compute device and, under each, one per
// algorithm on it. Nothing reaches the GPU manager until OK; the image RAM
// cache is then emptied when "Clear RAM Cache" is checked. The dialog keeps
// its geometry and that box in the settings group "GPUOptions".
class GPUOptions : public QDialog
{
    Q_OBJECT

public:
    explicit GPUOptions(GPUManager* manager, QWidget* parent = nullptr);
    ~GPUOptions() override;

    QList<QCheckBox*> deviceCheckBoxes() const { return deviceCheckBoxes_; }
    QList<QCheckBox*> algorithmCheckBoxes() const { return algorithmCheckBoxes_; }
    QCheckBox* clearRAMCacheCheckBox() const { return clearRAMCache_; }
    LvPushButton* okButton() const { return okButton_; }
    LvPushButton* cancelButton() const { return cancelButton_; }

public slots:
    void onAccepted();

private:
    GPUManager* manager_;
    QList<QCheckBox*> deviceCheckBoxes_;
    QList<QCheckBox*> algorithmCheckBoxes_;
    QVBoxLayout* settingsLayout_;
    QCheckBox* clearRAMCache_;
    LvPushButton* cancelButton_;
    LvPushButton* okButton_;
};
