/*
 * Moves lines of samples into a buffer of interleaved doubles, runs a third-order recursion over
 * it forwards and backwards, and rounds the results back into lines. Load, Recurse and Store are
 * used in that order and must be given the same lane count, which is the distance between a lane's
 * successive samples in the buffer. The work goes four values at a time with scalar loops for the
 * remainder, and both must compute alike, or a line's result would depend on its lane.
 */
#include "BlurLanes.h"

#include <algorithm>

#include "RowClones.h"
#include "SampleTraits.h"

namespace amplon {

namespace {

// Each of these types holds four elements, the same number as kWidth, so a conversion between them
// keeps its lanes. The widths and kWidth can only change together.
typedef double Doubles __attribute__((vector_size(32)));
typedef int32_t Ints __attribute__((vector_size(16)));
typedef float Floats __attribute__((vector_size(16)));
constexpr int kWidth = 4;
// Lines are moved this many samples at a time: the lanes' writes of one
// stretch stay in the first-level cache.
constexpr int kStretch = 16;

// Samples is exactly four samples wide (4, 8 or 16 bytes), so copying sizeof(Samples) never
// touches a fifth sample beyond the end of a line.
template <typename T>
struct LaneVectors;
template <>
struct LaneVectors<unsigned char>
{
    typedef uint8_t Samples __attribute__((vector_size(4)));
};
template <>
struct LaneVectors<unsigned short>
{
    typedef uint16_t Samples __attribute__((vector_size(8)));
};
template <>
struct LaneVectors<float>
{
    typedef float Samples __attribute__((vector_size(16)));
};

// FromReal of four values at once, written out in one body (vectors are
// not passed between functions by value: the two forms differ in how they
// are).
template <typename T>
__attribute__((always_inline)) inline void RoundVector(Doubles const& v, T* to)
{
    typename LaneVectors<T>::Samples out;
    if constexpr (SampleTraits<T>::kInteger)
    {
        // RoundedInRange: v + 0.5, 0 unless above 0 (NaN too), at most full.
        double const f = double(SampleTraits<T>::kFullScale);
        Doubles const zero = {0.0, 0.0, 0.0, 0.0};
        Doubles const half = {0.5, 0.5, 0.5, 0.5};
        Doubles const full = {f, f, f, f};
        // The conversion to Ints below truncates, so adding a half first rounds to nearest: 99.5
        // becomes 100.0 and then 100, while -0.7 becomes -0.2 and is raised to 0.
        Doubles const r = v + half;
        Doubles const positive = r > zero ? r : zero;
        // The limits have to be applied before the conversion, as a double outside the range of an
        // int has no defined result there.
        Doubles const c = positive < full ? positive : full;
        out = __builtin_convertvector(__builtin_convertvector(c, Ints), typename LaneVectors<T>::Samples);
    }
    else
    {
        out = __builtin_convertvector(v, Floats);
    }
    // A copy and not a vector assignment, because the target need not be aligned for a vector.
    __builtin_memcpy(to, &out, sizeof out);
}

// Takes four neighbouring lanes of one buffer row and writes four consecutive samples.
template <typename T>
__attribute__((always_inline)) inline void RoundFour(double const* from, T* to)
{
    Doubles v;
    __builtin_memcpy(&v, from, sizeof v);
    RoundVector(v, to);
}

// Four vectors of four as the rows of a matrix, turned into its columns.
__attribute__((always_inline)) inline void Transpose(Doubles& a, Doubles& b, Doubles& c, Doubles& d)
{
    // shufflevector, not shuffle: gcc and clang both have it.
    Doubles const ab0 = __builtin_shufflevector(a, b, 0, 4, 2, 6), ab1 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    // After these two steps ab0 is a0 b0 a2 b2, ab1 is a1 b1 a3 b3, and cd0 and cd1 are the same
    // for c and d. All four are ready before a is overwritten, since the arguments are references.
    Doubles const cd0 = __builtin_shufflevector(c, d, 0, 4, 2, 6), cd1 = __builtin_shufflevector(c, d, 1, 5, 3, 7);
    // Joins the halves: a becomes a0 b0 c0 d0, b becomes a1 b1 c1 d1, and so on. Doing it twice
    // restores the input, so loading and storing share this function.
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    c = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

// Lines of consecutive samples (a plane's rows) are moved four lines by
// four samples at a time, over runs of this many samples, whose rows of
// lanes stay in the first-level cache.
constexpr int kRun = 64;

// Calls block(c, k) for the blocks of four lines from c by four samples
// from k that count lines of length samples hold whole; c4 and k4: where
// they end.
template <typename Block>
__attribute__((always_inline)) inline void FourByFour(int count, int length, int& c4, int& k4, Block const& block)
{
    c4 = count / kWidth * kWidth;
    k4 = length / kWidth * kWidth;
    for (int k0 = 0; k0 < k4; k0 += kRun)
    {
        int const k1 = std::min(k4, k0 + kRun);
        for (int c = 0; c < c4; c += kWidth)
            for (int k = k0; k < k1; k += kWidth)
                block(c, k);
    }
}

// Picks its path by the layout: across 1 converts whole rows of lanes, along 1 transposes blocks
// of four by four, and other steps go sample by sample. count must not exceed lanes; lanes from
// count upwards are not written.
template <typename T>
__attribute__((always_inline)) inline void LoadLines(T const* line, int64_t across, int64_t along, int count,
                                                     int length, double* to, int lanes)
{
    int64_t const L = lanes;
    if (across == 1)
    {
        // Lines side by side: a row of lanes is one run of samples.
        for (int k = 0; k < length; ++k)
        {
            T const* s = line + int64_t(k) * along;
            double* t = to + int64_t(k) * L;
            int c = 0;
            for (; c + kWidth <= count; c += kWidth)
            {
                typename LaneVectors<T>::Samples in;
                __builtin_memcpy(&in, s + c, sizeof in);
                Doubles const d = __builtin_convertvector(in, Doubles);
                __builtin_memcpy(t + c, &d, sizeof d);
            }
            for (; c < count; ++c)
                t[c] = double(s[c]);
        }
        return;
    }
    int c4 = 0, k4 = 0;
    if (along == 1)
        FourByFour(count, length, c4, k4, [&](int c, int k) {
            // Reads four samples from each of four lines; transposed, they are four buffer rows,
            // each holding one sample of every line, and these lie L doubles apart.
            T const* s = line + int64_t(c) * across;
            typename LaneVectors<T>::Samples in[4];
            for (int j = 0; j < 4; ++j)
                __builtin_memcpy(&in[j], s + int64_t(j) * across + k, sizeof in[j]);
            Doubles a = __builtin_convertvector(in[0], Doubles), b = __builtin_convertvector(in[1], Doubles);
            Doubles c2 = __builtin_convertvector(in[2], Doubles), d = __builtin_convertvector(in[3], Doubles);
            Transpose(a, b, c2, d);
            double* t = to + int64_t(k) * L + c;
            __builtin_memcpy(t, &a, sizeof a);
            __builtin_memcpy(t + L, &b, sizeof b);
            __builtin_memcpy(t + 2 * L, &c2, sizeof c2);
            __builtin_memcpy(t + 3 * L, &d, sizeof d);
        });
    // What the blocks of four left: the last samples of their lines, then
    // the lines after them.
    for (int k0 = c4 == count ? k4 / kStretch * kStretch : 0; k0 < length; k0 += kStretch)
    {
        int const k1 = std::min(length, k0 + kStretch);
        for (int c = 0; c < count; ++c)
        {
            T const* s = line + int64_t(c) * across;
            double* t = to + c;
            for (int k = c < c4 ? std::max(k0, k4) : k0; k < k1; ++k)
                t[int64_t(k) * L] = double(s[int64_t(k) * along]);
        }
    }
}

// Mirrors LoadLines path by path. The buffer is only read, and lanes from count upwards are
// dropped.
template <typename T>
__attribute__((always_inline)) inline void StoreLines(double const* from, int lanes, int count, int length, T* line,
                                                      int64_t across, int64_t along)
{
    int64_t const L = lanes;
    if (across == 1)
    {
        for (int k = 0; k < length; ++k)
        {
            double const* f = from + int64_t(k) * L;
            T* s = line + int64_t(k) * along;
            int c = 0;
            for (; c + kWidth <= count; c += kWidth)
                RoundFour(f + c, s + c);
            // FromReal has to round as RoundVector does, since the position in the row alone
            // decides which of them a sample gets.
            for (; c < count; ++c)
                s[c] = SampleTraits<T>::FromReal(f[c]);
        }
        return;
    }
    int c4 = 0, k4 = 0;
    if (along == 1)
    {
        FourByFour(count, length, c4, k4, [&](int c, int k) {
            T* s = line + int64_t(c) * across;
            double const* f = from + int64_t(k) * L + c;
            Doubles a, b, c2, d;
            __builtin_memcpy(&a, f, sizeof a);
            __builtin_memcpy(&b, f + L, sizeof b);
            __builtin_memcpy(&c2, f + 2 * L, sizeof c2);
            __builtin_memcpy(&d, f + 3 * L, sizeof d);
            // Turns four buffer rows back into four lines: a now holds samples k to k + 3 of line
            // c, b those of line c + 1.
            Transpose(a, b, c2, d);
            RoundVector(a, s + k);
            RoundVector(b, s + across + k);
            RoundVector(c2, s + 2 * across + k);
            RoundVector(d, s + 3 * across + k);
        });
        if (c4 == count && k4 == length)
            return;
    }
    // Rounded a row of up to kGroup lanes at a time into rows, then moved
    // to the lines (but for what the blocks of four wrote).
    constexpr int kGroup = 32;
    // Room for 16 rows of 32 lanes, 512 samples; a group narrower than kGroup still uses rows
    // kGroup apart.
    T rows[kStretch * kGroup];
    for (int c0 = 0; c0 < count; c0 += kGroup)
    {
        int const group = std::min(kGroup, count - c0);
        // A group whose lines all went through the blocks starts at the stretch that contains k4;
        // any other starts at 0. With 42 lines c4 is 40: lanes 0 to 31 need only their tails, but
        // the second group, 32 to 41, includes two lines that no block wrote.
        for (int k0 = c0 + group <= c4 ? k4 / kStretch * kStretch : 0; k0 < length; k0 += kStretch)
        {
            int const k1 = std::min(length, k0 + kStretch);
            for (int k = k0; k < k1; ++k)
            {
                double const* f = from + int64_t(k) * L + c0;
                T* r = rows + (k - k0) * kGroup;
                int c = 0;
                for (; c + kWidth <= group; c += kWidth)
                    RoundFour(f + c, r + c);
                for (; c < group; ++c)
                    r[c] = SampleTraits<T>::FromReal(f[c]);
            }
            for (int c = 0; c < group; ++c)
            {
                T* s = line + int64_t(c0 + c) * across;
                // Such a mixed group rounds all its lanes, but lines below c4 take only samples
                // from k4 on.
                for (int k = c0 + c < c4 ? std::max(k0, k4) : k0; k < k1; ++k)
                    s[int64_t(k) * along] = rows[(k - k0) * kGroup + c];
            }
        }
    }
}

// c[0] to c[2] weigh the results one, two and three steps back, and c[3] the input, which is added
// outside the scaling by d. The three rows before padding must be set beforehand, so padding is at
// least 3. For example, with c = {1, 0, 0, 0.5}, d = 2, division, zeros before and a constant
// input of 8, the results are 4, 6, 7 and so on towards 8.
template <bool Divide>
__attribute__((always_inline)) inline void RecurseLanes(double* f, double* g, int padding, int end, int lanes,
                                                        double const c[4], double d)
{
    int64_t const L = lanes;
    Doubles const c1 = {c[0], c[0], c[0], c[0]}, c2 = {c[1], c[1], c[1], c[1]};
    Doubles const c3 = {c[2], c[2], c[2], c[2]}, cB = {c[3], c[3], c[3], c[3]};
    Doubles const dv = {d, d, d, d};
    // With 10 lanes, 8 go through vectors and 2 through the scalar loop, which keeps the same
    // order of additions because another order could change the last bits.
    int64_t const vectorLanes = L / kWidth * kWidth;
    for (int k = padding; k < end; ++k)
    {
        double* fk = f + k * L;
        int64_t i = 0;
        for (; i < vectorLanes; i += kWidth)
        {
            Doubles x3, x2, x1, x0;
            __builtin_memcpy(&x3, fk + i - 3 * L, sizeof x3);
            __builtin_memcpy(&x2, fk + i - 2 * L, sizeof x2);
            __builtin_memcpy(&x1, fk + i - L, sizeof x1);
            // Row k still holds its input, while the three rows before it already hold results;
            // this is what lets the pass work in place and forces k to run upwards.
            __builtin_memcpy(&x0, fk + i, sizeof x0);
            Doubles const sum = c3 * x3 + (c2 * x2 + c1 * x1);
            Doubles const v = (Divide ? sum / dv : sum * dv) + cB * x0;
            __builtin_memcpy(fk + i, &v, sizeof v);
        }
        for (; i < L; ++i)
        {
            double const sum = c[2] * fk[i - 3 * L] + (c[1] * fk[i - 2 * L] + c[0] * fk[i - L]);
            fk[i] = (Divide ? sum / d : sum * d) + c[3] * fk[i];
        }
    }
    // The backward pass reads three later rows of g, so the last three must exist before it
    // starts.
    for (int64_t i = (end - 3) * L; i < end * L; ++i)
        g[i] = f[i];
    // Runs downwards from the fourth row from the end, with f's forward results as input and g's
    // later rows as the earlier results. Rows of g before padding are not written by this loop.
    for (int k = end - 4; k >= padding; --k)
    {
        double* gk = g + k * L;
        double const* fk = f + k * L;
        int64_t i = 0;
        for (; i < vectorLanes; i += kWidth)
        {
            Doubles x3, x2, x1, x0;
            __builtin_memcpy(&x3, gk + i + 3 * L, sizeof x3);
            __builtin_memcpy(&x2, gk + i + 2 * L, sizeof x2);
            __builtin_memcpy(&x1, gk + i + L, sizeof x1);
            __builtin_memcpy(&x0, fk + i, sizeof x0);
            Doubles const sum = c3 * x3 + (c2 * x2 + c1 * x1);
            Doubles const v = (Divide ? sum / dv : sum * dv) + cB * x0;
            __builtin_memcpy(gk + i, &v, sizeof v);
        }
        for (; i < L; ++i)
        {
            double const sum = c[2] * gk[i + 3 * L] + (c[1] * gk[i + 2 * L] + c[0] * gk[i + L]);
            gk[i] = (Divide ? sum / d : sum * d) + c[3] * fk[i];
        }
    }
}

} // namespace

// The overloads give each sample type a plain function to carry LV_ROW_CLONES; the template is
// forced inline, so its loops are compiled as part of that function.
LV_ROW_CLONES void BlurLanes::Load(unsigned char const* line, int64_t across, int64_t along, int count,
                                        int length, double* to, int lanes)
{
    LoadLines(line, across, along, count, length, to, lanes);
}

LV_ROW_CLONES void BlurLanes::Load(unsigned short const* line, int64_t across, int64_t along, int count,
                                        int length, double* to, int lanes)
{
    LoadLines(line, across, along, count, length, to, lanes);
}

LV_ROW_CLONES void BlurLanes::Load(float const* line, int64_t across, int64_t along, int count, int length,
                                        double* to, int lanes)
{
    LoadLines(line, across, along, count, length, to, lanes);
}

LV_ROW_CLONES void BlurLanes::Store(double const* from, int lanes, int count, int length, unsigned char* line,
                                         int64_t across, int64_t along)
{
    StoreLines(from, lanes, count, length, line, across, along);
}

LV_ROW_CLONES void BlurLanes::Store(double const* from, int lanes, int count, int length, unsigned short* line,
                                         int64_t across, int64_t along)
{
    StoreLines(from, lanes, count, length, line, across, along);
}

LV_ROW_CLONES void BlurLanes::Store(double const* from, int lanes, int count, int length, float* line,
                                         int64_t across, int64_t along)
{
    StoreLines(from, lanes, count, length, line, across, along);
}

LV_ROW_CLONES void BlurLanes::Recurse(double* f, double* g, int padding, int end, int lanes, double const c[4],
                                           double d, bool divide)
{
    // Chosen once per call, so the inner loops carry no test. Dividing by d and multiplying by its
    // reciprocal can differ in the last bit, so the two forms are not interchangeable.
    if (divide)
        RecurseLanes<true>(f, g, padding, end, lanes, c, d);
    else
        RecurseLanes<false>(f, g, padding, end, lanes, c, d);
}

} // namespace amplon
