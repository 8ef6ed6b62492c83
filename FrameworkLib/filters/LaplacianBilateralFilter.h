#pragma once

#include "BilateralFilter2D.h"
#include "LaplacianPyramid.h"

class ElectronicNoiseModel;

// A Laplacian pyramid whose levels the bilateral filter smooths: with
// filterOnDecompose on, every Gaussian level is filtered edge-preservingly
// before the next level and its band-pass difference are formed, level 0
// from the pyramid's input. The owner configures bilateralFilter directly.
//
// In the signal-independent form the camera noise model is optional; when
// present it is set to each level's scale. The noise-variance forms take the
// model's variance tables with that level's noise factor and need a model
// with tables. The pyramid works on host images only.
class LaplacianBilateralFilter : public LaplacianPyramid
{
public:
    LaplacianBilateralFilter();

    // The level filter: bilateralFilter from the level's source into its
    // destination (its whole area).
    bool filter() override;
    // The pyramid's initialisation, its result unchanged.
    bool initialize() override;

    BilateralFilter2D bilateralFilter;
    // Not owned; the caller keeps it alive while the pyramid decomposes.
    ElectronicNoiseModel* noiseModel = nullptr;
};
