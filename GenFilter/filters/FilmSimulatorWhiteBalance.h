#pragma once

#include <vector>

// White balance of rendered (non-raw) images in their working space.
namespace FilmSimulatorUtils
{

// The 3 x 3 matrix (row-major, into matrix[0..8]) that takes working-space
// RGB seen under the white of (temperature K, tint) to working-space RGB
// under D50, treating the space as a camera whose colour matrix is its
// XYZ-to-RGB matrix. cameraWhite[0..2] receives that white in the working
// space (largest entry 1, entries in [0.001, 1]). Colour-space ids: 1002
// Adobe RGB, 1003 and 1103 ProPhoto, 1005 Wide Gamut, anything else sRGB.
// Shorter vectors are grown with zeros; longer ones keep their tails.
void whiteBalanceMatrix(int colorSpace,
                        std::vector<float>& matrix,
                        std::vector<float>& cameraWhite,
                        float temperature,
                        float tint);

}  // namespace FilmSimulatorUtils
