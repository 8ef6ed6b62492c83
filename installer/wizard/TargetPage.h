#pragma once

#include "SetupStepPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class UnknownHostModel;

// Step 1: where the programs go. The list holds the host editors found,
// each with a tick box, and the custom entry, a plug-in folder of the user's
// own, which the custom screen chooses: going there deselects every host
// found, going back selects them all again. The folder last used is kept as
// "customPath" in the installer's own settings.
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

    // Discovery is done: the list shows what it found.
    void hostsFound();
    void goToCustomScreen();
    void setCustomFolder(const QString& folder);
    QListWidget* hostList() const { return hosts_; }
    // The custom entry while there is one.
    UnknownHostModel* customHost() const { return custom_; }
    QCheckBox* pluginBox() const { return plugin_; }
    QCheckBox* scriptsBox() const { return scripts_; }

private:
    void leaveCustomScreen();
    void fillList();
    void selectAllFound(bool selected);

    QStackedWidget* screens_;
    QListWidget* hosts_;
    QCheckBox* editors_;
    QLineEdit* folder_;
    QCheckBox* plugin_;
    QCheckBox* scripts_;
    QLabel* found_;
    UnknownHostModel* custom_ = nullptr;
    bool filling_ = false;
};
