/*
 * Provides the ProPhoto to XYZ matrix and its inverse, each built on first use and then shared by
 * reference.
 */
#include "DngSpaceProPhoto.h"

const DngMatrix& DngSpaceProPhoto::matrixToPCS()
{
    // The ROMM RGB primaries with the D50 white (0.96422, 1, 0.82521).
    static const DngMatrix toPCS(3, 3,
                                 {0.7976749, 0.1351917, 0.0313534,
                                  0.2880402, 0.7118741, 0.0000857,
                                  0.0,       0.0,       0.8252100});
    return toPCS;
}

const DngMatrix& DngSpaceProPhoto::matrixFromPCS()
{
    // Computed from the forward matrix, so the two stay consistent.
    static const DngMatrix fromPCS = matrixToPCS().inverted();
    return fromPCS;
}
