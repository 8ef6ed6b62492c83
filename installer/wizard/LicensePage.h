#pragma once

#include "SetupStepPage.h"

// Step 0: the licence; forward asks for agreement until it is given, once per run.
class LicensePage : public SetupStepPage
{
    Q_OBJECT

public:
    explicit LicensePage(SetupWizard* wizard);

    bool canProceed(int direction) override;
    bool agreed() const { return agreed_; }

private:
    bool agreed_ = false;
};
