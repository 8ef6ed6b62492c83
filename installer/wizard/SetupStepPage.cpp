#include "SetupStepPage.h"

SetupStepPage::SetupStepPage(SetupWizard* wizard, const QString& heading, const QString& stepName)
    : wizard_(wizard), stepName_(stepName)
{
    setTitle(heading);
}
