// The histogram's drag regions and its widget: which band the pointer is on,
// what a drag asks for, the reset paths, Alt's clipping view, the bar image,
// the clipping colours and a real drag over the widget.
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "HistogramData.h"
#include "HistogramParameterControl.h"
#include "HistogramWidget.h"
#include "UiInput.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QCursor>

#include <gtest/gtest.h>

namespace {

const int Blacks = fourCharCode("20bl");
const int Shadows = fourCharCode("20sh");
const int Exposure = fourCharCode("CFex");
const int Highlights = fourCharCode("20hi");
const int Whites = fourCharCode("20wh");
const int DisplayMode = fourCharCode("BKpm");

QVector<qint64> bins(std::initializer_list<std::pair<int, qint64>> counts)
{
    QVector<qint64> v(256, 0);
    for (const auto& c : counts)
        v[c.first] = c.second;
    return v;
}

HistogramData histogramOf(const QVector<qint64>& red, const QVector<qint64>& green, const QVector<qint64>& blue)
{
    HistogramData data;
    data.setChannelHistogram(1, red);
    data.setChannelHistogram(2, green);
    data.setChannelHistogram(3, blue);
    return data;
}

class HistogramControlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    // The window's part: a change comes back as the stored value.
    void echoChanges() { QObject::connect(&control_, &ParameterControl::ValueChanged, &control_, &HistogramParameterControl::SetValueWithKey); }

    HistogramParameterControl control_;
};

TEST_F(HistogramControlTest, PercentsSelectTheFiveBandsAndNothingOutside)
{
    EXPECT_EQ(control_.GetParameterKeys(), (QVector<int>{ Blacks, Shadows, Exposure, Highlights, Whites }));
    const struct
    {
        int percent;
        int region;
    } cases[] = { { 0, 0 }, { 9, 0 }, { 10, 1 }, { 29, 1 }, { 30, 2 }, { 69, 2 }, { 70, 3 },
                  { 89, 3 }, { 90, 4 }, { 99, 4 }, { 100, -1 }, { -1, -1 } };
    QSignalSpy changed(&control_, &HistogramParameterControl::activeDragRegionChanged);
    for (const auto& c : cases) {
        control_.setActiveDragRegionAt(c.percent);
        EXPECT_EQ(control_.activeDragRegion(), c.region) << c.percent;
    }
    // 0 1 2 3 4 none: only the changes are told.
    EXPECT_EQ(changed.count(), 6);
}

TEST_F(HistogramControlTest, ADragAsksForStartPlusItsShareOfTheRangeWithinTheBounds)
{
    // value = start + (maximum - minimum) x fraction, held to the bounds.
    const struct
    {
        int percent;
        int key;
        double start;
        double fraction;
        double asked;
    } cases[] = {
        { 50, Exposure, 0.0, 0.25, 2.5 },    // 0 + 10 x 0.25
        { 50, Exposure, 0.0, 0.8, 5.0 },     // 8, held at 5
        { 50, Exposure, 1.0, -0.05, 0.5 },   // 1 - 0.5
        { 5, Blacks, -90.0, -0.5, -100.0 },  // -190, held at -100
        { 20, Shadows, 10.0, 0.1, 30.0 },    // 10 + 200 x 0.1
        { 95, Whites, 0.0, 2.0, 100.0 },
    };
    for (const auto& c : cases) {
        HistogramParameterControl control;
        control.SetValueWithKey(c.key, c.start);
        control.setActiveDragRegionAt(c.percent);
        QSignalSpy changed(&control, &ParameterControl::ValueChanged);
        control.beginDrag(false);
        control.drag(c.fraction);
        ASSERT_EQ(changed.count(), 1) << c.percent << " " << c.fraction;
        EXPECT_EQ(changed.at(0).at(0).toInt(), c.key);
        EXPECT_DOUBLE_EQ(changed.at(0).at(1).toDouble(), c.asked);
        control.endDrag();
    }
}

