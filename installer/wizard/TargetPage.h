#pragma once

#include "SetupStepPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

// Step 1: where the programs go. No host image editor exists here to be
// found, so the list holds only the custom entry, a plug-in folder of the
// user's own, which the custom screen chooses; the folder last used is kept
// as "customPath" in the installer's own settings.
class TargetPage : public SetupStepPage
{
    Q_OBJECT

public:
    explicit TargetPage(SetupWizard* wizard);

    bool enableForward() const override;
    void didEnter(int direction) override;
    void didProceed(int direction) override;
    bool overrideBackButton() override;

    bool onCustomScreen() const;
    bool configureExternalEditors() const;
    // The custom entry's folder while its plug-in tick box is on, else "".
    QString customPath() const;

    void goToCustomScreen();
    void setCustomFolder(const QString& folder);
    QCheckBox* pluginBox() const { return plugin_; }
    QCheckBox* scriptsBox() const { return scripts_; }

private:
    void leaveCustomScreen();

    QStackedWidget* screens_;
    QListWidget* hosts_;
    QCheckBox* editors_;
    QLineEdit* folder_;
    QCheckBox* plugin_;
    QCheckBox* scripts_;
    bool customEntry_ = false;
};
