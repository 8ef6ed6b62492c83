/*
 * Checks how FillMaskSolid writes a 16-bit mask, evenly by its density or per pixel by a weight
 * image, and how it is read from and written to JSON, text and bytes. Further tests cover copying
 * strokes through cloneStroke and the text form, comparison and setters of BrushStroke. Fills
 * change the mask in place, so later expectations in a test start from earlier results.
 */
#include "FillMaskSolid.h"

#include "BrushStroke.h"
#include "SingleChannelImage.h"

#include <QDataStream>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Reports whatever kind number it is given without being the class that belongs to it, so
// cloneStroke cannot go by a plausible number alone.
struct WrongKind : Stroke
{
    explicit WrongKind(int k) : kind(k) {}
    int type() const override { return kind; }
    int kind;
};

} // namespace

TEST(FillMaskSolid, FillsTheMaskAtItsDensity)
{
    SingleChannelImage<unsigned short> mask(IntRect(2, 3, 6, 5));
    ASSERT_EQ(mask.maxValue, 32768);
    FillMaskSolid fill;
    // 30 percent of 32768 is 9830.4, cut to 9830. Erasing then gives 32768 - 9830 = 22938, where
    // cutting 70 percent directly would give 22937.
    fill.setDensity(30);
    fill.fill(mask);
    EXPECT_TRUE(mask.IsUniform(9830));
    fill.setErasing(true);
    fill.fill(mask);
    EXPECT_TRUE(mask.IsUniform(22938));
    // A density beyond full stays within the mask's range.
    fill.setErasing(false);
    fill.setDensity(250);
    fill.fill(mask);
    EXPECT_TRUE(mask.IsUniform(32768));
}

TEST(FillMaskSolid, WeightedFillAddsOrTakesAwayByTheWeight)
{
    IntRect const area(0, 0, 4, 1);
    auto weights = std::make_shared<SingleChannelImage<float>>(area);
    // The NaN weight must leave its pixel as it was, just as a weight of 0 does.
    float const w[] = {0.0f, 0.25f, 1.0f, std::nanf("")};
    for (int x = 0; x < 4; ++x)
        *weights->SampleAt(x, 0) = w[x];
    SingleChannelImage<unsigned short> mask(area);
    for (int x = 0; x < 4; ++x)
        *mask.SampleAt(x, 0) = 1000;
    FillMaskSolid fill;
    fill.setDensity(10);  // no part in the weighted fill
    fill.fillWeighted(mask, weights);
    // m + trunc((32768 - m) x w)
    EXPECT_EQ(*mask.SampleAt(0, 0), 1000);
    EXPECT_EQ(*mask.SampleAt(1, 0), 1000 + 7942);
    EXPECT_EQ(*mask.SampleAt(2, 0), 32768);
    EXPECT_EQ(*mask.SampleAt(3, 0), 1000);
    // Erasing goes on from the mask just filled: 8942 x 0.75 = 6706.5, cut to 6706.
    fill.setErasing(true);
    fill.fillWeighted(mask, weights);
    // trunc(m x (1 - w))
    EXPECT_EQ(*mask.SampleAt(1, 0), 6706);
    EXPECT_EQ(*mask.SampleAt(2, 0), 0);
    // Without weights the call leaves the mask alone.
    fill.fillWeighted(mask, nullptr);
    EXPECT_EQ(*mask.SampleAt(1, 0), 6706);
}

TEST(FillMaskSolid, TextJsonAndBytes)
{
    FillMaskSolid fill;
    EXPECT_EQ(fill.toString(), QStringLiteral("[[100,0,0]],"));
    fill.fromJson(QJsonArray{70});
    EXPECT_EQ(fill.density(), 70);
    EXPECT_EQ(fill.podIndex(), 0);
    fill.fromJson(QJsonArray{40, 3, 1});
    EXPECT_EQ(fill.toString(), QStringLiteral("[[40,3,1]],"));
    fill.fromJson(QJsonValue(5));
    // Neither number fits an int, so both read as 0 and replace the earlier 40 and 3.
    fill.fromJson(QJsonArray{1.5, 1e300});
    EXPECT_EQ(fill.density(), 0);
    EXPECT_EQ(fill.podIndex(), 0);
    QByteArray expected;
    QDataStream(&expected, QIODevice::WriteOnly) << qint32(0);
    EXPECT_EQ(fill.toLocal8Bit(), expected);
}

TEST(CloneStroke, CopiesKnownKindsOnly)
{
    FillMaskSolid fill;
    fill.setDensity(44);
    // The caller owns the returned copy, hence the unique_ptr.
    std::unique_ptr<Stroke> copy(cloneStroke(fill));
    ASSERT_TRUE(copy);
    EXPECT_EQ(static_cast<FillMaskSolid&>(*copy).density(), 44);
    EXPECT_EQ(cloneStroke(WrongKind(0)), nullptr);
    EXPECT_EQ(cloneStroke(WrongKind(7)), nullptr);
}

TEST(BrushStrokeForms, LegacyTextAndFuzzyPoints)
{
    BrushStroke const legacy(QStringLiteral("(1,0.25,20,30)[0.5,0.5,0.25,0.75]"));
    EXPECT_TRUE(legacy.isErasing());
    EXPECT_FLOAT_EQ(float(legacy.width()), 0.25f);
    EXPECT_EQ(legacy.points().size(), 2);
    // No ")": nothing is read.
    BrushStroke broken(QStringLiteral("(1,0.25,20,30"));
    EXPECT_EQ(broken, BrushStroke());
    broken.fromLegacyString(QStringLiteral(")"));
    EXPECT_EQ(broken, BrushStroke());

    BrushStroke a(QPolygonF(QVector<QPointF>{{0.5, 0.0}}));
    // The y values compare 0 with 1e-13, which a purely relative tolerance would call different.
    BrushStroke b(QPolygonF(QVector<QPointF>{{0.5 + 1e-14, 1e-13}}));
    EXPECT_EQ(a, b);
    BrushStroke c(QPolygonF(QVector<QPointF>{{0.5 + 1e-9, 0.0}}));
    EXPECT_NE(a, c);

    BrushStroke made(true, 20, 30, QPointF(0.1, 0.2), 4, 0.5);
    EXPECT_EQ(made.points().size(), 1);
    EXPECT_EQ(made.podIndex(), 4);
    // The setters take floats but cut towards zero, so -3.7 becomes -3 and not -4.
    made.setFeathering(12.9f);
    made.setPressure(-3.7f);
    EXPECT_EQ(made.feathering(), 12);
    EXPECT_EQ(made.pressure(), -3);
    DoubleRect const r = made.boundingDoubleRect(IntRect(0, 0, 100, 100));
    QRectF const q = made.boundingRect(IntRect(0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(r.right, q.x() + q.width());
}