TEST_F(HistogramControlTest, OnlyADragTheWindowAcceptedLeavesAnUndoStepNamingItsKey)
{
    control_.SetValueWithKey(Exposure, 0.0);
    control_.setActiveDragRegionAt(40);
    QSignalSpy undo(&control_, &HistogramParameterControl::AddUndoStep);
    // The window never sent a changed value: nothing to undo.
    control_.beginDrag(false);
    control_.drag(0.3);
    control_.endDrag();
    EXPECT_EQ(undo.count(), 0);
    // A drag back to where it started asks for nothing and records nothing.
    echoChanges();
    control_.beginDrag(false);
    QSignalSpy changed(&control_, &ParameterControl::ValueChanged);
    control_.drag(0.0);
    EXPECT_EQ(changed.count(), 0);
    control_.drag(0.1);
    control_.endDrag();
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toInt(), Exposure);
    // Drag calls without a band do nothing.
    control_.setActiveDragRegionAt(-1);
    control_.beginDrag(false);
    control_.drag(0.5);
    control_.endDrag();
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(HistogramControlTest, APushedValueIsKeptSilentlyAndNamedInTheStatus)
{
    control_.setActiveDragRegionAt(50);
    control_.blockSignals(true);
    control_.SetValueWithKey(Exposure, 1.25);
    control_.SetValueWithKey(fourCharCode("CFte"), 7); // not a band's key
    // The window's blocking stays as the window set it.
    EXPECT_TRUE(control_.signalsBlocked());
    control_.blockSignals(false);
    EXPECT_EQ(control_.activeStatus(), QStringLiteral("Exposure: 1.25"));
    EXPECT_FALSE(control_.hasDefaultValues());
    control_.setActiveDragRegionAt(5);
    EXPECT_EQ(control_.activeStatus(), QStringLiteral("Blacks: 0.00"));
    control_.setActiveDragRegionAt(100);
    EXPECT_EQ(control_.activeStatus(), QString());
}

TEST_F(HistogramControlTest, ResetsSendOnlyWhatDiffersFromTheDefaults)
{
    QSignalSpy values(&control_, &ParameterControl::ValuesChanged);
    QSignalSpy value(&control_, &ParameterControl::ValueChanged);
    QSignalSpy undo(&control_, &HistogramParameterControl::AddUndoStep);
    for (int key : control_.GetParameterKeys())
        control_.SetValueWithKey(key, 0.0);
    control_.resetLuminance();
    control_.setActiveDragRegionAt(50);
    control_.resetActiveDragRegion();
    EXPECT_EQ(values.count() + value.count() + undo.count(), 0);

    control_.SetValueWithKey(Shadows, 40.0);
    control_.SetValueWithKey(Exposure, -1.5);
    control_.resetLuminance();
    ASSERT_EQ(values.count(), 1);
    const auto pairs = values.at(0).at(0).value<QList<QPair<int, QVariant>>>();
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs.at(0).first, Shadows);
    EXPECT_EQ(pairs.at(1).first, Exposure);
    EXPECT_DOUBLE_EQ(pairs.at(1).second.toDouble(), 0.0);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Reset Luminance"));

    // A double click's reset of the band under the pointer.
    control_.resetActiveDragRegion();
    ASSERT_EQ(value.count(), 1);
    EXPECT_EQ(value.at(0).at(0).toInt(), Exposure);
    EXPECT_EQ(undo.at(1).at(0).toInt(), Exposure);
}

TEST_F(HistogramControlTest, AltShowsTheBandsClippingWhileHeldAndTheDragEndRestoresIt)
{
    QWidget focus;
    focus.show();
    control_.setActiveDragRegionAt(20); // Shadows
    QSignalSpy changed(&control_, &ParameterControl::ValueChanged);
    control_.beginDrag(true);
    QTest::keyRelease(&focus, Qt::Key_Alt);
    QTest::keyPress(&focus, Qt::Key_Alt, Qt::AltModifier);
    control_.endDrag();
    // After the drag Alt is nobody's business.
    QTest::keyRelease(&focus, Qt::Key_Alt);
    const int shown[] = { fourCharCode("PVsb"), fourCharCode("BKpp"), fourCharCode("PVsb"), fourCharCode("BKpp") };
    ASSERT_EQ(changed.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(changed.at(i).at(0).toInt(), DisplayMode);
        EXPECT_EQ(changed.at(i).at(1).toInt(), shown[i]) << i;
    }
}

TEST(HistogramDataTest, ThreeEqualChannelsMakeAHistogramAndAnythingElseNone)
{
    HistogramData data;
    EXPECT_EQ(data.binCount(), 0);
    data.setChannelHistogram(1, bins({}));
    data.setChannelHistogram(2, bins({}));
    EXPECT_EQ(data.binCount(), 0);
    data.setChannelHistogram(3, QVector<qint64>(128, 0));
    EXPECT_EQ(data.binCount(), 0);
    data.setChannelHistogram(3, bins({ { 4, 10 }, { 5, 30 } }));
    EXPECT_EQ(data.binCount(), 256);
    // Over the non-zero bins: mean 20, deviation 10.
    double mean = 0;
    double deviation = 0;
    data.meanAndDeviation(3, mean, deviation);
    EXPECT_DOUBLE_EQ(mean, 20.0);
    EXPECT_DOUBLE_EQ(deviation, 10.0);
    data.meanAndDeviation(1, mean, deviation);
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(data.maximum(3), 30);
    data.clear();
    EXPECT_EQ(data.binCount(), 0);
    EXPECT_FALSE(data.hasData);
}

