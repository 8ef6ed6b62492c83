#pragma once

#include "LaplacianPyramid.h"
#include "SigmaFilter2D.h"

class ElectronicNoiseModel;

// A Laplacian pyramid that smooths every level with a sigma filter while it
// decomposes. In the noise-variance forms each level takes the camera noise
// model's variance tables with that level's noise factor (the model's
// setScaleFactor at the level and the pyramid's scale factor); those forms
// need a model with tables. The pyramid works on host images only.
class LaplacianSigmaFilter : public LaplacianPyramid
{
public:
    // The level filter: sigmaFilter from the level's source into its destination.
    bool filter() override;

    SigmaFilter2D sigmaFilter;
    // Not owned; the caller keeps it alive while the pyramid decomposes.
    ElectronicNoiseModel* noiseModel = nullptr;
};
