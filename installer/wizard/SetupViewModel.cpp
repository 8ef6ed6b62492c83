#include "SetupViewModel.h"

#include <QCoreApplication>

namespace SetupViewModel {

QString goForwardText(int step)
{
    return step == 4 ? QCoreApplication::translate("SetupWizard", "Finish")
                     : QCoreApplication::translate("SetupWizard", "Continue");
}

QString goBackwardsText(int step)
{
    return step == 0 ? QCoreApplication::translate("SetupWizard", "Quit")
                     : QCoreApplication::translate("SetupWizard", "Go Back");
}

} // namespace SetupViewModel
