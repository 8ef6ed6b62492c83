#pragma once

#include <cstdint>
#include <vector>

#include "BlacksAndWhitesPoints.h"
#include "ExposureCurveCoefficients.h"

class BFImageBuffer;

// The basic panel's tone curves on the CPU: builders that multiply (or, for
// blacks and whites, compose) their curves into the gain tables of a
// ToneLutPair, and row and image operations that push pixels through such
// tables while keeping each pixel's hue.
//
// The class has no state; every member is static and reads and writes only
// what it is given, so calls may run concurrently on different data. Tables
// shorter than the entry count they are used with are refused with
// std::invalid_argument.
class BasicRenderDNG
{
public:
    // ---- Applying tone tables

    // The basic panel's per-row tone step. Non-finite inputs count as 0, inputs
    // are limited to [0, 2], mapped through the gain pair (lowHalf for [0, 1],
    // highHalf for (1, 2]), the hue is kept and values above 1 are pulled
    // towards the pixel's luminance; outputs lie in [0, 1]. The output rows may
    // be the input rows.
    static void ApplyToneLutPair(float const* inRed,
                                 float const* inGreen,
                                 float const* inBlue,
                                 float* outRed,
                                 float* outGreen,
                                 float* outBlue,
                                 uint32_t count,
                                 std::vector<float> const& lowHalf,
                                 std::vector<float> const& highHalf,
                                 int n);

    // In place through a 16-bit tone curve (output levels 0..65535, always
    // divided by 65535). Inputs are limited to [0, 1]; NaN counts as 0.
    static void ApplyToneCurve16(float* red, float* green, float* blue, uint32_t count, std::vector<int> const& curve, int n);

    // Every pixel of the image's area through a table of output values, in
    // place. The image must hold 32-bit float samples with at least three
    // channels (std::invalid_argument otherwise).
    static void ApplyToneCurveToImage(BFImageBuffer& image, std::vector<float> const& curve, int n);
    // As above with a table of gains; values above 1 are pulled towards the
    // pixel's luminance. Table positions are limited to the table.
    static void ApplyToneGainToImage(BFImageBuffer& image, std::vector<float> const& gains, int n);

    // Carries a gain pair through the base tone curve and an integer output
    // table (n entries, values 0..n-1): the low curve becomes
    // x -> output(B(x) gain(B(x))), and the high curve is shifted to meet it at
    // 1. Both halves stay unchanged when the work memory cannot be had.
    static void RebaseToneLutPair(std::vector<float>& lowHalf,
                                  std::vector<float>& highHalf,
                                  uint32_t n,
                                  std::vector<int> const& outputTable);

    // ---- Exposure

    // Multiply the exposure curve for ev stops into the pair: rendered images
    // (EXP) and raw images (Raw). c and d scale the amplitude of the negative
    // curve. Negative ev records the curve's coefficients; the rendered
    // builder's positive branch records posA and posB. ev must be finite.
    static void ExposureDNGEXPLUT(std::vector<float>& lowHalf,
                                  std::vector<float>& highHalf,
                                  int n,
                                  ExposureCurveCoefficients& record,
                                  float ev,
                                  float c,
                                  float d);
    static void ExposureDNGRawLUT(std::vector<float>& lowHalf,
                                  std::vector<float>& highHalf,
                                  int n,
                                  ExposureCurveCoefficients& record,
                                  float ev,
                                  float c,
                                  float d);
    // Overwrites the pair with a roll-off curve: for a > 0 the identity up to
    // a, a line up to (0.6, 0.6/b), then x/b; for a <= 0 a soft shoulder that
    // reaches 0.955 at 2.
    static void FillRolloffLutPair(std::vector<float>& lowHalf, std::vector<float>& highHalf, uint32_t n, float a, float b);
    // Lifts the dark end of a curve of output values towards 0.18 unless it is
    // already high enough; the result goes into both tables.
    static void LiftToneLutToe(std::vector<float>& curve, std::vector<float>& copy, uint32_t n);

    // ---- Contrast, blacks and whites

