#pragma once

#include "SetupStepPage.h"

class QLabel;

// Step 4: the outcome, each time it is entered; no way back from here.
class RegisterPage : public SetupStepPage
{
    Q_OBJECT

public:
    explicit RegisterPage(SetupWizard* wizard);

    bool enableBackward() const override { return false; }
    void didEnter(int direction) override;

    bool indicatesFailure() const { return failure_; }
    QString text() const;

private:
    QLabel* image_;
    QLabel* text_;
    bool failure_ = false;
};
