#pragma once

#include <array>
#include <memory>
#include <vector>

// Float rows between two RGB matrix-shaper profiles: the source's curves, one
// 3x3 matrix, the destination's inverse curves, as Little CMS's float
// transform runs them, but from tables instead of a power function per sample.
// The tables are indexed by the fourth root of the value, which keeps their
// steps small where curves rise steeply from black or start flat. The source's
// curves are held in double: saturated colours that end near black after the
// matrix keep only the difference of nearly equal products, which float values
// would leave a 16-bit code off. Results stay far below a 16-bit code from
// exact arithmetic. Immutable once made.
class MatrixShaperRows
{
public:
    // Null unless both profiles (cmsHPROFILE) are RGB matrix-shaper profiles.
    static std::unique_ptr<MatrixShaperRows> make(void* sourceProfile, void* destinationProfile);

    // The matrix (row by row) from the source's linear RGB to the
    // destination's through their colorants in XYZ; false unless both
    // profiles have colorants and the destination's matrix inverts.
    static bool linearMatrix(void* sourceProfile, void* destinationProfile, double* matrix);

    // Two tone curves (cmsToneCurve) that evaluate alike everywhere: the same
    // curve, or one-piece parametric curves of one type and the same
    // parameters. Profiles mostly give their three channels one curve, whose
    // tables are then made once.
    static bool sameCurve(const void* a, const void* b);

    // Where the results end up clipped: float results keep values outside
    // 0..1; integer samples clip at black and, unless their maximum lies
    // below the sample type's top, at white.
    enum class Clipping { None, AtBlack, AtBlackAndWhite };

    // Converts `count` pixels of three floats at `inStep` and `outStep` floats
    // apart. Colours beyond a clipped end after the matrix end there, as
    // Little CMS's results would once clipped. Any other pixel outside 0..1
    // before or after the matrix is left for the caller, its index put into
    // `leftOver`.
    void run(const float* in, int inStep, float* out, int outStep, int count, Clipping clipping,
             std::vector<int>& leftOver) const;
    // run() one pixel at a time, the source's curves looked up for each. run()
    // itself, where the processor has AVX2, looks them up four pixels at a
    // time and goes on as runLinear (the same floats, the same pixels left
    // over).
    void runPlain(const float* in, int inStep, float* out, int outStep, int count, Clipping clipping,
                  std::vector<int>& leftOver) const;

    // The source's curves at every sample code of an integer image, for
    // codes scaled by `scale` into 0..1: what run() looks up for them, NaN
    // for codes it leaves over.
    struct Codes
    {
        float scale = 0.0f;
        std::array<std::vector<double>, 3> linear;
    };
    Codes decodeCodes(int codeCount, float scale) const;

    // run() from the looked-up source values (three a pixel, NaN for a pixel
    // to leave over) on: the same results for the same pixels.
    void runLinear(const double* linear, float* out, int outStep, int count, Clipping clipping,
                   std::vector<int>& leftOver) const;
    // runLinear one pixel at a time, and four at a time where the processor
    // has AVX2 (the same floats; a group with a pixel to leave over goes one
    // by one). The wide form does whole groups and says how many pixels.
    void runLinearPlain(const double* linear, float* out, int outStep, int count, Clipping clipping,
                        std::vector<int>& leftOver, int first = 0) const;
    int runLinearWide(const double* linear, float* out, int outStep, int count, Clipping clipping,
                      std::vector<int>& leftOver) const;

    static constexpr int kInputIntervals = 65536;
    static constexpr int kOutputIntervals = 16384;

private:
    MatrixShaperRows() = default;
    bool bringIn(float& v, Clipping clipping) const;
    // The matrix and the destination's curves; false when the pixel is left over.
    bool finish(double r, double g, double b, float* out, Clipping clipping) const;
    // count pixels' source values into linear (three a pixel), NaN for a
    // pixel with a sample outside 0..1, four at a time.
    void decodeWide(const float* in, int inStep, double* linear, int count) const;

    std::array<std::vector<double>, 3> m_input;
    std::array<std::vector<float>, 3> m_output;
    std::array<double, 9> m_matrix{};
    // The destination's curves give 0 at 0 and 1 at 1, so values beyond the
    // ends may be clipped before them rather than after.
    bool m_blackAtZero = false;
    bool m_fullAtOne = false;
    // The source's curves are all the identity (a linear profile, as an
    // output is rendered through): its values are taken as they are, with
    // no table.
    bool m_linearInput = false;
    double decodeOne(int channel, float x) const;
};
