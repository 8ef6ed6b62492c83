/*
 * Checks a generator that multiplies its state by 16807 modulo 2^31 - 1, along with the integer,
 * real, Gaussian and Poisson draws built on it. Expected values often come from a second generator
 * with the same state, stepped by hand with Next, so the number of raw steps a draw consumes is
 * tested as well as its result. SeedReaching runs the recurrence backwards to put a chosen state
 * next in line. Seeds are fixed, so the statistical cases give the same sums on each run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "MinimalStandardRandom.h"

namespace {

constexpr int64_t kM = 2147483647;
constexpr int64_t kInverseMultiplier = 1407677000; // 16807 * 1407677000 = 1 (mod 2^31 - 1)

// The seed whose second state is target: Seed(k) stores k + 1 and steps once.
int SeedReaching(int64_t target)
{
    // Multiplying by the inverse undoes one step. Two are undone, one for the draw in the test and
    // one for the step inside Seed. Both factors are below 2^31, so the products fit into 64 bits.
    int64_t const previous = (target * kInverseMultiplier) % kM;
    int64_t const stored = (previous * kInverseMultiplier) % kM;
    return static_cast<int>(stored - 1);
}

} // namespace

TEST(MinimalStandardRandom, ClassicSequence)
{
    MinimalStandardRandom r(0);
    // Seed 0 is stored as 1, and the single step gives 1 * 16807. The next draw is 16807 squared,
    // still below the modulus.
    EXPECT_EQ(r.State(), 16807);
    MinimalStandardRandom first(0);
    EXPECT_EQ(first.Next(), 282475249);
    for (int i = 0; i < 9999; ++i)
        r.Next();
    EXPECT_EQ(r.State(), 1043618065);
}

TEST(MinimalStandardRandom, SeedsFoldIntoTheStateRange)
{
    MinimalStandardRandom a(0);
    // This seed plus 1 equals the modulus, which is 0 as a remainder. Multiplication could not
    // leave 0, so the seed has to share the sequence of seed 0.
    MinimalStandardRandom b(2147483646);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.Next(), b.Next());
    MinimalStandardRandom c(-1); // stored as 2147483646, then one step
    // The stored value is -1 modulo 2^31 - 1, so one step gives -16807, which is the modulus minus
    // 16807.
    EXPECT_EQ(c.State(), 2147483647 - 16807);
    MinimalStandardRandom d(INT_MIN);
    EXPECT_GE(d.State(), 1);
    c.Seed(0);
    EXPECT_EQ(c.State(), 16807);
}

TEST(MinimalStandardRandom, RealDraws)
{
    MinimalStandardRandom r(42);
    for (int i = 0; i < 100000; ++i) {
        // States run from 1 to 2^31 - 2 and are divided by 2^31 - 1, so neither end is reached.
        double const u = r.NextDouble();
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    MinimalStandardRandom s(1);
    // Steps a temporary copy, so s has not moved when NextDouble draws the same state.
    int32_t const next = MinimalStandardRandom(s).Next();
    EXPECT_DOUBLE_EQ(s.NextDouble(2.0, 4.0), 2.0 + next / 2147483647.0 * 2.0);

    // States above 2147483584 round up to 2^31 in float.
    MinimalStandardRandom top(SeedReaching(2147483600));
    // Unlike the double draw, the float draw can therefore return its upper end.
    EXPECT_EQ(top.NextFloat(), 1.0f);
    EXPECT_EQ(top.State(), 2147483600);
    // The state is 2^30, half of the range, so the draw falls midway between 10 and 20.
    MinimalStandardRandom f(SeedReaching(1073741824));
    EXPECT_EQ(f.NextFloat(10.f, 20.f), 15.f);
}

TEST(MinimalStandardRandom, IntegerAndVectorDraws)
{
    MinimalStandardRandom r(SeedReaching(1000));
    MinimalStandardRandom copy(r);
    EXPECT_EQ(r.NextInt(7), 1000 % 7);
    // The span is 20, and 1000 % 20 is 0, so the result is the low end.
    EXPECT_EQ(copy.NextInt(-10, 10), -10 + 1000 % 20);

    MinimalStandardRandom v(3);
    MinimalStandardRandom w(v);
    Vector2<int> const iv = v.NextVector(Vector2<int>(10, 100));
    // The x component takes the first draw and y the second; swapping them would change seeded
    // results.
    int32_t const s1 = w.Next();
    int32_t const s2 = w.Next();
    EXPECT_EQ(iv, Vector2<int>(s1 % 10, s2 % 100));
    Vector2<double> const dv = v.NextVector(Vector2<double>(2.0, 3.0));
    int32_t const s3 = w.Next();
    int32_t const s4 = w.Next();
    EXPECT_DOUBLE_EQ(dv.x, s3 / 2147483647.0 * 2.0);
    EXPECT_DOUBLE_EQ(dv.y, s4 / 2147483647.0 * 3.0);
}

TEST(MinimalStandardRandom, DegenerateLimitsReturnTheLowEnd)
{
    MinimalStandardRandom r(9);
    MinimalStandardRandom copy(r);
    EXPECT_EQ(r.NextInt(0), 0);
    EXPECT_EQ(r.NextInt(5, 5), 5);
    EXPECT_EQ(r.NextVector(Vector2<int>(0, 0)), Vector2<int>(0, 0));
    // They still consume their draws, so the sequence stays aligned.
    for (int i = 0; i < 4; ++i)
        copy.Next();
    // Two integer draws and two vector components make the four steps that copy took.
    EXPECT_EQ(r.State(), copy.State());
    for (int i = 0; i < 1000; ++i) {
        // The span is 4294967295, too large for an int, and the upper end stays exclusive.
        int const x = r.NextInt(INT_MIN, INT_MAX);
        ASSERT_LT(x, INT_MAX);
    }
}

TEST(MinimalStandardRandom, Chances)
{
    MinimalStandardRandom r(5);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_FALSE(r.NextBool(0.0));
        ASSERT_TRUE(r.NextBool(1.0));
    }
}

TEST(MinimalStandardRandom, GaussianPairsShareOneDraw)
{
    MinimalStandardRandom r(11);
    // One computation yields two values: this call returns the first and keeps the other, which
    // the next call scales to 10 + 2z without advancing the state.
    double const a = r.NextGaussian();
    int32_t const afterPair = r.State();
    double const b = r.NextGaussian(10.0, 2.0);
    EXPECT_EQ(r.State(), afterPair);
    EXPECT_NE(a, (b - 10.0) / 2.0);

    // Reseeding keeps the waiting spare.
    MinimalStandardRandom s(11);
    // Seeded like r, so the waiting value is the same one that produced b.
    s.NextGaussian();
    s.Seed(99);
    EXPECT_DOUBLE_EQ(s.NextGaussian(10.0, 2.0), b);

    MinimalStandardRandom m(123);
    double sum = 0, sumSq = 0;
    int const n = 200000;
    for (int i = 0; i < n; ++i) {
        double const z = m.NextGaussian();
        sum += z;
        sumSq += z * z;
    }
    // The standard error over 200000 samples is about 0.0022, so the tolerance is more than four
    // of them.
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    EXPECT_NEAR(sumSq / n, 1.0, 0.02);
}

TEST(MinimalStandardRandom, Poisson)
{
    MinimalStandardRandom r(4);
    MinimalStandardRandom copy(r);
    // The limit e^0 is 1, and the first uniform is below it, so the count is 0 after exactly one
    // draw.
    EXPECT_EQ(r.NextPoisson(0.0), 0);
    copy.Next();
    EXPECT_EQ(r.State(), copy.State());

    MinimalStandardRandom m(77);
    double sum = 0;
    for (int i = 0; i < 100000; ++i)
        sum += m.NextPoisson(4.0);
    EXPECT_NEAR(sum / 100000, 4.0, 0.05);
}

TEST(MinimalStandardRandom, PoissonMultipliesUniformsWhileItsLimitIsAboveZero)
{
    // The product of uniforms, step by step, for every mean whose e^-mean is
    // not 0: large means too, so seeded sequences stay those of the method.
    for (double mean : {4.0, 600.0, 708.0, 740.0}) {
        MinimalStandardRandom r(31);
        MinimalStandardRandom reference(r);
        for (int i = 0; i < 50; ++i) {
            double const limit = std::exp(-mean);
            double product = 1.0;
            // Starts at -1 because the draw that takes the product below the limit is not counted:
            // three draws mean a result of 2.
            int count = -1;
            do {
                product *= reference.Next() / 2147483647.0;
                ++count;
            } while (limit <= product);
            ASSERT_EQ(r.NextPoisson(mean), count) << mean << " draw " << i;
            ASSERT_EQ(r.State(), reference.State()) << mean << " draw " << i;
        }
    }
}

TEST(MinimalStandardRandom, PoissonWithHugeMeansTerminates)
{
    MinimalStandardRandom r(8);
    // For these means e^-mean underflows to 0 in double. A product that underflows too would still
    // satisfy limit <= product, so the plain loop would not end.
    for (double mean : {746.0, 800.0, 1e4, 1e6}) {
        double sum = 0;
        for (int i = 0; i < 2000; ++i) {
            int const k = r.NextPoisson(mean);
            ASSERT_GE(k, 0);
            sum += k;
        }
        // Allows four standard errors of the mean plus 1; for a mean of 1e4 that is about 9.9.
        EXPECT_NEAR(sum / 2000, mean, 4 * std::sqrt(mean / 2000) + 1) << mean;
    }
    // Results too large for an int are held at INT_MAX, while NaN and negative means count as 0.
    EXPECT_EQ(r.NextPoisson(std::numeric_limits<double>::infinity()), INT_MAX);
    EXPECT_EQ(r.NextPoisson(1e300), INT_MAX);
    EXPECT_EQ(r.NextPoisson(std::nan("")), 0);
    EXPECT_EQ(r.NextPoisson(-3.0), 0);
}