    // Multiplies the contrast curve for amount (-100..100) around the crossing
    // point (0 < crossing < 1, std::invalid_argument otherwise) into the pair.
    static void ContrastDNGLUT(std::vector<float>& lowHalf, std::vector<float>& highHalf, uint32_t n, float amount, float crossing);
    // Composes the blacks-and-whites curve after the pair's current curve and
    // records its points. referenceBlack is the stage's first reference level,
    // measured the green output of its second one through the curve so far.
    static void BlacksAndWhitesDNGLUT(std::vector<float>& lowHalf,
                                      std::vector<float>& highHalf,
                                      uint32_t n,
                                      BlacksAndWhitesPoints& record,
                                      float whites,
                                      float blacks,
                                      float referenceBlack,
                                      float measured);

    // ---- Highlights and shadows

    static void HighlightsDNGLUT(std::vector<float>& lowHalf,
                                 std::vector<float>& highHalf,
                                 uint32_t n,
                                 float amount,
                                 float b,
                                 float c,
                                 float d);
    // Changes lowHalf only.
    static void ShadowsDNGLUT(std::vector<float>& lowHalf,
                              std::vector<float>& highHalf,
                              uint32_t n,
                              float amount,
                              float c,
                              float d,
                              float e);
    static void HighlightsDNGLUTAlt(std::vector<float>& lowHalf,
                                    std::vector<float>& highHalf,
                                    uint32_t n,
                                    float amount,
                                    float b,
                                    float c,
                                    float d);
    // Changes lowHalf only.
    static void ShadowsDNGLUTAlt(std::vector<float>& lowHalf,
                                 std::vector<float>& highHalf,
                                 uint32_t n,
                                 float amount,
                                 float b,
                                 float c,
                                 float d);

    // ---- Vibrance

    // Vibrance (amount -1..1) on rows of linear ProPhoto RGB, in place, in CIE
    // LCh (D50); cubeRootTable holds 65536 entries, entry i the cube root of
    // i/65535; matrix is the 3x3 output matrix (row-major). Grey pixels and
    // pixels with a non-finite channel are left as they are.
    static void ApplyVibrance(float* red,
                              float* green,
                              float* blue,
                              uint32_t count,
                              std::vector<float> const& cubeRootTable,
                              float amount,
                              float const matrix[9]);
    // Lightness, chroma and hue (radians) of linear ProPhoto RGB; returns h.
    // cubeRootTable holds n >= 1 entries.
    static float RgbToLch(float& L, float& ch, float& h, float const* cubeRootTable, int n, float r, float g, float b);

    // ---- Encoded-space curve tables

    // P(x) = encode(A(x)) and Q(x) = B(decode(x)) over n points of [0, 1] for
    // the working space (1000 sRGB, 1003 gamma 1.8, anything else gamma 2.2);
    // curvePair holds the two 1025-point curves A and B (std::invalid_argument
    // when shorter than 2050). P and Q grow to n entries when shorter.
    static void BuildEncodedCurveLuts(int colorSpaceCode,
                                      std::vector<float>& P,
                                      std::vector<float>& Q,
                                      uint32_t n,
                                      std::vector<float> const& curvePair);
    // Integer encoding and decoding tables (entry i = floor(f(i/(n-1)) (n-1)))
    // of gamma 1.8 or 2.2 with a cubic toe of slope 32 at black. E and D grow to
    // n entries when shorter.
    static void BuildGamma18Tables(std::vector<int>& E, std::vector<int>& D, uint32_t n);
    static void BuildGamma22Tables(std::vector<int>& E, std::vector<int>& D, uint32_t n);
    // Solves the 4x4 system (row-major) by Cramer's rule in double precision.
    // Returns false, with a zero solution, when the system is singular relative
    // to the scale of its rows and columns.
    static bool SolveCubicToe(float const matrix[16], float const rhs[4], float solution[4]);

    // ---- Colour matrix with highlight shoulder

    // Converts camera rows with a 3x3 matrix, each input limited to its clip
    // level; pixels with a clipped channel are rescaled to the luminance of the
    // unlimited values. Values between knee and limit follow the cubic, values
    // at or above the limit become 1; outputs lie in [0, 1].
    static void ApplyMatrixWithShoulder(float const* inRed,
                                        float const* inGreen,
                                        float const* inBlue,
                                        float* outRed,
                                        float* outGreen,
                                        float* outBlue,
                                        float knee,
                                        float limit,
                                        uint32_t count,
                                        float const clipLevels[3],
                                        float const matrix[9],
                                        float const cubic[4]);
};
