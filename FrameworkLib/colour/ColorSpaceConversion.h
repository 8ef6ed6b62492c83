#pragma once

#include "Computational.h"
#include "MatrixShaperDescription.h"

#include <cstdint>
#include <memory>
#include <vector>

class BFImageBuffer;

// The colour conversion engine: moves pixels and whole buffers between the RGB
// working spaces (sRGB, Adobe RGB (1998), ProPhoto RGB, Wide Gamut RGB), their
// linear forms, CIE XYZ (D50), CIELAB and CIELCh. Every transfer function is a
// 65536-entry table built once; afterwards the object is read-only and any
// number of threads may convert at once.
//
// Buffers are interleaved, colour samples first, alpha (when present) last.
// Image operations take a source and a destination (possibly the same buffer),
// convert the pixels the two areas share, and answer false before writing
// anything when they cannot handle the buffers. Matrices are nine floats row
// by row, applied to column vectors.
//
// Engine units: CIELAB L*/100, a*/100, b*/100; LCh chroma C*/100 and hue in
// radians 0..2π; XYZ relative to Y = 1 with the white (0.966797, 1, 0.82518).
class ColorSpaceConversion : public Computational
{
public:
    static constexpr int kLutSize = 65536;

    // Transfer tables and matrices of one RGB-like space.
    struct GenericSpace
    {
        std::vector<float> to_linear;        // decode: entry i is the linear value of i/(N-1)
        std::vector<int16_t> to_linear_16;   // to_linear × 32767, rounded
        const float* to_XYZ = nullptr;       // linear RGB to XYZ D50
        const float* from_XYZ = nullptr;     // XYZ D50 to linear RGB
        std::vector<float> from_linear;      // encode: entry i is the encoded value of i/(N-1)
        std::vector<int16_t> from_linear_16; // from_linear × 32767, rounded
        std::vector<uint8_t> from_linear_8;  // from_linear × 255, rounded
        float decode_pow_below = 0.0f;       // below it decode with powf(x, gamma)
        float encode_pow_below = 0.0f;       // below it encode with powf(x, 1/gamma)
        double gamma = 1.0;
        // RLSE only: the encoding of linear values from RLSE_linear_white up
        // to RLSE_linear_top, entry i at linear (i / ext_scale + 1) · white.
        std::vector<float> from_linear_ext;
        float ext_scale = 0.0f;
    };

    struct CIELABTables
    {
        float sqrt_range = 16.0f;
        float sqrt_step = 0.0f;
        float atan_range = 1.0f;
        float atan_step = 0.0f;
        float hue_step = 0.0f;
        std::vector<float> lab_inv_X, lab_inv_Y, lab_inv_Z, lab_f;
        std::vector<float> atan_table, sin_table, cos_table;
        std::vector<float> sqrt_table, sqrt_quad, sqrt_lin;
    };

    static ColorSpaceConversion& instance();

    // ---- Tables and lookups
    // The lookup rule of every float table: x ≤ 0 (and NaN) gives T[0], x ≥ 1
    // gives T[N-1], otherwise linear interpolation at x·(N-1).
    static float lookup(const float* table, float x);
    const GenericSpace& spaceFor(int code) const;
    const float* decodeTableFor(int code) const { return spaceFor(code).to_linear.data(); }
    static bool hasSpaceTables(int code);
    static bool isStandardPair(int sourceCode, int destinationCode);
    static float maxValueForSampleSize(int bytesPerSample);
    bool checkRLSEConstants() const;
    // A 16-bit curve of at least three values resampled to N floats (cosine
    // 2, cubic 3, Catmull-Rom 4, otherwise linear); empty for fewer values.
    static std::vector<float> resampleCurve(const uint16_t* values, int count, int kind);
    void setupTables();

    const GenericSpace& sRGBSpace() const { return sRGB_space; }
    const GenericSpace& adobeSpace() const { return Adobe_space; }
    const GenericSpace& wideSpace() const { return Wide_space; }
    const GenericSpace& proPhotoSpace() const { return ProPhoto_space; }
    const GenericSpace& curveSpace() const { return curve_space; }
    // RLSE: to_linear and to_linear_16 are indexed by a code and give linear
    // values over 0..RLSE_linear_white normalised to 0..1; the encoding tables
    // are indexed by that normalised value (or a camera value, which has the
    // same scale) and give codes.
    const GenericSpace& rlseSpace() const { return RLSE_space; }
    const CIELABTables& labTables() const { return lab_tables; }
    const float* whiteXYZ() const { return white_XYZ; }

