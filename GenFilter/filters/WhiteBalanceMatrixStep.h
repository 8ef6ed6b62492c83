#pragma once

#include <vector>

class BFImageBuffer;

// The white-balance matrix step of rendered images, in place over the float
// RGB image's area: each channel goes through the 16-bit tone table
// (65536 entries 0..65535, read with linear interpolation, result / 65535),
// then the clipped colour matrix of the pixel rows (clip levels, 3 x 3
// matrix row-major, negative results 0, clipped highlights keep the
// brightness of the unclipped values). Nothing when the matrix has fewer
// than 9 entries, the clip levels fewer than 3, the table fewer than 65536,
// the image no three float colour samples or an empty area.
void applyWhiteBalanceMatrixInPlace(BFImageBuffer& image, std::vector<float> const& matrix,
                                    std::vector<float> const& clipLevels, std::vector<int> const& toneTable);
