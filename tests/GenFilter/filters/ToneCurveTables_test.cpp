#include "ToneCurveTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

struct Tables
{
    Tables() { GetToneCurveTables(forward, inverse); }
    std::shared_ptr<std::vector<int>> forward;
    std::shared_ptr<std::vector<int>> inverse;
};

TEST(ToneCurveTables, ForwardTableMatchesTheCurve)
{
    Tables t;
    ASSERT_EQ(t.forward->size(), 65536u);
    EXPECT_EQ((*t.forward)[0], 0);
    EXPECT_EQ((*t.forward)[65535], 65535);
    EXPECT_EQ((*t.forward)[32768], 53228);
    EXPECT_NEAR(ToneEncode(0.5f), 0.8122f, 0.0001f);
    EXPECT_EQ(ToneEncode(0.0f), 0.0f);
    // The two pieces meet at the joint.
    float const below = 0.196077f;
    float const above = 0.196078f;
    EXPECT_NEAR(ToneEncode(below), ToneEncode(above), 1e-4f);
    EXPECT_NEAR(ToneEncode(above), 0.4196f, 1e-3f);
}

TEST(ToneCurveTables, BothTablesRiseAndInvertEachOther)
{
    Tables t;
    std::vector<int> const& f = *t.forward;
    std::vector<int> const& inv = *t.inverse;
    ASSERT_EQ(inv.size(), 65536u);
    EXPECT_EQ(inv[0], 0);
    EXPECT_EQ(inv[65535], 65535);
    for (size_t i = 1; i < f.size(); ++i)
    {
        ASSERT_LE(f[i - 1], f[i]) << i;
        ASSERT_LE(inv[i - 1], inv[i]) << i;
    }
    // Every forward value comes back through the inverse to within one step:
    // of the index where the curve is steep, of the value where it is flat.
    for (size_t i = 0; i < f.size(); ++i)
    {
        int const v = f[i];
        int const back = inv[size_t(v)];
        bool const near = std::abs(back - int(i)) <= 1 || std::abs(f[size_t(back)] - v) <= 1;
        ASSERT_TRUE(near) << i << " -> " << v << " -> " << back;
    }
}

TEST(ToneCurveTables, ConcurrentFirstCallersShareOneBuild)
{
    Tables a, b;
    std::thread other([&] { GetToneCurveTables(b.forward, b.inverse); });
    GetToneCurveTables(a.forward, a.inverse);
    other.join();
    EXPECT_EQ(a.forward.get(), b.forward.get());
    EXPECT_EQ(a.inverse.get(), b.inverse.get());
}

}  // namespace
