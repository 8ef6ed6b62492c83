#pragma once

class BokehKernelSettings;
template <typename T>
class SingleChannelImage;

// Chooses the blur levels of a focus map (0 blurred by the full radius, 1
// sharp) into settings.levels, sorted by focus value: the map is quantised
// into at most 256 bins of multiplier bins per pixel of radius, bins holding
// few pixels are merged into their neighbours, and a sharp level (0, 1) ends
// the list unless the last level is within 0.2 pixel of sharp. Focus values
// outside [0, 1] count as the nearest end, samples that are not a number
// are left out, a negative or non-numeric multiplier or radius counts as 0,
// and an empty map gives no level.
void ComputeBlurLevels(SingleChannelImage<float> const& focusMap, BokehKernelSettings& settings, float radius,
                       float multiplier);
