// The standard spaces' curve descriptions and the engine's self-checks.
#include "ColorSpaceConversion.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace ColorSpaceRows;

// Builds 16-bit curve tables for the sRGB and ProPhoto sides of a matrix-shaper description, and
// tests the engine's matrices and lookup tables against each other. The public fill functions and
// setStandardSource or setStandardDestination all end in fillCurves, which samples one curve
// formula for three channels. The check methods instead send values out and back, or recompute a
// stored product, and compare the largest deviation with a tolerance. checkMatrices and
// checkTables combine the single checks into one result and print a summary whether or not it
// passed.
const float ColorSpaceConversion::mat_d50_to_d65_XYZ[9] = {0.9555766f, -0.0230393f, 0.0631636f, -0.0282895f, 1.0099416f, 0.0210077f, 0.0122982f, -0.020483f, 1.3299098f};
// Both matrices are stored row by row and multiply a column XYZ vector. The first row here takes a
// D65 white of about (0.9505, 1, 1.0891) to X = 0.9642, the D50 value. checkMatrices requires the
// pair to multiply to the identity, so changing one means recomputing the other.
const float ColorSpaceConversion::mat_d65_to_d50_XYZ[9] = {1.0478112f, 0.0228866f, -0.050127f, 0.0295424f, 0.9904844f, -0.0170491f, -0.0092345f, 0.0150436f, 0.7521316f};

namespace {

constexpr int N = ColorSpaceConversion::kLutSize;

// Samples the curve at n evenly spaced points from 0 to 1 and gives each of the three channels its
// own array holding the same values. The arrays come from new[] and their pointers are stored in
// the side, so they outlive this call. With n = 3 and the sRGB decode curve, the middle entry is
// 0.21404 * 65535, stored as 14027.
template <typename Curve>
void fillCurves(MatrixShaperDescription::CurveSide side, int n, Curve curve)
{
    ColorSpaceConversion::instance();
    for (int c = 0; c < 3; ++c) {
        side.parameters[c][0] = 0.0;
        // Without any points the channel is marked unused and its table cleared, so no stale
        // pointer or size stays behind.
        if (n < 1) {
            side.used[c] = 0;
            side.table[c] = nullptr;
            side.domain[c] = 0;
            side.entries[c] = 0;
            continue;
        }
        auto* table = new uint16_t[size_t(n)];
        for (int i = 0; i < n; ++i) {
            // A single entry has no spacing to divide by, so it is sampled at 0.
            const float x = n > 1 ? float(i) / float(n - 1) : 0.0f;
            // Every curve ends at 1 (sRGB's float formula falls a hair short).
            const float v = x >= 1.0f ? 65535.0f : curve(x) * 65535.0f;
            // The clamp has to come before the cast, because converting an out-of-range float to
            // uint16_t is undefined. The cast then drops the fraction rather than rounding.
            table[i] = uint16_t(std::min(65535.0f, std::max(0.0f, v)));
        }
        side.used[c] = 1;
        side.table[c] = table;
        // The domain is the index of the last entry, one less than the number of entries.
        side.domain[c] = n - 1;
        side.entries[c] = n;
    }
}

// The linear toe and the power curve meet at 0.03125, where both give 0.001953125. That value is
// the breakpoint of proPhotoEncode, so the two functions must change together.
float proPhotoDecode(float x)
{
    if (x < 0.0f)
        return 0.0f;
    if (x < 0.03125f)
        return x * 0.0625f;
    return x < 1.0f ? powf(x, 1.8f) : 1.0f;
}

// Undoes proPhotoDecode: the slope 16 is the reciprocal of 0.0625 and the exponent is close to 1 /
// 1.8. Input outside 0..1 is clamped to the nearer end.
float proPhotoEncode(float x)
{
    if (x < 0.0f)
        return 0.0f;
    if (x < 0.001953125f)
        return 16.0f * x;
    return x < 1.0f ? powf(x, 0.555555f) : 1.0f;
}

// Does not clamp; fillCurves limits the result. The breakpoint divided by 12.92 is about
// 0.0031308, the breakpoint of sRGBEncode.
float sRGBDecode(float x)
{
    return x < 0.04045f ? x / 12.92f : powf((x + 0.055f) / 1.055f, 2.4f);
}

float sRGBEncode(float x)
{
    return x < 0.0031308f ? 12.92f * x : 1.055f * powf(x, 0.41666666f) - 0.055f;
}

// Describes one side of a transform as a standard space, either by its code alone or by explicit
// curves. Any code other than sRGB or ProPhoto returns false before the description is touched.
bool setStandardSide(int& colorSpace, MatrixShaperDescription::CurveSide side, int code, bool useCurves, int n,
                     bool decode)
{
    if (code != ColorManager::kSRGB && code != ColorManager::kProPhotoRGB)
        return false;
    // The code alone identifies the space here, so the channels are only marked as having no
    // curves; their other fields keep what they held.
    if (!useCurves) {
        colorSpace = code;
        for (int c = 0; c < 3; ++c)
            side.used[c] = 0;
        return true;
    }
    // With explicit curves the side is labelled as an opened ICC profile instead of a standard
    // space, and the curves carry the encoding.
    colorSpace = ColorManager::kOpenedIccProfile;
    if (code == ColorManager::kSRGB)
        decode ? fillSRGBDecodeCurves(side, n) : fillSRGBEncodeCurves(side, n);
    else
        decode ? fillProPhotoDecodeCurves(side, n) : fillProPhotoEncodeCurves(side, n);
    return true;
}

void printMatrix(const float* m, const char* format)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            std::printf(format, double(m[r * 3 + c]));
        std::printf("\n");
    }
}

