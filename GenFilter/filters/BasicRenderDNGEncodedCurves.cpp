// Encoding and decoding tables of the working spaces, and tone curves moved
// between the encoded and the linear scale with them.

#include <cmath>
#include "ColorManager.h"
#include <stdexcept>
#include <string>

#include "BasicRenderDNG.h"
#include "ToneCurveMath.h"

using namespace ToneCurveMath;

namespace
{

// Turns a working-space code into a pair of integer tables, E for encoding and D for decoding, and
// uses them to move a pair of tone curves between scales. For a gamma space, GammaToe fits its toe
// through SolveCubicToe, E samples the resulting curve and D inverts it; sRGB evaluates both
// directions directly. Table values are scaled by n - 1, so readers divide by n - 1 to get back to
// 0 .. 1. BuildEncodedCurveLuts uses shared tables when n is 65536 and builds its own for other
// sizes.
constexpr uint32_t kCurvePoints = 1025;
constexpr uint32_t kSharedTableEntries = 65536;

// Power curve x^(1/gamma) with a cubic toe of slope 32 at black that meets it
// with equal value and slope at the knee x1 = 2 32^(1/(1/gamma - 1)).
struct GammaToe
{
    float gamma = 1.0f;
    float inverse = 1.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float coefficients[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    explicit GammaToe(double g) : gamma(float(g)), inverse(1.0f / float(g))
    {
        // The knee point is found in double precision, as the reference
        // encoding functions do, then stored in single precision.
        double const exponent = 1.0 / g;
        double const knee = 2.0 * std::pow(32.0, 1.0 / (exponent - 1.0));
        x1 = float(knee);
        y1 = float(std::pow(knee, exponent));
        float const slope1 = float(exponent * std::pow(knee, exponent - 1.0));
        // The rows demand, in order, the value at black, the value at x1, the slope at black and
        // the slope at x1; rhs must keep the same order.
        float const matrix[16] = {1.0f, 0.0f,       0.0f,      0.0f,            //
                                  1.0f, x1,         x1 * x1,   x1 * x1 * x1,    //
                                  0.0f, 1.0f,       0.0f,      0.0f,            //
                                  0.0f, 1.0f,       2.0f * x1, 3.0f * x1 * x1};
        float const rhs[4] = {0.0f, y1, 32.0f, slope1};
        BasicRenderDNG::SolveCubicToe(matrix, rhs, coefficients);
    }

    float Encode(float x) const
    {
        if (x <= x1)
            return coefficients[0] + coefficients[1] * x + coefficients[2] * x * x + coefficients[3] * x * x * x;
        return std::pow(x, inverse);
    }
};

void Grow(std::vector<int>& table, uint32_t n)
{
    // Tables are only enlarged, so a longer one passed in keeps its old entries past n.
    if (table.size() < n)
        table.resize(n);
}

// E and D of a gamma space: the encoding sampled, the decoding found by a
// secant search on the encoding table in the toe and by the power law from
// the knee's value y1 on.
void BuildGammaTables(double gamma, std::vector<int>& E, std::vector<int>& D, uint32_t n)
{
    if (n == 0)
        return;
    // A single entry would make last zero, and the search below divides by it.
    if (n < 2)
        throw std::invalid_argument("BasicRenderDNG::BuildGammaTables: needs at least two entries");
    Grow(E, n);
    Grow(D, n);
    GammaToe const toe(gamma);
    float const last = float(n - 1);
    for (uint32_t i = 0; i < n; ++i)
        E[i] = int(std::floor(toe.Encode(SamplePoint(i, n)) * last));

    int const* const encoded = E.data();
    auto encodedAt = [encoded, last](float t) { return ReadTable(encoded, ClampPosition(t * last, last)) / last; };
    for (uint32_t j = 0; j < n; ++j)
    {
        float const target = SamplePoint(j, n);
        float ta = 0.0f;
        float ea = float(E[0]) / last;
        float tb = 1.0f;
        float eb = float(E[n - 1]) / last;
        float t = tb;
        // Secant step: t moves to where the line through the last two points meets the target. The
        // cap of 30 ends searches that keep hopping between the floored levels of E.
        for (int step = 0; step < 30; ++step)
        {
            t = Clamp(tb + (tb - ta) * (target - eb) / (eb - ea), 0.0f, 1.0f);
            float const e = encodedAt(t);
            // Two equal encoded values end the search, because the next step would divide by their
            // difference, eb - ea.
            bool const settled = std::fabs(e - eb) < 0.0000000001f;
            ta = tb;
            ea = eb;
            tb = t;
            eb = e;
            if (settled)
                break;
        }
        D[j] = int(std::floor(t * last));
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        float const x = SamplePoint(i, n);
        // From y1 on the power law replaces the searched value, so the search result survives only
        // in the toe. With gamma 2.2 and 65536 entries that is roughly the first 5000 entries.
        if (x >= toe.y1)
            D[i] = int(std::floor(std::pow(x, toe.gamma) * last));
    }
}

void BuildSrgbTables(std::vector<int>& E, std::vector<int>& D, uint32_t n)
{
    Grow(E, n);
    Grow(D, n);
    float const last = float(n - 1);
    for (uint32_t i = 0; i < n; ++i)
    {
        float const x = SamplePoint(i, n);
        // The two pieces meet at 0.0031308, which encodes to 12.92 * 0.0031308 = 0.040449936, the
        // threshold of the decoding below. The thresholds have to change together. An input of 0.5
        // encodes to about 0.735.
        float const encoded = x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 0.41666666f) - 0.055f;
        float const decoded = x <= 0.040449936f ? 0.07739938f * x : std::pow((x + 0.055f) * 0.94786733f, 2.4f);
        E[i] = int(std::floor(encoded * last));
        D[i] = int(std::floor(decoded * last));
    }
}

struct CodingTables
{
    std::vector<int> E;
    std::vector<int> D;
};

// A code that is neither sRGB nor ProPhoto RGB gets the gamma 2.2 tables instead of an error.
CodingTables BuildCodingTables(int colorSpaceCode, uint32_t n)
{
    CodingTables tables;
    if (colorSpaceCode == ColorManager::kSRGB)
        BuildSrgbTables(tables.E, tables.D, n);
    else if (colorSpaceCode == ColorManager::kProPhotoRGB)
        BasicRenderDNG::BuildGamma18Tables(tables.E, tables.D, n);
    else
        BasicRenderDNG::BuildGamma22Tables(tables.E, tables.D, n);
    return tables;
}

// The tables of the usual size never change: build them once per space and
// share them read-only.
CodingTables const& SharedCodingTables(int colorSpaceCode)
{
    if (colorSpaceCode == ColorManager::kSRGB)
    {
        // A function-local static is built on the first call that reaches it, and the language
        // makes that safe when threads arrive together. A space that is not requested costs
        // nothing.
        static CodingTables const srgb = BuildCodingTables(ColorManager::kSRGB, kSharedTableEntries);
        return srgb;
    }
    if (colorSpaceCode == ColorManager::kProPhotoRGB)
    {
        static CodingTables const gamma18 = BuildCodingTables(ColorManager::kProPhotoRGB, kSharedTableEntries);
        return gamma18;
    }
    static CodingTables const gamma22 = BuildCodingTables(0, kSharedTableEntries);
    return gamma22;
}

double Det3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Cofactor expansion along the first row.
double Det4(double const m[4][4])
{
    double det = 0.0;
    double sign = 1.0;
    for (int j = 0; j < 4; ++j)
    {
        double minor[9];
        int k = 0;
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (c != j)
                    minor[k++] = m[r][c];
        det += sign * m[0][j] * Det3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
        sign = -sign;
    }
    return det;
}

}  // namespace

