/*
 * Runs a bilateral filter as the level hook of a Laplacian pyramid. While the pyramid decomposes,
 * it calls filter() with filterSource and filterDestination set for currentLevel. The noise model
 * is put to that level's scale, its variance tables are handed over when the chosen form needs
 * them, and the bilateral filter then writes the level.
 */
#include "LaplacianBilateralFilter.h"

#include "ElectronicNoiseModel.h"

#include <QDebug>

#include <cstdio>

LaplacianBilateralFilter::LaplacianBilateralFilter()
{
    std::snprintf(algorithmName, sizeof algorithmName, "%s", "Laplacian Pyramid Bilateral");
}

bool LaplacianBilateralFilter::filter()
{
    if (!filterSource || !filterDestination)
        return false;
    bool const varianceModel = bilateralFilter.noiseModel == 1 || bilateralFilter.noiseModel == 2;
    if (varianceModel && (!noiseModel || !noiseModel->hasTables()))
    {
        qWarning() << "Laplacian bilateral filter: the noise-variance form needs a camera noise model with tables";
        return false;
    }
    if (noiseModel)
        noiseModel->setScaleFactor(currentLevel, scaleFactor);
    // This block has to follow setScaleFactor, since scaleNoiseFactorSquared belongs to the scale
    // of the level now being filtered.
    if (varianceModel)
    {
        for (int c = 0; c < 3; ++c)
            bilateralFilter.varianceTables[c] = noiseModel->noiseData[c];
        bilateralFilter.varianceDivisor = noiseModel->scaleNoiseFactorSquared;
    }
    // The levels are float samples scaled to the output's white; a 16-bit
    // input is brought to that scale before it is filtered into level 0.
    BFImageBufferPtr source = filterSource;
    if (source->bytesPerSample != 4 || source->maxValue != filterDestination->maxValue)
    {
        BFImageBuffer const& d = *filterDestination;
        // The converted copy is local, so the pyramid's input samples stay as they were.
        source = std::make_shared<BFImageBuffer>(d.organization, d.area, d.bytesPerSample, false);
        source->maxValue = d.maxValue;
        if (!copy_an_image(filterSource, source))
            return false;
    }
    return bilateralFilter.setImages(source, filterDestination, IntRect()) && bilateralFilter.filter();
}

bool LaplacianBilateralFilter::initialize()
{
    return LaplacianPyramid::initialize();
}