void printError(const char* name, double error, double at, int index)
{
    std::printf("%s  maximum error %12.8f  @ value %8.6f   %d\n", name, error, at, index);
}

// The ramp of the table checks: ten values per table entry over 0..1.
constexpr int kRampSize = 10 * N;

// Dividing by kRampSize - 1 makes the last value exactly 1. Ten values per table entry put most
// samples between entries, so interpolation is tested as well as the stored points.
double rampValue(int i)
{
    return double(i) / double(kRampSize - 1);
}

} // namespace

void fillProPhotoDecodeCurves(MatrixShaperDescription::CurveSide side, int n)
{
    fillCurves(side, n, proPhotoDecode);
}

void fillProPhotoEncodeCurves(MatrixShaperDescription::CurveSide side, int n)
{
    fillCurves(side, n, proPhotoEncode);
}

void fillSRGBDecodeCurves(MatrixShaperDescription::CurveSide side, int n)
{
    fillCurves(side, n, sRGBDecode);
}

void fillSRGBEncodeCurves(MatrixShaperDescription::CurveSide side, int n)
{
    fillCurves(side, n, sRGBEncode);
}

// The source side gets decode curves, from encoded to linear values; setStandardDestination passes
// false for the opposite direction.
bool setStandardSource(MatrixShaperDescription& description, int code, bool useCurves, int n)
{
    return setStandardSide(description.sourceColorSpace, description.inputSide(), code, useCurves, n, true);
}

bool setStandardDestination(MatrixShaperDescription& description, int code, bool useCurves, int n)
{
    return setStandardSide(description.destinationColorSpace, description.outputSide(), code, useCurves, n, false);
}

// ---- Matrices

