#include "RangeTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
void fill(RangeTable& table, std::initializer_list<float> values)
{
    ASSERT_TRUE(table.Init(int(values.size()), 0.0f, float(values.size() - 1)));
    int i = 0;
    for (float v : values)
        table.data[i++] = v;
}
}  // namespace

TEST(RangeTable, InitRefusesEmptyDomainsAndSmallSizes)
{
    RangeTable table;
    table.minimumSize = 4;
    ASSERT_TRUE(table.Init(5, 1.0f, 2.0f));
    EXPECT_FALSE(table.Init(9, 3.0f, 3.0f));
    EXPECT_FALSE(table.Init(3, 0.0f, 1.0f));
    EXPECT_EQ(table.size, 5);
    EXPECT_EQ(table.min, 1.0f);
    EXPECT_EQ(table.step, 0.25f);
    ASSERT_TRUE(table.fillIdentity());
    EXPECT_EQ(table.Lookup(1.375f), 1.375f);
    EXPECT_EQ(table.Lookup(2.25f), 2.0f);   // one step above max: the last entry
    EXPECT_EQ(table.Lookup(0.75f), 0.75f);  // below min the first segment goes on
    table.release();
    EXPECT_FALSE(table.fillConstant(1.0f));
}

TEST(RangeTable, SmoothingMirrorsTheEnds)
{
    RangeTable table;
    fill(table, {0, 0, 0, 3, 0, 0, 0});
    ASSERT_TRUE(table.smooth(3));
    float const expected[7] = {0, 0, 1, 1, 1, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(table.data[i], expected[i]) << i;

    fill(table, {3, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(table.smooth(3));
    EXPECT_FLOAT_EQ(table.data[0], 1.0f);  // entries 1, 0, 1
    EXPECT_FLOAT_EQ(table.data[1], 1.0f);

    // An even width averages the width + 1 entries it sums: a constant stays.
    fill(table, {2, 2, 2, 2, 2, 2, 2, 2});
    ASSERT_TRUE(table.smooth(4));
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(table.data[i], 2.0f) << i;

    fill(table, {1, 2, 3, 4, 5});
    EXPECT_FALSE(table.smooth(3));
    EXPECT_EQ(table.data[0], 1.0f);
}

TEST(RangeTable, DumpWritesEveryStrideEntry)
{
    QTemporaryDir dir;
    RangeTable table;
    ASSERT_TRUE(table.Init(3, 0.0f, 1.0f));
    table.fillConstant(0.25f);
    QByteArray const path = dir.filePath("dump.txt").toLocal8Bit();
    ASSERT_TRUE(table.dump(path.constData(), 2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\t      0.0000\t      0.0000\t      0.2500\n"
                                         "\t      1.0000\t      1.0000\t      0.2500\n"));
    EXPECT_FALSE(table.dump(dir.filePath("no/such/dump.txt").toLocal8Bit().constData(), 1));
}
