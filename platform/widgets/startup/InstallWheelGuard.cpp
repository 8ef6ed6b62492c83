// Compiled into every program that links the shared widget rules: the wheel
// guard watches the application from the moment it is made.
#include "WheelGuard.h"

#include <QCoreApplication>

namespace {

void installWheelGuard()
{
    WheelGuard::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWheelGuard)