bool ColorSpaceConversion::checkCompositeMatrix(const float* computed, const float* stored, const char* name,
                                                bool verbose, float tolerance)
{
    float d[9];
    float largest = 0.0f;
    // The largest absolute difference of the nine elements decides the result, and a difference
    // equal to the tolerance still passes.
    for (int i = 0; i < 9; ++i) {
        d[i] = computed[i] - stored[i];
        largest = std::max(largest, std::fabs(d[i]));
    }
    const bool passed = largest <= tolerance;
    if (!verbose && passed)
        return true;
    std::printf("\n%s\n", name);
    std::printf("maximum difference | %8.5f |\n\n", double(largest));
    printMatrix(d, "%8.5f      ");
    std::printf("\n");
    std::puts("first matrix is\n");
    printMatrix(computed, "%8.5f      ");
    std::printf("\n");
    return passed;
}

bool ColorSpaceConversion::checkInversePair(const float* a, const float* b, const char* name, bool verbose,
                                            float tolerance)
{
    float p[9];
    multiplyMatrices(p, a, b);
    bool passed = true;
    // In a 3x3 matrix stored as nine values the diagonal lies at indices 0, 4 and 8, the multiples
    // of 4. These are compared with 1 and the rest with 0.
    for (int i = 0; i < 9; ++i)
        passed = passed && std::fabs(p[i] - (i % 4 == 0 ? 1.0f : 0.0f)) <= tolerance;
    if (!verbose && passed)
        return true;
    if (name && *name)
        std::printf("\n%s\n\n", name);
    printMatrix(p, "%8.6f   ");
    std::printf("\n");
    return passed;
}

