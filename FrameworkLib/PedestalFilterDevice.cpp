/*
 * Answers false to both device requests; a run also logs a warning.
 */
#include "PedestalFilter.h"

#include <QDebug>

bool PedestalFilter::runOnDevice()
{
    qWarning() << "Pedestal filter: no compute-device form yet; run it on the processor";
    return false;
}

bool PedestalFilter::precompileKernels()
{
    return false;
}