    // ---- Matrices, clipping, opacity
    bool apply_matrix(const BFImageBuffer& source, BFImageBuffer& destination, const float* matrix,
                      bool copyOpacity);
    bool apply_inverse_matrix(const BFImageBuffer& source, BFImageBuffer& destination,
                              const float* matrix, bool copyOpacity);
    static bool invertMatrix(const float* matrix, float* result);
    static void multiplyMatrices(float* result, const float* a, const float* b);
    // The stored matrix between two codes, or null with the product (or the
    // identity, for pairs without a matrix) written into scratch.
    const float* pairMatrix(int sourceCode, int destinationCode, float* scratch) const;
    // Alpha of the source into the destination over the shared area, rescaled
    // between the two maxima (integers truncated, held to the destination
    // maximum).
    bool copy_opacity(const BFImageBuffer& source, BFImageBuffer& destination);
    void clip_RGB(BFImageBuffer& buffer, float high, float low);
    void clip_RGB_to_range(BFImageBuffer& buffer);
    static void applyMatrixToRun(const float* in, float* out, int count, int inStep, int outStep,
                                 const float* matrix);

    // ---- Conversions through XYZ
    bool generic_space_to_XYZ(const BFImageBuffer& source, BFImageBuffer& destination,
                              const GenericSpace& space, bool copyOpacity);
    bool generic_space_to_XYZ(const BFImageBuffer& source, BFImageBuffer& destination,
                              const float* decodeTable, const float* matrix, bool copyOpacity);
    bool generic_XYZ_to_space(const BFImageBuffer& source, BFImageBuffer& destination,
                              const GenericSpace& space, bool copyOpacity);
    bool generic_XYZ_to_space(const BFImageBuffer& source, BFImageBuffer& destination,
                              const float* encodeTable, const float* matrix, bool copyOpacity);
    bool ProPhoto_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool XYZ_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool sRGB_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool XYZ_to_sRGB(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool Adobe_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool XYZ_to_Adobe(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool Wide_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool XYZ_to_Wide(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool convertInPlace(BFImageBuffer& buffer, int fromCode, int toCode);
    void decodeToXYZRun(const float* in, float* out, int count, int inStep, int outStep,
                        const float* decodeTable, const float* matrix) const;
    void encodeFromXYZRun(const float* in, float* out, int count, int inStep, int outStep,
                          const float* encodeTable, const float* matrix) const;
    void spaceToXYZRun(const float* in, float* out, int count, int inStep, int outStep,
                       const GenericSpace& space) const;
    void XYZToSpaceRun(const float* in, float* out, int count, int inStep, int outStep,
                       const GenericSpace& space) const;

    // ---- Whole-image dispatch
    // Pairs of standard codes go to convertImageSpace, everything else to
    // convertMatrixShaper.
    bool convertImage(const BFImageBuffer& source, BFImageBuffer& destination,
                      const MatrixShaperDescription& description, bool copyOpacity);
    // True when convertImageSpace has a conversion for the pair.
    static bool handlesSpacePair(int sourceCode, int destinationCode);
    bool convertImageSpace(const BFImageBuffer& source, int sourceCode, BFImageBuffer& destination,
                           int destinationCode, bool copyOpacity);
    // The colour samples copied with another sample type (rescaled between
    // the maxima, held to 0 .. destination maximum); alpha untouched.
    bool convertSampleType(const BFImageBuffer& source, BFImageBuffer& destination);
    bool convertStandardSpaces(const BFImageBuffer& source, int sourceCode,
                               BFImageBuffer& destination, int destinationCode, bool copyOpacity);
    bool sRGB_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool Adobe_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool Wide_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool ProPhoto_to_Adobe(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool ProPhoto_to_Wide(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool ProPhoto_to_sRGB(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);

    // ---- Linear ROMM and the raw tone curve
    bool ProPhoto_to_LinearROM(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LinearROM_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool applyInverseToneCurve(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool applyToneCurve(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool ProPhoto_to_ToneDecoded(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool ToneDecoded_to_LinearROM(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool ToneDecoded_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);

    // ---- Matrix-shaper images
    bool convertMatrixShaper(const BFImageBuffer& source, BFImageBuffer& destination,
                             const MatrixShaperDescription& description);
    // Three float input tables, a 3x3 matrix and three float output tables,
    // each table of kLutSize entries over 0..1.
    struct CurvesMatrixCurves
    {
        const float* input[3] = {nullptr, nullptr, nullptr};
        const float* matrix = nullptr;
        const float* output[3] = {nullptr, nullptr, nullptr};
    };
    // Index-table conversion without interpolation: each sample to its
    // nearest lower table index, decoded, mixed, encoded at the nearest lower
    // index; integer destinations get the output tables scaled to their
    // maximum.
    bool convertCurvesMatrixCurves(const BFImageBuffer& source, BFImageBuffer& destination,
                                   const CurvesMatrixCurves& curves, bool copyOpacity);

    // ---- Table and matrix images
    // Decodes through decodeTable, mixes with the matrix and encodes through
    // the destination space, rows in parallel. Integer destinations reach
    // their full scale (any maximum); float destinations get the encoded value
    // times their maximum.
    bool convert_space_image(const BFImageBuffer& source, BFImageBuffer& destination,
                             const float* decodeTable, const float* matrix,
                             const GenericSpace& destinationSpace, bool copyOpacity);
    // convert_space_image on the calling thread that also carries the
    // opacity itself and prints every stage of one pixel (the trace row and
    // column within the area, 0 and 1 unless set) to standard output.
    bool convert_space_image_traced(const BFImageBuffer& source, BFImageBuffer& destination,
                                    const float* decodeTable, const float* matrix,
                                    const GenericSpace& destinationSpace);
    static void setTracePixel(int row, int column);
    // One row of the source's area (areaStart: its first sample) decoded:
    // the first three samples of each pixel to table positions (indices
    // truncated into `indices`), then through the decoding table, with
    // interpolation when asked; with keepOpacity each pixel's alpha over the
    // source's maximum into `opacity`.
    static bool decode_row(const BFImageBuffer& source, const void* areaStart, int row, float* out, int* indices,
                           float* opacity, int count, bool interpolate, bool keepOpacity, const float* decodeTable);
    static bool load_row_float(float* out, const void* areaStart, int row, int count,
                               int64_t rowStride, int64_t pixelStride, int sampleSize);
    static bool store_row_float(void* areaStart, const float* in, int row, int count,
                                int64_t rowStride, int64_t pixelStride, int sampleSize);
    static bool output_interpolates(int destinationSampleSize) { return destinationSampleSize == 4; }
    static bool can_convert_space_image(int sourceSampleSize, int destinationSampleSize,
                                        int sourceChannels, int destinationChannels);
    static bool copies_opacity_inline(const void* sourceStart, bool sourceAlpha,
                                      const void* destinationStart, bool destinationAlpha);
    void convertSpaceRun(const float* in, float* out, int count, int inStep, int outStep,
                         int sourceCode, int destinationCode) const;
    void ProPhotoToSRGBRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void sRGBToProPhotoRun(const float* in, float* out, int count, int inStep, int outStep) const;

    // ---- CIELAB and CIELCh
    bool LAB_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool XYZ_to_LAB(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LAB_to_LCH(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LCH_to_LAB(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LCH_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool XYZ_to_LCH(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool ProPhoto_to_LAB(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LAB_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool ProPhoto_to_LCH(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LCH_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    // The direct forms: cube root and cubes per pixel, unclamped ratios
    // (the LCh pair keeps the square-root and sine/cosine tables).
    bool LAB_to_XYZ_alt(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool XYZ_to_LAB_alt(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LAB_to_LCH_alt(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LCH_to_LAB_alt(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    // The classic 0..100 scale with the white (96.6797, 100, 82.518), divided
    // by 100 at the end. Exactly three colour channels.
    bool LAB_to_XYZ_100(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool XYZ_to_LAB_100(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    // CIELUV as L*/100, u*/100, v*/100.
    bool XYZ_to_LUV(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LUV_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    // The white in the 0..100 scale, divided by `scale` unless it is 1.
    static void white_XYZ_100(float& x, float& y, float& z, float scale);
    static void white_D65_XYZ_100(float& x, float& y, float& z, float scale);
    void LABToXYZRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void XYZToLABRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void LABToLCHRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void LCHToLABRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void linearRGBToLCH(const float* in, float* out, int count, int inStep, int outStep) const;
    void linearRGBToLABRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void LABToLinearRGBRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void LCHToLinearRGBRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void ProPhotoToLABRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void LABToProPhotoRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void sRGBToLABRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void sRGBToLCHRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void LABToSRGBRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void LCHToSRGBRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void AdobeRGBToLABRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void AdobeRGBToLCHRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void LABToAdobeRGBRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void LCHToAdobeRGBRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void ProPhotoToLCHRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void LCHToProPhotoRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void RGBToXYZ(float& x, float& y, float& z, float r, float g, float b, const float* decodeTable,
                  const float* matrix) const;
    void XYZToRGB(float& r, float& g, float& b, float x, float y, float z, const float* encodeTable,
                  const float* matrix) const;
    void LABToXYZ(float& x, float& y, float& z, float l, float a, float b) const;
    void XYZToLAB(float& l, float& a, float& b, float x, float y, float z) const;
    void ABToCH(float& c, float& h, float a, float b) const;
    void CHToAB(float& a, float& b, float c, float h) const;
    void ProPhotoToLCH(float& l, float& c, float& h, float r, float g, float b) const;
    void LCHToProPhoto(float& r, float& g, float& b, float l, float c, float h) const;
    void sRGBToLCH(float& l, float& c, float& h, float r, float g, float b) const;
    void LCHToSRGB(float& r, float& g, float& b, float l, float c, float h) const;
    void linearRGBToLAB(float& l, float& a, float& b, float r, float g, float bl) const;
    void LABToLinearRGB(float& r, float& g, float& b, float l, float a, float bb) const;
    void linearRGBToLCHPixel(float& l, float& c, float& h, float r, float g, float b) const;
    void LCHToLinearRGB(float& r, float& g, float& b, float l, float c, float h) const;
    void sRGBToLAB(float& l, float& a, float& b, float r, float g, float bl) const;
    void LABToSRGB(float& r, float& g, float& b, float l, float a, float bb) const;
    void AdobeRGBToLAB(float& l, float& a, float& b, float r, float g, float bl) const;
    void LABToAdobeRGB(float& r, float& g, float& b, float l, float a, float bb) const;
    // LCh through encoded sRGB to hue (degrees), saturation and brightness, and back.
    void LCHToHSB(float& hue, float& saturation, float& brightness, float l, float c, float h) const;
    void HSBToLCH(float& l, float& c, float& h, float hue, float saturation, float brightness) const;
    static void RGBToHSB(float& hue, float& saturation, float& brightness, float r, float g, float b);
    static void HSBToRGB(float& r, float& g, float& b, float hue, float saturation, float brightness);

    // CIE scale helpers of the colour pickers: L 0..100, C*, hue in radians,
    // computed directly (no tables). ProPhotoToLCH takes encoded ProPhoto;
    // LCHToSRGB gives encoded sRGB held to 0..1.
    void ProPhotoToLCH(const float rgb[3], float& lightness, float& chroma, float& hue) const;
    void LCHToSRGB(float lightness, float chroma, float hue, float rgb[3]) const;

    // ---- RLSE, the log encoding of camera and linear ProPhoto light: 1000
    // codes per stop, code 18000 for 1.0. Camera values run 0..65535 for
    // 0..RLSE_linear_white; normalised linear ProPhoto 0..1 likewise.
    static float RLSEToCameraValue(float code);
    static float RLSEToCameraValue(int code) { return RLSEToCameraValue(float(code)); }
    static float cameraToRLSEValue(float x);
    static float cameraToRLSEValue(int a, int b) { return cameraToRLSEValue(float(a) / float(b)); }
    // Camera samples (1006, 16-bit or float) times per-channel gains, each
    // raised to its lower bound first, into float codes. No alpha.
    bool Camera_to_RLSE(const BFImageBuffer& s, BFImageBuffer& d, const float* gains, int bound0, int bound1,
                        int bound2, bool copyOpacity);
    bool Camera_to_RLSE(const BFImageBuffer& s, BFImageBuffer& d, int bound0, int bound1, int bound2,
                        bool copyOpacity);
    // Float codes back to camera samples divided by the gains. No alpha; the
    // flag has no effect.
    bool RLSE_to_Camera(const BFImageBuffer& s, BFImageBuffer& d, const float* gains, bool flag);
    bool RLSE_to_Camera(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LinearProPhoto_to_RLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool RLSE_to_LinearProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool ProPhoto_to_RLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool RLSE_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool convert_to_RLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    // Linear light (1103 or 1105) to RLSE codes value by value with
    // cameraToRLSEValue (linear 1.0 at code 18000), and back with
    // RLSEToCameraValue into 1103; three-channel float images, in place
    // allowed. Alpha is carried over only with copyOpacity.
    bool cameraToRLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool RLSEToCamera(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    // The code-indexed lookup of the RLSE kernels: position v itself (not a
    // fraction), extrapolating along the first and last segments; NaN gives T[0].
    static float codeLookup(const float* table, float v);
    void cameraToRLSERun(const uint16_t* in, uint16_t* out, int count, int inStep, int outStep, int b0, int b1,
                         int b2) const;
    void cameraToRLSERun(const uint16_t* in, float* out, int count, int inStep, int outStep, int b0, int b1,
                         int b2) const;
    void cameraToRLSERun(const float* in, float* out, int count, int inStep, int outStep, int b0, int b1,
                         int b2) const;
    void cameraToRLSERun(const float* in, uint16_t* out, int count, int inStep, int outStep, int b0, int b1,
                         int b2) const;
    // With equal steps every sample of the run is converted, alpha included.
    void RLSEToCameraRun(const uint16_t* in, uint16_t* out, int count, int inStep, int outStep) const;
    void RLSEToCameraRun(const uint16_t* in, float* out, int count, int inStep, int outStep) const;
    void RLSEToCameraRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void RLSEToCameraRun(const float* in, uint16_t* out, int count, int inStep, int outStep) const;
    void linearToRLSERun(const float* in, float* out, int count, int inStep, int outStep) const;
    void RLSEToLinearRun(const float* in, float* out, int count, int inStep, int outStep) const;

    // ---- Further runs (three floats a pixel unless said) and single pixels
    void ProPhotoDecodeToXYZRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void XYZEncodeToProPhotoRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void sRGBDecodeToXYZRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void XYZEncodeToSRGBRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void AdobeDecodeToXYZRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void XYZEncodeToAdobeRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void ProPhotoToAdobeRGBRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void AdobeRGBToProPhotoRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void linearRGBToXYZRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void XYZToLinearRGBRun(const float* in, float* out, int count, int inStep, int outStep) const;
    // 16-bit samples straight through ProPhoto's 16-bit tables.
    void ProPhotoDecode16Run(const uint16_t* in, uint16_t* out, int count, int inStep, int outStep) const;
    void ProPhotoEncode16Run(const uint16_t* in, uint16_t* out, int count, int inStep, int outStep) const;
    // Samples in table-index units (0 .. N-1), interpolated; held to the table.
    void ProPhotoDecodeIndexRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void ProPhotoEncodeIndexRun(const float* in, float* out, int count, int inStep, int outStep) const;
    // The raw tone curve and its inverse; 16-bit samples index the 0..65535 tables.
    void toneCurveDecodeRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void toneCurveEncodeRun(const float* in, float* out, int count, int inStep, int outStep) const;
    void toneCurveDecodeRun16(const uint16_t* in, uint16_t* out, int count, int inStep, int outStep) const;
    void toneCurveEncodeRun16(const uint16_t* in, uint16_t* out, int count, int inStep, int outStep) const;
    void ProPhotoToXYZ(float& x, float& y, float& z, float r, float g, float b) const;
    void sRGBToXYZ(float& x, float& y, float& z, float r, float g, float b) const;
    void AdobeRGBToXYZ(float& x, float& y, float& z, float r, float g, float b) const;
    void XYZToProPhoto(float& r, float& g, float& b, float x, float y, float z) const;
    void XYZToSRGB(float& r, float& g, float& b, float x, float y, float z) const;
    void XYZToAdobeRGB(float& r, float& g, float& b, float x, float y, float z) const;
    void ProPhotoToSRGB(float& o0, float& o1, float& o2, float r, float g, float b) const;
    void sRGBToProPhoto(float& o0, float& o1, float& o2, float r, float g, float b) const;
    void ProPhotoToAdobeRGB(float& o0, float& o1, float& o2, float r, float g, float b) const;
    void AdobeRGBToProPhoto(float& o0, float& o1, float& o2, float r, float g, float b) const;
    // Rows of `count` pixels as 16-bit values: 8-bit samples widened, 16-bit
    // copied, floats times the channel's scale over the divisor (held to
    // 0..65535). False for other sample sizes.
    static bool load_row_16(uint16_t* out, const void* areaStart, int row, int count, int64_t rowStride,
                            int64_t pixelStride, int sampleSize, float scale0, float scale1, float scale2,
                            float divisor);

    // ---- Table builders (kLutSize entries over 0..1)
    static std::vector<float> buildProPhotoDecodeTable();
    static std::vector<float> buildProPhotoEncodeTable();
    // x >= d: ((x + b) / a)^gamma, below x / c; and its inverse; held to 0..1.
    static std::vector<float> buildParametricDecodeTable(double gamma, double a, double b, double c, double d);
    static std::vector<float> buildParametricEncodeTable(double gamma, double a, double b, double c, double d);
    static std::vector<float> buildPowerTable(float gamma);
    // RLSE: the code-indexed decoding table, the encoding tables of linear
    // values up to RLSE_linear_white and from there to RLSE_linear_top (into
    // the record's from_linear_ext and ext_scale), and the integer codes.
    static std::vector<float> buildRLSEDecodeTable();
    static std::vector<float> buildRLSEEncodeTable();
    static void buildRLSEEncodeTableExt(GenericSpace& space);
    static std::vector<int16_t> buildRLSECodeTable16();
    // A table held to 0..1 and rounded to 0..32767 or 0..255, so that 1 reaches
    // the full scale.
    static std::vector<int16_t> toTable16(const std::vector<float>& table);
    static std::vector<uint8_t> toTable8(const std::vector<float>& table);
    static std::unique_ptr<float[]> copyMatrix(const float* matrix);
    static std::unique_ptr<float[]> matrixFromDoubles(const double* matrix);

    // ---- Luminance/chroma spaces of RLSE images: a fixed 3x3 matrix on the
    // codes; channel 0 is the luminance, channels 1 and 2 colour differences
    // that vanish on greys. LCC weights 0.3, 0.5, 0.2; the orthonormal space
    // is a rotation, the mean space that rotation over sqrt 3. Float buffers
    // of at least three colour channels; the destination is tagged only once
    // the conversion is accepted.
    bool RLSEToLCC(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LCCToRLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity); // clipped to 0..maximum
    bool RLSEToLCCMean(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LCCMeanToRLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool RLSEToLCCOrtho(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    bool LCCOrthoToRLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity);
    // The same into a new buffer of the source's layout, area, sample size
    // and maximum; empty when refused.
    std::shared_ptr<BFImageBuffer> RLSEToLCC(const BFImageBuffer& s, bool copyOpacity);
    std::shared_ptr<BFImageBuffer> LCCToRLSE(const BFImageBuffer& s, bool copyOpacity);
    std::shared_ptr<BFImageBuffer> RLSEToLCCMean(const BFImageBuffer& s, bool copyOpacity);
    std::shared_ptr<BFImageBuffer> LCCMeanToRLSE(const BFImageBuffer& s, bool copyOpacity);
    std::shared_ptr<BFImageBuffer> RLSEToLCCOrtho(const BFImageBuffer& s, bool copyOpacity);
    std::shared_ptr<BFImageBuffer> LCCOrthoToRLSE(const BFImageBuffer& s, bool copyOpacity);
    void RLSEToLCCOrthoPixel(float* o0, float* o1, float* o2, float i0, float i1, float i2) const;
    void LCCOrthoToRLSEPixel(float* o0, float* o1, float* o2, float i0, float i1, float i2) const;
    void RLSEToLCCMeanPixel(float* o0, float* o1, float* o2, float i0, float i1, float i2) const;
    void LCCMeanToRLSEPixel(float* o0, float* o1, float* o2, float i0, float i1, float i2) const;
    // Runs take (source, source step, destination, destination step, count).
    bool RLSEToLCCRun(const float* in, int inStep, float* out, int outStep, int count) const;
    bool LCCToRLSERun(const float* in, int inStep, float* out, int outStep, int count) const;
    bool RLSEToLCCMeanRun(const float* in, int inStep, float* out, int outStep, int count) const;
    bool LCCMeanToRLSERun(const float* in, int inStep, float* out, int outStep, int count) const;
    bool RLSEToLCCOrthoRun(const float* in, int inStep, float* out, int outStep, int count) const;
    bool LCCOrthoToRLSERun(const float* in, int inStep, float* out, int outStep, int count) const;
    static void LCCOrthoMatrix(float* m);
    static void LCCOrthoInverseMatrix(float* m);
    static void LCCMeanMatrix(float* m);
    static void LCCMeanInverseMatrix(float* m);
    // The LCC luminance of a three-channel float image as a new one-channel
    // grey image over the area (the source's when empty; held to the
    // source's area); empty for other sources.
    std::shared_ptr<BFImageBuffer> LuminanceChannel(const BFImageBuffer& source, const IntRect& area);
    // Channel 0 of a three-channel float destination from the first sample
    // of a float source covering the destination's area.
    static bool SetLuminanceChannel(BFImageBuffer& destination, const BFImageBuffer& source);
    // Prints mat_LCC_to_RGB (written into m), n and their product n·m.
    static void printLCCInverseProduct(float* m, const float* n);

    // ---- Single pixels through RLSE and the tone curve
    void RLSEToLinearPixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const;
    void linearToRLSEPixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const;
    void RLSEToXYZPixel(float& x, float& y, float& z, float i0, float i1, float i2) const;
    void XYZToRLSEPixel(float& o0, float& o1, float& o2, float x, float y, float z) const;
    void linearProPhotoToXYZPixel(float& x, float& y, float& z, float r, float g, float b) const;
    void XYZToLinearProPhotoPixel(float& r, float& g, float& b, float x, float y, float z) const;
    void toneCurveDecodePixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const;
    void toneCurveEncodePixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const;
    void toneCurveDecode16Pixel(uint16_t& o0, uint16_t& o1, uint16_t& o2, uint16_t i0, uint16_t i1,
                                uint16_t i2) const;
    void toneCurveEncode16Pixel(uint16_t& o0, uint16_t& o1, uint16_t& o2, uint16_t i0, uint16_t i1,
                                uint16_t i2) const;
    void ProPhotoDecodePixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const;
    void ProPhotoToToneDecodedPixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const;
    // Linear values in table-index units (0..N-1).
    void ProPhotoEncodeIndexPixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const;
    void ProPhotoToLABPixel(float& l, float& a, float& b, float r, float g, float bl) const;
    void LABToProPhotoPixel(float& r, float& g, float& b, float l, float a, float bb) const;
    void ProPhotoToRLSEPixel(float& o0, float& o1, float& o2, float r, float g, float b) const;
    void LABToRLSEPixel(float& o0, float& o1, float& o2, float l, float a, float b) const;
    void LCHToRLSEPixel(float& o0, float& o1, float& o2, float l, float c, float h) const;

    // ---- Colour differences between two images of encoded ProPhoto RGB.
    // Both images are brought to CIELAB first. Results: the mean difference,
    // the fractions of pixels above t1, t2 and t3, and a grey picture of
    // trunc(scale · ΔE) held to 255 (colour-coded when asked). The two
    // `unused` results are set to 0. Empty for areas that differ.
    // Pixel p of a against pixel p + (dx, dy) of b over the area, which must
    // lie inside both images and, moved, inside b; with an empty area over
    // every pixel of both areas whose partner lies in b.
    // The mean CIE 1976 difference of the region of a against b moved by
    // every shift within the radius, as CIELAB_DeltaE_1976 with that offset
    // and area would give each: row dy = -radius first, dx ascending within
    // it. Both images go to CIELAB once. Empty when the region, moved by the
    // radius, does not lie inside both.
    std::vector<double> meanDeltaE1976OverShifts(const BFImageBuffer& a, const BFImageBuffer& b,
                                                 const IntRect& region, int radius);
    std::shared_ptr<BFImageBuffer> CIELAB_DeltaE_1976(const BFImageBuffer& a, const BFImageBuffer& b, int dx, int dy,
                                                      const IntRect& area, int* unused1, float t1, float t2,
                                                      float t3, float scale, int* unused2, float* mean,
                                                      float* above1, float* above2, float* above3, bool colorCode);
    std::shared_ptr<BFImageBuffer> CIELAB_DeltaE_1976(const BFImageBuffer& a, const BFImageBuffer& b,
                                                      int* unused1, int* unused2, float* mean,
                                                      float t1, float t2, float t3, float scale,
                                                      float* above1, float* above2, float* above3,
                                                      bool colorCode);
    std::shared_ptr<BFImageBuffer> CIELAB_DeltaE_1994(const BFImageBuffer& a, const BFImageBuffer& b,
                                                      int* unused1, int* unused2, float* mean,
                                                      float t1, float t2, float t3, float scale,
                                                      float* above1, float* above2, float* above3,
                                                      bool colorCode);
    std::shared_ptr<BFImageBuffer> CIELAB_DeltaE_2000(const BFImageBuffer& a, const BFImageBuffer& b,
                                                      int* unused1, int* unused2, float* mean,
                                                      float t1, float t2, float t3, float scale,
                                                      float* above1, float* above2, float* above3,
                                                      bool colorCode);
    static void Delta_ColorCoding(const std::shared_ptr<BFImageBuffer>& picture, float scale);
    // The three formulas on CIELAB values (L*, a*, b*), the first the reference.
    static double deltaE1976(const double* lab1, const double* lab2);
    static double deltaE1994(const double* lab1, const double* lab2);
    static double deltaE2000(const double* lab1, const double* lab2);

    // ---- Self-checks of the stored constants. Each prints what it finds to
    // standard output (always when verbose, otherwise on failure) and
    // answers whether every difference is within the tolerance.
    bool checkMatrices(bool verbose, float tolerance) const;
    bool checkTables(float tolerance);
    static bool checkCompositeMatrix(const float* computed, const float* stored, const char* name, bool verbose,
                                     float tolerance);
    static bool checkInversePair(const float* a, const float* b, const char* name, bool verbose, float tolerance);
    bool checkGenericRoundTrip(const GenericSpace& space, const char* name, bool verbose, float tolerance);
    static bool checkTableRoundTrip(const float* decode, const float* encode, const char* name, bool verbose,
                                    float tolerance);
    bool checkCIELABTables(bool verbose, float tolerance) const;

    // ---- Matrices (row by row)
    static const float mat_ProPhoto_to_XYZ[9], mat_XYZ_to_ProPhoto[9];
    static const float mat_sRGB_D65_to_XYZ[9], mat_XYZ_to_sRGB_D65[9];
    static const float mat_sRGB_D50_to_XYZ[9], mat_XYZ_to_sRGB_D50[9];
    static const float mat_Adobe_D65_to_XYZ[9], mat_XYZ_to_Adobe_D65[9];
    static const float mat_Adobe_D50_to_XYZ[9], mat_XYZ_to_Adobe_D50[9];
    static const float mat_WideGamut_to_XYZ[9], mat_XYZ_to_WideGamut[9];
    static const float mat_ProPhoto_to_Adobe[9], mat_Adobe_to_ProPhoto[9];
    static const float mat_ProPhoto_to_sRGB[9], mat_sRGB_to_ProPhoto[9];
    static const float mat_ProPhoto_to_Wide[9], mat_Wide_to_ProPhoto[9];
    // Bradford chromatic adaptation between D50 and D65.
    static const float mat_d50_to_d65_XYZ[9], mat_d65_to_d50_XYZ[9];
    static const float mat_RGB_to_LCC[9], mat_LCC_to_RGB[9];
    static const float mat_RGB_to_LCC_mean[9], mat_LCC_mean_to_RGB[9];
    static const float mat_RGB_to_LCC_ortho[9], mat_LCC_ortho_to_RGB[9];

    // ---- RLSE constants
    static constexpr float RLSE_codes_per_stop = 1000.0f;
    static constexpr float RLSE_code_unity = 18000.0f;
    static constexpr float RLSE_offset = 18000.0f;
    static constexpr float RLSE_scale = 3321.928f;
    static constexpr float RLSE_code_eighth = 15000.0f;
    static constexpr float RLSE_code_016 = 15356.144f;
    static constexpr float RLSE_code_grey18 = 15526.068f;
    static constexpr float RLSE_linear_white = 2.3f;
    static constexpr float RLSE_code_white = 19201.633f;
    static constexpr float RLSE_code_low = 5000.0f;
    static constexpr float RLSE_code_top = 24000.0f;
    static constexpr float RLSE_linear_top = 64.0f;
    static constexpr int RLSE_code_min = 0;
    static constexpr int RLSE_code_max = 32767;
    static constexpr int camera_code_max = 65535;
    static constexpr float RLSE_linear_min = 3.8146966e-06f;
    static constexpr float RLSE_linear_max = 27881.113f;

    static constexpr float sqrt_exact_below = 0.000488f;

private:
    ColorSpaceConversion();

    void buildProPhotoSpace();
    void buildSRGBSpace();
    void buildAdobeSpace();
    void buildWideSpace();
    void buildCIELABTables();
    void buildCurveSpace();
    void buildRLSESpace();
    // Encoded RGB of a space to CIELAB (or LCh) and back, runs and pixels.
    void encodedToLABRun(const GenericSpace& space, const float* in, float* out, int count, int inStep,
                         int outStep, bool toLCh) const;
    void LABToEncodedRun(const GenericSpace& space, const float* in, float* out, int count, int inStep,
                         int outStep, bool fromLCh) const;
    void encodedToLAB(const GenericSpace& space, float& l, float& a, float& b, float r, float g, float bl) const;
    void LABToEncoded(const GenericSpace& space, float& r, float& g, float& b, float l, float a, float bb) const;

    std::shared_ptr<BFImageBuffer> deltaE(const BFImageBuffer& a, const BFImageBuffer& b, int dx, int dy,
                                          const IntRect& region, int formula, int* unused1, int* unused2,
                                          float* mean, float t1, float t2, float t3, float scale, float* above1,
                                          float* above2, float* above3, bool colorCode);
    std::shared_ptr<BFImageBuffer> deltaE(const BFImageBuffer& a, const BFImageBuffer& b, int formula,
                                          int* unused1, int* unused2, float* mean, float t1, float t2,
                                          float t3, float scale, float* above1, float* above2,
                                          float* above3, bool colorCode);

    float white_XYZ[3] = {0.966797f, 1.0f, 0.82518f};
    GenericSpace sRGB_space;
    GenericSpace Adobe_space;
    GenericSpace Wide_space;
    GenericSpace ProPhoto_space;
    GenericSpace RLSE_space;
    GenericSpace curve_space;
    CIELABTables lab_tables;
};

// The 16-bit curves of the standard spaces in the form a Little CMS transform
// records them: n entries per channel (n >= 1), entry i being
// trunc(F(i / (n - 1)) · 65535). The tables are made with array new and
// belong to the caller.
void fillProPhotoDecodeCurves(MatrixShaperDescription::CurveSide side, int n);
void fillProPhotoEncodeCurves(MatrixShaperDescription::CurveSide side, int n);
void fillSRGBDecodeCurves(MatrixShaperDescription::CurveSide side, int n);
void fillSRGBEncodeCurves(MatrixShaperDescription::CurveSide side, int n);
// The description's source (destination) side for sRGB or ProPhoto RGB:
// the space's code and no curves, or code 5001 with the space's curves.
// False, nothing changed, for other codes.
bool setStandardSource(MatrixShaperDescription& description, int code, bool useCurves, int n);
bool setStandardDestination(MatrixShaperDescription& description, int code, bool useCurves, int n);