bool ColorSpaceConversion::checkMatrices(bool verbose, float tolerance) const
{
    struct Composite
    {
        const char* name;
        const float* toDestination;
        const float* fromSource;
        const float* stored;
    };
    // Each row rebuilds a direct RGB-to-RGB matrix from its two steps through XYZ. The destination
    // matrix comes first because, with column vectors, the right-hand factor acts first.
    const Composite composites[] = {
        {"ProPhoto-to-sRGB", mat_XYZ_to_sRGB_D50, mat_ProPhoto_to_XYZ, mat_ProPhoto_to_sRGB},
        {"sRGB-to-ProPhoto", mat_XYZ_to_ProPhoto, mat_sRGB_D50_to_XYZ, mat_sRGB_to_ProPhoto},
        {"ProPhoto-to-Adobe", mat_XYZ_to_Adobe_D50, mat_ProPhoto_to_XYZ, mat_ProPhoto_to_Adobe},
        {"Adobe-to-ProPhoto", mat_XYZ_to_ProPhoto, mat_Adobe_D50_to_XYZ, mat_Adobe_to_ProPhoto},
        {"ProPhoto-to-WideGamut", mat_XYZ_to_WideGamut, mat_ProPhoto_to_XYZ, mat_ProPhoto_to_Wide},
        {"WideGamut-to-ProPhoto", mat_XYZ_to_ProPhoto, mat_WideGamut_to_XYZ, mat_Wide_to_ProPhoto},
    };
    struct Pair
    {
        const char* name;
        const float* a;
        const float* b;
    };
    const Pair pairs[] = {
        {"mat_d65_to_d50_XYZ", mat_d50_to_d65_XYZ, mat_d65_to_d50_XYZ},
        {"mat_XYZ_to_ProPhoto", mat_ProPhoto_to_XYZ, mat_XYZ_to_ProPhoto},
        {"mat_XYZ_to_sRGB_D65", mat_sRGB_D65_to_XYZ, mat_XYZ_to_sRGB_D65},
        {"mat_XYZ_to_sRGB_D50", mat_sRGB_D50_to_XYZ, mat_XYZ_to_sRGB_D50},
        {"mat_XYZ_to_Adobe_D65", mat_Adobe_D65_to_XYZ, mat_XYZ_to_Adobe_D65},
        {"mat_XYZ_to_Adobe_D50", mat_Adobe_D50_to_XYZ, mat_XYZ_to_Adobe_D50},
        {"mat_XYZ_to_WideGamut", mat_WideGamut_to_XYZ, mat_XYZ_to_WideGamut},
        {"mat_sRGB_to_ProPhoto", mat_ProPhoto_to_sRGB, mat_sRGB_to_ProPhoto},
        {"mat_Adobe_to_ProPhoto", mat_ProPhoto_to_Adobe, mat_Adobe_to_ProPhoto},
        {"mat_Wide_to_ProPhoto", mat_ProPhoto_to_Wide, mat_Wide_to_ProPhoto},
    };
    bool passed = true;
    for (const Composite& k : composites) {
        float product[9];
        multiplyMatrices(product, k.toDestination, k.fromSource);
        // The check stands before && passed so that it still runs, and reports, after an earlier
        // one has failed. Swapping the operands would stop at the first failure.
        passed = checkCompositeMatrix(product, k.stored, k.name, verbose, tolerance) && passed;
    }
    for (const Pair& k : pairs)
        passed = checkInversePair(k.a, k.b, k.name, verbose, tolerance) && passed;
    if (passed) {
        std::printf("\n\ncolor space matrix test passed @ tolerance %8.6f\n\n\n", double(tolerance));
    } else {
        std::puts("\n~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
        std::puts("~~~~~~~~  color space matrix test failed    ~~~~~~~~");
        std::printf("~~~~~~~~~~~~~~ @ tolerance %8.6f ~~~~~~~~~~~~~~~~\n", double(tolerance));
        std::printf("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n");
    }
    return passed;
}

// ---- Tables

bool ColorSpaceConversion::checkTableRoundTrip(const float* decode, const float* encode, const char* name,
                                               bool verbose, float tolerance)
{
    double largest = 0.0;
    int at = 0;
    for (int i = 0; i < kRampSize; ++i) {
        const float x = float(rampValue(i));
        // Decodes and then encodes the value through the tables, so an exact pair would return x
        // itself.
        const double error = std::fabs(double(lookup(encode, lookup(decode, x))) - double(x));
        // The strict comparison keeps the first position at which the largest error occurs.
        if (error > largest) {
            largest = error;
            at = i;
        }
    }
    const bool passed = largest <= double(tolerance);
    if (verbose || !passed)
        printError(name, largest, rampValue(at), at);
    return passed;
}

// Tests a space through the engine's image conversions instead of direct table lookups. A one-row
// float image holds the ramp in all three channels, goes to XYZ in a second image and is converted
// back there in place, leaving the original for comparison. If either conversion fails the result
// is false and nothing is printed.
bool ColorSpaceConversion::checkGenericRoundTrip(const GenericSpace& space, const char* name, bool verbose,
                                                 float tolerance)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(PixelOrganization::kColorSpaceUnassigned);
    const IntRect row(0, 0, kRampSize, 1);
    BFImageBuffer ramp(org, row, 4);
    BFImageBuffer work(org, row, 4);
    float* r = pixelAt<float>(ramp, 0, 0);
    for (int i = 0; i < kRampSize; ++i)
        for (int c = 0; c < 3; ++c)
            r[int64_t(i) * ramp.pixelStep + c] = float(rampValue(i));
    if (!generic_space_to_XYZ(ramp, work, space, false) || !generic_XYZ_to_space(work, work, space, false))
        return false;
    const float* w = pixelAt<float>(work, 0, 0);
    double largest = 0.0;
    int at = 0;
    // The first kRampSize samples of the two images.
    for (int s = 0; s < kRampSize; ++s) {
        // s counts samples, not pixels: s = 7 is pixel 2, channel 1. The pixel steps are applied
        // separately because the two images need not share one.
        const int64_t k = int64_t(s / 3) * work.pixelStep + s % 3;
        const double error = std::fabs(double(w[k]) - double(r[int64_t(s / 3) * ramp.pixelStep + s % 3]));
        if (error > largest) {
            largest = error;
            at = s;
        }
    }
    const bool passed = largest <= double(tolerance);
    // Dividing by 3 turns the sample index back into its pixel, whose ramp value is printed; the
    // index printed beside it stays a sample index.
    if (verbose || !passed)
        printError(name, largest, rampValue(at / 3), at);
    return passed;
}

