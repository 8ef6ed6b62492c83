#pragma once

#include "BFImageBuffer.h"

#include <utility>
#include <vector>

// Summaries of the histograms of a statistics record (computeGlobalStatistics).
//
// A p % point is the first bin whose cumulative count, over the total,
// reaches p / 100.

// The key range of the luminance histogram (the fourth of the four 65536-bin
// histograms): the 0.5 %, 99.5 %, 50 %, 30 % and 70 % points as bin / 32768,
// defaults 0, 1, 0.5, 0.3, 0.7; and its lowest and highest non-empty bins on
// the same scale, defaults 0 and 1. total is the record's pixel count.
void luminanceKeyRange(std::vector<int> const& histograms, int total, float keyRange[5], float& lowest,
                       float& highest);

// Seven values for each of the four gradient and noise histograms (1000 bins,
// the count in bin 999), as bin / 10000: the lowest non-empty bin (0 when
// none), the 5, 30, 50, 70 and 95 % points (0 without a count or when not
// reached), the highest non-empty bin (1 when none). result gets 28 entries.
void histogramPercentiles(std::vector<float> const& gradientNoise, std::vector<float>& result);

// Diagnostic reports on standard output.
void printGlobalStatistics(float const matrix[9], float const white[3], float const keyRange[5],
                           std::vector<float> const& percentiles, float highlightsScale, float softClipScale,
                           float temperature, float tint);
void printTriplets(float const* a, float const* b, float const* c, int first, int end);
// The pixels of column 1000 of a 16-bit image within both areas, over 65535.
void printPixelsAtColumn(BFImageBuffer const& areaBuffer, BFImageBuffer const& image);
// Only for planes of at least 1000000 samples.
void printAverageAndDiff(std::vector<float> const& plane, int width, int height, bool before);
void printAverageGradient(std::vector<std::pair<float, float>> const& field, int width, int height);