TEST(HistogramWidgetTest, ClippingColoursNameTheChannelsAtTheThresholds)
{
    const QVector<qint64> none = bins({});
    // Red only at level 0: shadows clip red, highlights nothing.
    HistogramData red = histogramOf(bins({ { 0, 50 } }), none, none);
    EXPECT_EQ(HistogramWidget::shadowClippedColor(red, 0.5f), 0xFF0000u);
    EXPECT_EQ(HistogramWidget::highlightClippedColor(red, 254.5f), 0u);
    // Threshold 0.5 of 255 is bin round(255 x 0.5 / 255) = round(0.5) = 1.
    EXPECT_EQ(HistogramWidget::shadowClippedColor(histogramOf(none, bins({ { 1, 3 } }), none), 0.5f), 0x00FF00u);
    EXPECT_EQ(HistogramWidget::shadowClippedColor(histogramOf(none, bins({ { 2, 3 } }), none), 0.5f), 0u);
    // White 254.5 is bin 255 alone; white 200 is bins 200..255.
    const HistogramData blue254 = histogramOf(none, none, bins({ { 254, 9 } }));
    EXPECT_EQ(HistogramWidget::highlightClippedColor(blue254, 254.5f), 0u);
    const HistogramData mixed = histogramOf(bins({ { 199, 1 } }), bins({ { 200, 1 } }), bins({ { 255, 1 } }));
    EXPECT_EQ(HistogramWidget::highlightClippedColor(mixed, 200.0f), 0x00FFFFu);
    EXPECT_EQ(HistogramWidget::highlightClippedColor(HistogramData(), 200.0f), 0u);
}

TEST(HistogramWidgetTest, AHistogramWithoutSpikesFillsTheHeightAndASpikeIsCut)
{
    // Flat 100 in every bin: mean 100, deviation 0, bound 100 = maximum.
    const QVector<qint64> flat(256, 100);
    EXPECT_EQ(HistogramWidget::displayMaximum(histogramOf(flat, flat, flat), 0), 100);
    // Bins 1..255 alternate 100 and 200, bin 0 holds 100000: the spike
    // stands far above mean + 1.6 sigma and is cut between the bound and
    // the top (bound + 0.5 sigma).
    QVector<qint64> spiky(256);
    for (int i = 0; i < 256; ++i)
        spiky[i] = i % 2 ? 100 : 200;
    spiky[0] = 100000;
    const HistogramData data = histogramOf(spiky, spiky, spiky);
    double mean = 0;
    double deviation = 0;
    data.meanAndDeviation(1, mean, deviation);
    const qint64 bound = qint64(mean + 1.6 * deviation);
    const qint64 top = qint64(double(bound) + 0.5 * deviation);
    const qint64 shown = HistogramWidget::displayMaximum(data, 1);
    EXPECT_GE(shown, bound);
    EXPECT_LE(shown, top);
    EXPECT_LT(shown, 100000);
    EXPECT_EQ(HistogramWidget::displayMaximum(data, 7), 0);
}

