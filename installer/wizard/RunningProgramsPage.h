#pragma once

#include "SetupStepPage.h"

#include <QStringList>
#include <QTimer>

class QLabel;

// Step 2: the chosen hosts and the programs this install replaces must not
// run. Passed by itself when none runs; otherwise it names the first and
// waits, checking once a second, until they have quit.
class RunningProgramsPage : public SetupStepPage
{
    Q_OBJECT

public:
    explicit RunningProgramsPage(SetupWizard* wizard);

    bool enableForward() const override { return running_.isEmpty(); }
    bool canProceed(int direction) override { return direction < 0 || running_.isEmpty(); }
    void didEnter(int direction) override;
    void didProceed(int direction) override;

    QString text() const;

private:
    void check();

    QLabel* text_;
    QTimer poll_;
    QStringList running_;
    bool waited_ = false;
};
