#pragma once

class PixelOrganization;

// The gamma of an organisation's colour space: 1.8 for ProPhoto RGB, 1.0 for
// camera-native and linear ProPhoto data, the green tone curve's estimate for
// an embedded profile (2.2 when it has none that can be read), and 2.2 for
// sRGB, Adobe RGB and every colour space the colour manager reads as sRGB.
double estimateGamma(const PixelOrganization& organization);
