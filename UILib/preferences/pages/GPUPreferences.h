#pragma once

#include "PreferencesPane.h"

#include <QList>

class GPUManager;
class LvPushButton;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QTextBrowser;
class QVBoxLayout;

// The "GPU" page: a check box per compute device, "Auto Detect" with the
// manager's verdict, and the detection's diagnostics behind "More Detail".
// Every choice goes at once to the GPU manager, which keeps it; the image
// RAM cache is emptied after each, so nothing rendered the old way is shown.
class GPUPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    explicit GPUPreferences(GPUManager* manager, QWidget* parent = nullptr);

    QList<QCheckBox*> deviceCheckBoxes() const { return deviceCheckBoxes_; }
    LvPushButton* autoDetectButton() const { return autoDetectButton_; }
    LvPushButton* moreDetailButton() const { return moreDetailButton_; }
    QLabel* headlineLabel() const { return headlineLabel_; }
    QTextBrowser* textBrowser() const { return textBrowser_; }
    QStackedWidget* stackedWidget() const { return stackedWidget_; }

public slots:
    void onDeviceClicked(bool checked);
    void updateControls();
    void autoDetect();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildDeviceBoxes();
    void removeDeviceBoxes();

    GPUManager* manager_;
    QList<QCheckBox*> deviceCheckBoxes_;
    bool populated_ = false;
    QVBoxLayout* deviceLayout_;
    LvPushButton* autoDetectButton_;
    QLabel* headlineLabel_;
    QStackedWidget* stackedWidget_;
    LvPushButton* moreDetailButton_;
    QTextBrowser* textBrowser_;
};