// Solves a row-major 4x4 system by Cramer's rule on a scaled copy. The solution is zeroed first,
// so a false return leaves four zeros and not a partial result.
bool BasicRenderDNG::SolveCubicToe(float const matrix[16], float const rhs[4], float solution[4])
{
    for (int j = 0; j < 4; ++j)
        solution[j] = 0.0f;
    // Equilibrate columns, then rows, so that the singularity test does not
    // depend on the scale of the unknowns: the toe systems have determinants
    // near 1e-13 and are perfectly solvable.
    double a[4][4];
    double b[4];
    double columnScale[4];
    for (int j = 0; j < 4; ++j)
    {
        columnScale[j] = 0.0;
        for (int i = 0; i < 4; ++i)
            columnScale[j] = std::fmax(columnScale[j], std::fabs(double(matrix[4 * i + j])));
        // A column of zeros leaves its unknown undetermined, and dividing by its scale would fail.
        if (!(columnScale[j] > 0.0) || !std::isfinite(columnScale[j]))
            return false;
    }
    for (int i = 0; i < 4; ++i)
    {
        double rowScale = 0.0;
        for (int j = 0; j < 4; ++j)
        {
            a[i][j] = double(matrix[4 * i + j]) / columnScale[j];
            rowScale = std::fmax(rowScale, std::fabs(a[i][j]));
        }
        if (!(rowScale > 0.0))
            return false;
        for (int j = 0; j < 4; ++j)
            a[i][j] /= rowScale;
        b[i] = double(rhs[i]) / rowScale;
    }
    double const det = Det4(a);
    // Written as a negated comparison so that a NaN determinant is refused as well.
    if (!(std::fabs(det) > 1e-12))
        return false;
    for (int j = 0; j < 4; ++j)
    {
        double replaced[4][4];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                replaced[r][c] = c == j ? b[r] : a[r][c];
        // Scaling a column multiplied its unknown by columnScale, so that factor is divided out
        // here. The row scale needs no such step, because b was divided by it too.
        solution[j] = float(Det4(replaced) / det / columnScale[j]);
    }
    return true;
}

