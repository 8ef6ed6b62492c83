#pragma once

#include <vector>

class BFImageBuffer;

// 3 x 3 colour matrices of the temperature, tint and vibrance sliders, as
// float vectors of nine values row after row. A reader does nothing with a
// vector of fewer than nine values; a writer grows its vector to nine.

void copyMatrix3x3(std::vector<float> const& source, std::vector<float>& destination);
// result = a * d + b * (1 - d), d = (hi - c) / (hi - lo), c = value held to [lo, hi].
void interpolateMatrix3x3(std::vector<float> const& a, std::vector<float> const& b, std::vector<float>& result,
                          float lo, float hi, float value);
// The correction of the Temperature and Tint sliders (-100..100 each),
// interpolated bilinearly over stored matrices on a 3 x 3 grid.
void temperatureTintMatrix(std::vector<float>& result, float temperature, float tint);
// result = temperatureTintMatrix(temperature, tint) x matrix.
void applyTemperatureTint(std::vector<float> const& matrix, std::vector<float>& result, float temperature,
                          float tint);
// The Vibrance slider's matrix (strength = slider / 100, held to [-1, 1]).
void vibranceMatrix(std::vector<float>& result, float strength);

// In place over the first three channels of a float image's area: each
// channel through the 65536-entry tone table (entry t stands for t / 65535,
// read with linear interpolation, inputs held to [0, 1]); unless tableOnly,
// then clipped at the clip levels, multiplied by the matrix (negative results
// 0) and, where a channel was clipped, scaled to the 0.3 / 0.6 / 0.1
// luminance the unclipped values would give. Nothing for a matrix of fewer
// than nine values, fewer than three clip levels, a table of fewer than 65536
// entries, a non-float image or an empty area.
void applyToneTableAndMatrix(BFImageBuffer& image, std::vector<float> const& matrix,
                             std::vector<float> const& clipLevels, std::vector<int> const& toneTable, bool tableOnly);
// The same without the tone table.
void applyMatrixWithHighlightRestore(BFImageBuffer& image, std::vector<float> const& matrix,
                                     std::vector<float> const& clipLevels);
