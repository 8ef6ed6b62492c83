#include "LaplacianSigmaFilter.h"

#include "ElectronicNoiseModel.h"

#include <QDebug>

bool LaplacianSigmaFilter::filter()
{
    if (!filterSource || !filterDestination)
        return false;
    if (sigmaFilter.noiseModel == 1 || sigmaFilter.noiseModel == 2)
    {
        if (!noiseModel || !noiseModel->hasTables())
        {
            qWarning() << "Laplacian sigma filter: the noise-variance form needs a camera noise model with tables";
            return false;
        }
        noiseModel->setScaleFactor(currentLevel, scaleFactor);
        for (int c = 0; c < 3; ++c)
            sigmaFilter.varianceTables[c] = noiseModel->noiseData[c];
        sigmaFilter.varianceDivisor = noiseModel->scaleNoiseFactorSquared;
    }
    return sigmaFilter.setImages(filterSource, filterDestination, IntRect()) && sigmaFilter.filter();
}