TEST(HistogramWidgetTest, BarsTakeTheirChannelsColoursDimmedTowardsTheLeft)
{
    const QVector<qint64> none = bins({});
    // Bin 0: red alone; bin 255: all three, full height.
    const HistogramData data = histogramOf(bins({ { 0, 10 }, { 255, 10 } }), bins({ { 255, 10 } }),
                                           bins({ { 255, 10 } }));
    const QImage image = HistogramWidget::renderHistogramImage(data, 0, 100, 1.0);
    ASSERT_EQ(image.size(), QSize(256, 100));
    // #FF3333 x 0.7 at column 0: 178, 35, 35 (truncated).
    EXPECT_EQ(image.pixel(0, 99), qRgba(178, 35, 35, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgba(178, 35, 35, 255));
    // #CCCCCC x 1.0 at the right end.
    EXPECT_EQ(image.pixel(255, 50), qRgba(204, 204, 204, 255));
    EXPECT_EQ(qAlpha(image.pixel(128, 99)), 0);
    // Green only: the mixed column shows #33FF33.
    const QImage green = HistogramWidget::renderHistogramImage(data, 2, 100, 1.0);
    EXPECT_EQ(green.pixel(255, 99), qRgba(51, 255, 51, 255));
    EXPECT_EQ(qAlpha(green.pixel(0, 99)), 0);
    // Half the count reaches half the height.
    const HistogramData half = histogramOf(bins({ { 255, 10 }, { 100, 5 } }), none, none);
    const QImage halfImage = HistogramWidget::renderHistogramImage(half, 1, 100, 1.0);
    EXPECT_NE(qAlpha(halfImage.pixel(100, 50)), 0);
    EXPECT_EQ(qAlpha(halfImage.pixel(100, 49)), 0);
}

// A 200 x 101 histogram widget in a shown window, holding the same count
// in every bin of the three channels.
HistogramWidget* shownWithAFlatHistogram(QWidget& parent)
{
    registerEditParameters();
    auto* widget = new HistogramWidget(&parent);
    widget->setGeometry(0, 0, 200, 101);
    parent.resize(200, 101);
    parent.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const QVector<qint64> flat(256, 10);
    widget->setHistogramData(histogramOf(flat, flat, flat));
    return widget;
}

TEST(HistogramWidgetTest, DraggingHalfTheWidthAcrossSpansTheBandsWholeRange)
{
    QWidget parent;
    HistogramWidget* widget = shownWithAFlatHistogram(parent);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    HistogramParameterControl* control = widget->parameterControl();
    QObject::connect(control, &ParameterControl::ValueChanged, control, &HistogramParameterControl::SetValueWithKey);
    QSignalSpy undo(control, &HistogramParameterControl::AddUndoStep);

    // Exposure lies from 30 % to 70 %; 20 px of 200 is a fifth of the range.
    UiInput::enter(widget, QPoint(100, 50));
    UiInput::mouse(widget, QEvent::MouseMove, QPoint(100, 50), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(control->activeDragRegion(), 2);
    EXPECT_TRUE(widget->isHoverActive());
    UiInput::mouse(widget, QEvent::MouseButtonPress, QPoint(100, 50), Qt::LeftButton, Qt::LeftButton);
    UiInput::mouse(widget, QEvent::MouseMove, QPoint(120, 50), Qt::NoButton, Qt::LeftButton);
    // 2 x 20 / 200 of the range -5..5.
    EXPECT_DOUBLE_EQ(control->regions().at(2).value.toDouble(), 2.0);
    // Half the width is the whole range: 12, held at 5.
    UiInput::mouse(widget, QEvent::MouseMove, QPoint(220, 50), Qt::NoButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(control->regions().at(2).value.toDouble(), 5.0);
    UiInput::mouse(widget, QEvent::MouseMove, QPoint(120, 50), Qt::NoButton, Qt::LeftButton);
    UiInput::mouse(widget, QEvent::MouseButtonRelease, QPoint(120, 50), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toInt(), Exposure);
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->resetAction()->isEnabled());

    // The far right is Whites; past the widget no band starts a drag.
    UiInput::mouse(widget, QEvent::MouseMove, QPoint(199, 50), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(control->activeDragRegion(), 4);
    QSignalSpy reset(control, &ParameterControl::ValuesChanged);
    widget->resetAction()->trigger();
    ASSERT_EQ(reset.count(), 1);
    using Pairs = QList<QPair<int, QVariant>>;
    EXPECT_EQ(reset.at(0).at(0).value<Pairs>().value(0).first, Exposure);
    EXPECT_EQ(undo.count(), 2);
}

// The usage tip comes a second after the pointer rests, once per entry,
// and never while the user has switched tool tips off, which may happen
// while the widget is up.
TEST(HistogramWidgetTest, TheUsageTipFollowsTheToolTipSwitchAsItIsNow)
{
    QWidget parent;
    HistogramWidget* widget = shownWithAFlatHistogram(parent);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    bool tipsOn = false;
    widget->setToolTipsCheck([&tipsOn] { return tipsOn; });
    const QPoint spot(100, 60);
    QCursor::setPos(widget->mapToGlobal(spot));

    UiInput::enter(widget, spot);
    UiInput::mouse(widget, QEvent::MouseMove, spot, Qt::NoButton, Qt::NoButton);
    QTest::qWait(1200);
    EXPECT_FALSE(QToolTip::isVisible());

    tipsOn = true;
    UiInput::mouse(widget, QEvent::MouseMove, spot, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_TRUE(QToolTip::text().startsWith(QLatin1String("Drag regions to adjust Shadows, Exposure, or Highlights.")));
    QToolTip::hideText();
}

TEST(HistogramWidgetTest, TheClearTimerSurvivesAnEmptyAnswerAndANewHistogramEndsIt)
{
    HistogramWidget widget;
    widget.resize(256, 101);
    const QVector<qint64> flat(256, 10);
    widget.setHistogramData(histogramOf(flat, flat, flat));
    EXPECT_FALSE(widget.histogramImage().isNull());
    widget.startClearTimer();
    widget.setHistogramData(HistogramData());
    EXPECT_TRUE(widget.isClearPending());
    EXPECT_TRUE(widget.hasData());
    widget.setHistogramData(histogramOf(flat, flat, flat));
    EXPECT_FALSE(widget.isClearPending());
    EXPECT_TRUE(widget.hasData());
    widget.startClearTimer();
    QTest::qWait(1100);
    EXPECT_FALSE(widget.hasData());
    EXPECT_TRUE(widget.histogramImage().isNull());
}

} // namespace
