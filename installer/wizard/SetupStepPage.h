#pragma once

#include <QWizardPage>

class SetupWizard;

// What every page of the wizard offers its state machine: whether its
// buttons are enabled, whether it may be left in a direction (+1 forward,
// -1 back), and what it does when entered and left.
class SetupStepPage : public QWizardPage
{
    Q_OBJECT

public:
    SetupStepPage(SetupWizard* wizard, const QString& heading, const QString& stepName);

    QString stepName() const { return stepName_; }

    virtual bool enableForward() const { return true; }
    virtual bool enableBackward() const { return true; }
    virtual bool canProceed(int direction) { return direction != 0; }
    virtual void didEnter(int direction) { Q_UNUSED(direction); }
    virtual void didProceed(int direction) { Q_UNUSED(direction); }
    // The page's own handling of the back button; true when it took it.
    virtual bool overrideBackButton() { return false; }

    // The state machine asks before leaving; QWizard's own check always agrees.
    bool validatePage() override { return true; }

signals:
    void buttonsChanged();

protected:
    SetupWizard* setup() const { return wizard_; }

private:
    SetupWizard* wizard_;
    QString stepName_;
};
