// Bicubic expansion of a coarser level onto the next finer one, subtracted
// from it (a band) or added to it (a rebuilt level).
#include "LaplacianPyramid.h"
#include "PyramidExpansion.h"

bool LaplacianPyramid::interpolate_and_subtract_bicubic(BFImageBufferPtr coarse, BFImageBufferPtr fine)
{
    return coarse && fine && expandBicubic(*coarse, *fine, Expand::Subtract);
}

bool LaplacianPyramid::interpolate_and_add_bicubic(BFImageBufferPtr coarse, BFImageBufferPtr fine)
{
    return coarse && fine && expandBicubic(*coarse, *fine, Expand::Add);
}

BFImageBufferPtr LaplacianPyramid::interpolate_bicubic_ref(BFImageBufferPtr coarse, BFImageBufferPtr& fine)
{
    BFImageBufferPtr result = coarse ? zeroedLevelLike(fine) : nullptr;
    return result && expandBicubic(*coarse, *result, Expand::Add) ? result : nullptr;
}

bool LaplacianPyramid::expandBicubic(BFImageBuffer const& coarse, BFImageBuffer& fine, Expand how)
{
    IntRect const f = fine.area;
    innerArea.Set(f.left + 2, f.top + 2, f.right - 4, f.bottom - 4);
    int const threads = std::max(1, threadsForArea(f, 0, 25000));
    return PyramidExpansion::expand<4, 1>(coarse, fine, how == Expand::Add, bicubicInterpolator, bicubicMatrix, threads);
}