void BasicRenderDNG::BuildGamma18Tables(std::vector<int>& E, std::vector<int>& D, uint32_t n)
{
    BuildGammaTables(1.8, E, D, n);
}

void BasicRenderDNG::BuildGamma22Tables(std::vector<int>& E, std::vector<int>& D, uint32_t n)
{
    BuildGammaTables(2.2, E, D, n);
}

// Fills P with curve A followed by encoding, and Q with decoding followed by curve B. P therefore
// takes a linear position and yields an encoded value, while Q is indexed by an encoded value.
// curvePair holds the 1025 points of A, then the 1025 points of B.
void BasicRenderDNG::BuildEncodedCurveLuts(int colorSpaceCode,
                                           std::vector<float>& P,
                                           std::vector<float>& Q,
                                           uint32_t n,
                                           std::vector<float> const& curvePair)
{
    char const* const who = "BasicRenderDNG::BuildEncodedCurveLuts";
    if (n == 0)
        return;
    RequireEntries(who, curvePair.size(), 2 * kCurvePoints, 2 * kCurvePoints);
    if (n < 2)
        throw std::invalid_argument(std::string(who) + ": needs at least two entries");
    CodingTables local;
    if (n != kSharedTableEntries)
        local = BuildCodingTables(colorSpaceCode, n);
    // Binds a reference to one of two existing objects, so the large shared tables are not copied.
    // local stays empty when the shared ones are used.
    CodingTables const& tables = n == kSharedTableEntries ? SharedCodingTables(colorSpaceCode) : local;
    if (P.size() < n)
        P.resize(n);
    if (Q.size() < n)
        Q.resize(n);
    float const last = float(n - 1);
    float const curveLast = float(kCurvePoints - 1);
    float const* const curveA = curvePair.data();
    float const* const curveB = curvePair.data() + kCurvePoints;
    for (uint32_t j = 0; j < n; ++j)
    {
        // Rescales a decoded level to a position among the 1025 curve points: a decoded value of
        // 0.25 reads curve B at 256.
        float const u = Clamp(float(tables.D[j]) / last, 0.0f, 1.0f) * curveLast;
        Q[j] = Clamp(ReadTable(curveB, u), 0.0f, 1.0f);
    }
    for (uint32_t k = 0; k < n; ++k)
    {
        float const v = SamplePoint(k, n) * curveLast;
        float const w = Clamp(ReadTable(curveA, v), 0.0f, 1.0f);
        // w is already limited to 0 .. 1, which keeps the position w * last inside E.
        P[k] = Clamp(ReadTable(tables.E.data(), w * last) / last, 0.0f, 1.0f);
    }
}
