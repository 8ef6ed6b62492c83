#pragma once

// Conversions of single colours between colour models, and a few helpers on
// pixel values.
//
// Triple forms take the three input components as an array and write the three
// results into another array; the output array may be the input array.
// Pointer forms take each component through its own address; outputs may alias
// inputs (every input is read before anything is written).
//
// RGB, HSV, HSL and XYZ components are nominally 0 .. 1 (hue as a fraction of
// the full turn), L runs 0 .. 100, the LCh hue angle is in radians.
// "Clamped" below means limited to 0 .. 1.

#include "Pixel.h"

// ---- Constants

constexpr double kLabEpsilon = 0.008856;
constexpr double kLabKappa = 903.3;
// Chromaticity of the equal-energy white X = Y = Z = 1, the Luv reference.
constexpr double kLuvWhiteU = 0.21052631578947367;
constexpr double kLuvWhiteV = 0.47368421052631576;

// sRGB (D65 primaries) to XYZ adapted to D50 by Bradford, and its inverse;
// nine components row by row, for the matrix-driven sRGB conversions.
extern const float kSRGBToXYZD50MatrixF[9];
extern const float kXYZD50ToSRGBMatrixF[9];
extern const double kSRGBToXYZD50Matrix[9];
extern const double kXYZD50ToSRGBMatrix[9];

// ---- HSV

// Clamps R, G, B first.
void RGBToHSV(float const rgb[3], float hsv[3]);
void RGBToHSV(double const rgb[3], double hsv[3]);
// Takes R, G, B as they are (no clamp).
void RGBToHSV(float const* r, float const* g, float const* b, float* h, float* s, float* v);
void RGBToHSV(double const* r, double const* g, double const* b, double* h, double* s, double* v);

// The hue wraps into [0, 1); a non-finite hue leaves the output untouched.
// RGB is not clamped.
void HSVToRGB(float const hsv[3], float rgb[3]);
void HSVToRGB(double const hsv[3], double rgb[3]);
void HSVToRGB(float const* h, float const* s, float const* v, float* r, float* g, float* b);
void HSVToRGB(double const* h, double const* s, double const* v, double* r, double* g, double* b);

// ---- HSL (each output clamped)

void RGBToHSL(float const rgb[3], float hsl[3]);
void RGBToHSL(double const rgb[3], double hsl[3]);
void HSLToRGB(float const hsl[3], float rgb[3]);
void HSLToRGB(double const hsl[3], double rgb[3]);
// One RGB component of the HSL conversion.
float HueToRGB(float p, float q, float t);
double HueToRGB(double p, double q, double t);

// ---- XYZ (D65 primaries, linear RGB; each output clamped)

void RGBToXYZ(float const rgb[3], float xyz[3]);
void RGBToXYZ(double const rgb[3], double xyz[3]);
void RGBToXYZ(float const* r, float const* g, float const* b, float* x, float* y, float* z);
void RGBToXYZ(double const* r, double const* g, double const* b, double* x, double* y, double* z);
void XYZToRGB(float const xyz[3], float rgb[3]);
void XYZToRGB(double const xyz[3], double rgb[3]);
void XYZToRGB(float const* x, float const* y, float const* z, float* r, float* g, float* b);
void XYZToRGB(double const* x, double const* y, double const* z, double* r, double* g, double* b);

// ---- Luv (relative to the equal-energy white)

// Black (X + 15Y + 3Z = 0) gives u = v = 0.
void XYZToLuv(double const xyz[3], double luv[3]);
void RGBToLuv(double const rgb[3], double luv[3]);
// Each output clamped; L = 0 gives black.
void LuvToXYZ(double const luv[3], double xyz[3]);
void LuvToRGB(double const luv[3], double rgb[3]);

// ---- sRGB companding with a conversion matrix (each output clamped)

void SRGBToXYZ(float const rgb[3], float xyz[3], float const matrix[9]);
void SRGBToXYZ(double const rgb[3], double xyz[3], double const matrix[9]);
void XYZToSRGB(float const xyz[3], float rgb[3], float const matrix[9]);
void XYZToSRGB(double const xyz[3], double rgb[3], double const matrix[9]);

// ---- Lab

// sRGB through the D50 matrix to Lab with the white (1, 1, 1): the D50 white
// is deliberately not divided out, so sRGB white has non-zero a and b.
void SRGBToLab(float const rgb[3], float lab[3]);
void SRGBToLab(double const rgb[3], double lab[3]);
void LabToSRGB(float const lab[3], float rgb[3]);
void LabToSRGB(double const lab[3], double rgb[3]);
// Relative to the given white (X, Y, Z); a null white means (1, 1, 1).
void XYZToLab(float const xyz[3], float lab[3], float const white[3]);
void XYZToLab(double const xyz[3], double lab[3], double const white[3]);
// Each output clamped after scaling by the white.
void LabToXYZ(float const lab[3], float xyz[3], float const white[3]);
void LabToXYZ(double const lab[3], double xyz[3], double const white[3]);

// ---- LCh (serves Lab and Luv alike)

// (L, a, b) -> (L, chroma, hue angle in [0, 2 pi)).
void LabToLCh(double const lab[3], double lch[3]);
void LChToLab(double const lch[3], double lab[3]);

// ---- CMYK

// Black gives C = M = Y = 0, K = 1.
void RGBToCMYK(double const rgb[3], double cmyk[4]);
void CMYKToRGB(double const cmyk[4], double rgb[3]);

// ---- Pixel helpers
// The colour components are the first three samples, or the three after the
// alpha sample when alpha comes first. Both pixels need three colour channels;
// alpha is left alone.

// Sets the second pixel's colour to black (0) when the first is light (the
// larger of its first component and the smaller of the other two is above
// 127), otherwise to white (255).
void SetContrastingBlackOrWhite(Pixel<double> const& colour, Pixel<double>& contrast);
// Second pixel's colour = 255 - first pixel's colour, per component.
void InvertPixelColor(Pixel<double> const& colour, Pixel<double>& inverted);
// Alpha = full scale (255, 32768); nothing for a pixel without alpha.
void SetAlphaOpaque(Pixel<unsigned char>& pixel);
void SetAlphaOpaque(Pixel<unsigned short>& pixel);
