/*
 * Smooths one pyramid level: when the noise form needs them, it loads variance tables and a
 * divisor for that level, then binds source and destination and runs the sigma filter.
 */
#include "LaplacianSigmaFilter.h"

#include "ElectronicNoiseModel.h"

bool LaplacianSigmaFilter::filter()
{
    if (!filterSource || !filterDestination)
        return false;
    if (sigmaFilter.noiseModel == 1 || sigmaFilter.noiseModel == 2)
    {
        // The camera noise model of the sigma filter, or one a caller hands over.
        ElectronicNoiseModel* model = noiseModel ? noiseModel : &sigmaFilter.cameraNoiseModel;
        if (!model->hasTables())
            return false;
        // Set before the divisor is read below, because the noise factor depends on the level.
        model->setScaleFactor(currentLevel, scaleFactor);
        for (int c = 0; c < 3; ++c)
            sigmaFilter.varianceTables[c] = model->noiseData[c];
        sigmaFilter.varianceDivisor = model->scaleNoiseFactorSquared;
    }
    return sigmaFilter.setImages(filterSource, filterDestination, IntRect()) && sigmaFilter.filter();
}
