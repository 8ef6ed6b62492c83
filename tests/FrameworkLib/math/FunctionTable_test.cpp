#include "FunctionTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

TEST(FunctionTable, InitRefusesAndLeavesTheTableAlone)
{
    FunctionTable t;
    EXPECT_FALSE(t.hasData());
    EXPECT_EQ(t.length, 4096);
    EXPECT_FALSE(t.fillIdentity());
    EXPECT_TRUE(t.smooth(5));  // nothing to smooth
    EXPECT_FALSE(t.init(1000, 0.0f, 1.0f));
    EXPECT_FALSE(t.init(2000, 1.0f, 1.0f));
    EXPECT_FALSE(t.hasData());
    ASSERT_TRUE(t.init(7200, 5000.0f, 24000.0f));
    EXPECT_FLOAT_EQ(t.step, 19000.0f / 7199.0f);
    EXPECT_EQ(int(t.indexOf(15526.068f)), 3988);
    EXPECT_FLOAT_EQ(t.valueAt(7199), 24000.0f);
}

TEST(FunctionTable, LookupInterpolatesAndHoldsTheEnds)
{
    FunctionTable t;
    ASSERT_TRUE(t.init(1001, 0.0f, 1000.0f));
    for (int i = 0; i < t.length; ++i)
        t.values[size_t(i)] = float(i * i);
    struct Case { float v, expected; } const cases[] = {
        {-5.0f, 0.0f}, {0.0f, 0.0f}, {2.5f, 6.5f}, {10.0f, 100.0f}, {999.5f, 999000.5f}, {1000.0f, 1e6f},
        {2000.0f, 1e6f}, {NAN, 0.0f}};
    for (auto const& c : cases)
        EXPECT_FLOAT_EQ(t.lookup(c.v), c.expected) << c.v;
}

TEST(FunctionTable, SmoothingAgreesWithAMirroredBoxSum)
{
    FunctionTable t;
    ASSERT_TRUE(t.init(1200, 0.0f, 1.0f));
    for (int i = 0; i < t.length; ++i)
        t.values[size_t(i)] = float(std::sin(0.05 * i) * 100.0 + i);
    std::vector<float> const before = t.values;
    for (int window : {11, 500})
    {
        t.values = before;
        ASSERT_TRUE(t.smooth(window));
        int const n = t.length;
        for (int i : {0, 1, 7, 250, 600, n - 3, n - 1})
        {
            double sum = 0.0;
            for (int j = i - window / 2; j <= i + window / 2; ++j)
            {
                int k = j < 0 ? -j : j;
                if (k >= n)
                    k = 2 * n - 2 - k;
                sum += before[size_t(k)];
            }
            EXPECT_NEAR(t.values[size_t(i)], sum / window, 1e-3) << window << " " << i;
        }
    }
    EXPECT_FALSE(t.smooth(601));
}

TEST(FunctionTable, DumpWritesEveryStrideEntry)
{
    FunctionTable t;
    ASSERT_TRUE(t.init(1001, 0.0f, 1.0f));
    ASSERT_TRUE(t.fill(0.5f));
    QTemporaryDir dir;
    QString const path = dir.filePath("table.txt");
    ASSERT_TRUE(t.dump(path, 100));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> const lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 12);  // 11 lines and the empty tail
    EXPECT_EQ(lines[1], QByteArray("\t      0.1000\t      0.1000\t      0.5000"));
    EXPECT_FALSE(t.dump(dir.filePath("missing/table.txt"), 1));
}

}  // namespace
