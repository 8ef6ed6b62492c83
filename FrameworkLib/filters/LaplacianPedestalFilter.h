#pragma once

#include "LaplacianPyramid.h"
#include "PedestalFilter.h"

// The pedestal at every scale: a Laplacian pyramid whose levels the pedestal
// filter replaces while the pyramid is built, level 0 first. With
// cascadeMasks on, each level's cascade mask (its busy regions) is reduced
// by a maximum over a decimationWindow square around every other pixel and
// keeps the next coarser level's masking signal at least as high, so that
// the neighbourhood of an edge found at a fine scale stays unsmoothed at the
// coarser ones; that needs the pedestal filter's produceCascadeMask.
// Reconstruction gives the pedestal image.
//
// Use: set pedestalFilter's parameters and cascadeMasks, setImages,
// setLevelCount, initialize (which sets the pedestal filter up), decompose,
// reconstruct.
class LaplacianPedestalFilter : public LaplacianPyramid
{
public:
    // The pyramid's and the pedestal filter's allowed channel modes.
    void setChannelModesAllowed(bool everyToSame, bool oneToOne, bool threeToOne, bool oneToThree) override;
    bool initialize() override;
    // The level hook: the pedestal of the level, and its cascade mask decimated.
    bool filter() override;

    bool decimateMask(BFImageBufferPtr const& cascade);
    // The device mask of level L halved into that of level L + 1 by the
    // maximum over decimationWindow.
    bool decimateMaskOnDevice(int level);
    bool allocate_decimated_mask();
    // decimatedMask(x, y) = max(0, the largest first-channel sample of the
    // cascade mask over the window around (left + 2x, top + 2y)), mirrored
    // at the mask's edges.
    bool decimateMask_maximum_nxn(BFImageBufferPtr const& cascade);
    // The same centres; the largest of the means along the row, the column
    // and the two diagonals of decimationWindow samples, floored at 0.
    bool decimateMask_linear_3x1(BFImageBufferPtr const& cascade);

    bool cascadeMasks = false;
    BFImageBufferPtr decimatedMask;
    int decimationWindow = 3;
    PedestalFilter pedestalFilter;

private:
    bool bindLevel();
    // The thread limit of the current level's passes: one thread for each
    // share of the level's pixels, within the pyramid's own limit. Coarse
    // levels are too small to pay for many thread starts; no result depends
    // on it.
    int threadsForLevel() const;
    // reduce(cx, cy, at) for every output pixel, at reading the mask; reach:
    // how far from the centre reduce reads.
    template <typename Reduce>
    bool decimateWith(BFImageBufferPtr const& cascade, int reach, Reduce const& reduce);
};
