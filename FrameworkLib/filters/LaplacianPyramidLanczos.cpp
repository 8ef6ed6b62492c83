// Lanczos (a = 3) expansion of a coarser level onto the next finer one,
// subtracted from it (a band) or added to it (a rebuilt level).
#include "LaplacianPyramid.h"
#include "PyramidExpansion.h"

bool LaplacianPyramid::interpolate_and_subtract_Lanczos(BFImageBufferPtr coarse, BFImageBufferPtr fine)
{
    return coarse && fine && expandLanczos(*coarse, *fine, Expand::Subtract);
}

bool LaplacianPyramid::interpolate_and_add_Lanczos(BFImageBufferPtr coarse, BFImageBufferPtr fine)
{
    return coarse && fine && expandLanczos(*coarse, *fine, Expand::Add);
}

BFImageBufferPtr LaplacianPyramid::interpolate_Lanczos_ref(BFImageBufferPtr coarse, BFImageBufferPtr& fine)
{
    BFImageBufferPtr result = coarse ? zeroedLevelLike(fine) : nullptr;
    return result && expandLanczos(*coarse, *result, Expand::Add) ? result : nullptr;
}

bool LaplacianPyramid::expandLanczos(BFImageBuffer const& coarse, BFImageBuffer& fine, Expand how)
{
    IntRect const f = fine.area;
    innerArea.Set(f.left + 4, f.top + 4, f.right - 6, f.bottom - 6);
    int const threads = std::max(1, std::min(interpolationThreadLimit, threadsForArea(f, 0, 25000)));
    return PyramidExpansion::expand<6, 2>(coarse, fine, how == Expand::Add, lanczosInterpolator, lanczosMatrix, threads);
}