bool ColorSpaceConversion::checkCIELABTables(bool verbose, float tolerance) const
{
    // The reference formulas that the tables are measured against. The two branches of f meet near
    // t = 0.0088564 at about 0.2069, which is where finv switches, and 0.1284185 is the reciprocal
    // of the slope 7.787037.
    const auto f = [](float t) { return t > 0.0088564f ? powf(t, 0.333333f) : 7.787037f * t + 0.13793f; };
    const auto finv = [](float v) { return v > 0.206896f ? v * v * v : (v - 0.137931f) * 0.1284185f; };
    struct Check
    {
        const char* name;
        double largest = 0.0;
        int at = 0;
    };
    Check checks[4] = {{"CIELAB func/inv"}, {"CIELAB encode  "}, {"CIELAB decode  "}, {"CIELAB enc/dec "}};
    const CIELABTables& t = lab_tables;
    for (int i = 0; i < kRampSize; ++i) {
        const float x = float(rampValue(i));
        // In order: the formulas against each other, the forward table, the inverse Z table, and
        // the forward table followed by the inverse Y table. The Z table has the factor 0.82518
        // built in, so its reference value is scaled alike.
        const double errors[4] = {
            std::fabs(double(x) - double(finv(f(x)))),
            std::fabs(double(f(x)) - double(lookup(t.lab_f.data(), x))),
            std::fabs(double(finv(x) * 0.82518f) - double(lookup(t.lab_inv_Z.data(), x))),
            std::fabs(double(x) - double(lookup(t.lab_inv_Y.data(), lookup(t.lab_f.data(), x)))),
        };
        for (int k = 0; k < 4; ++k)
            if (errors[k] > checks[k].largest) {
                checks[k].largest = errors[k];
                checks[k].at = i;
            }
    }
    bool passed = true;
    bool first = true;
    for (const Check& k : checks) {
        passed = passed && k.largest <= double(tolerance);
        // passed accumulates over the rows, so after one failure the following rows are printed
        // too, even when they are within tolerance and verbose is off.
        if (verbose || !passed) {
            if (first)
                std::printf("\n");
            first = false;
            printError(k.name, k.largest, rampValue(k.at), k.at);
        }
    }
    return passed;
}

// Prints the error of each table set regardless of the outcome. ProPhoto and sRGB are looked up
// directly, while Adobe and Wide go through checkGenericRoundTrip. As in checkMatrices, each check
// runs even after a failure.
bool ColorSpaceConversion::checkTables(float tolerance)
{
    std::printf("\nDecoding and encoding lut transforms\n");
    std::printf("# of lut points:  %d\n", kLutSize);
    bool passed = checkTableRoundTrip(ProPhoto_space.to_linear.data(), ProPhoto_space.from_linear.data(),
                                      "ProPhoto luts  ", true, tolerance);
    passed = checkTableRoundTrip(sRGB_space.to_linear.data(), sRGB_space.from_linear.data(), "sRGB luts      ",
                                 true, tolerance)
             && passed;
    passed = checkGenericRoundTrip(Adobe_space, "AdobeRGB luts  ", true, tolerance) && passed;
    passed = checkGenericRoundTrip(Wide_space, "WideGamut luts ", true, tolerance) && passed;
    passed = checkCIELABTables(true, tolerance) && passed;
    std::printf("\n");
    if (passed) {
        std::puts("encoding/decoding luts test passed");
    } else {
        std::puts("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
        std::puts("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
        std::puts("~~~~~~~~~   luts test failed    ~~~~~~~~");
        std::printf("~~~~~~~~ @ tolerance %8.6f ~~~~~~~~~~\n", double(tolerance));
        std::puts("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
    }
    return passed;
}
