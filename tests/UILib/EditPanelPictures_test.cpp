// The further edit panels and the canvas size dialog as the program's style
// draws them: pictures for a look, their named parts present, no part drawn
// over its neighbour, and probes of what the code itself draws.
#include "AspectRatioPresetManager.h"
#include "BFRollUpMonitor.h"
#include "CanvasSizeDialog.h"
#include "EditParameterTable.h"
#include "HistogramPanel.h"
#include "HistogramWidget.h"
#include "IntSliderControl.h"
#include "NoEditWindow.h"
#include "NoiseReductionPanel.h"
#include "NoiseReductionParameterControl.h"
#include "SharpeningPanel.h"
#include "UiGrab.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// No two visible children of the widget overlap, and none leaves it.
void expectTidy(QWidget* parent)
{
    // Direct children alone are gathered, without hidden ones and separate windows. Under a parent
    // that is not shown no child counts as visible and nothing would be compared, so show the
    // parent first.
    QList<QWidget*> children;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && child->isVisible() && !child->isWindow())
            children << child;
    }
    for (int i = 0; i < children.size(); ++i) {
        // Sibling geometries share the parent's coordinates, so they can be compared with each
        // other and with its rect.
        const QRect a = children.at(i)->geometry();
        EXPECT_TRUE(parent->rect().contains(a)) << children.at(i)->objectName().toStdString();
        // Starting at i + 1 takes each pair once: three children give 0/1, 0/2 and 1/2.
        for (int j = i + 1; j < children.size(); ++j)
            EXPECT_FALSE(a.intersects(children.at(j)->geometry()))
                << children.at(i)->objectName().toStdString() << " / " << children.at(j)->objectName().toStdString();
    }
}

// The edit parameters are registered once for the suite, while the roll-up monitor is made and
// destroyed around each test. Panels are locals of the test bodies, so they are gone before
// TearDown destroys the monitor, and window_ outlives both.
class EditPanelPictures : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override { BFRollUpMonitor::create(nullptr); }
    void TearDown() override { BFRollUpMonitor::destroy(); }
    NoEditWindow window_;
};

TEST_F(EditPanelPictures, TheHistogramDrawsItsBarsOverTheGrid)
{
    HistogramPanel panel(&window_, nullptr);
    panel.setExpanded(true);
    panel.resize(280, panel.sizeHint().height());
    HistogramData data;
    QVector<qint64> red(256, 0), green(256, 0), blue(256, 0);
    for (int i = 0; i < 256; ++i) {
        // Each channel is a triangle with 1000 at its centre, losing 12 per bin and cut at 0. Red
        // at bin 7 is 1000 - 83 x 12 = 4, and at bin 6 it would be negative, so it becomes 0.
        red[i] = 1000 - std::abs(i - 90) * 12 > 0 ? 1000 - std::abs(i - 90) * 12 : 0;
        green[i] = 1000 - std::abs(i - 128) * 12 > 0 ? 1000 - std::abs(i - 128) * 12 : 0;
        blue[i] = 1000 - std::abs(i - 170) * 12 > 0 ? 1000 - std::abs(i - 170) * 12 : 0;
    }
    data.setChannelHistogram(1, red);
    data.setChannelHistogram(2, green);
    data.setChannelHistogram(3, blue);
    HistogramWidget* widget = panel.histogramWidget();
    panel.show();
    QTest::qWait(400); // the expansion's animation
    widget->setHistogramData(data);
    // The probes at rows 50 and 99 below rest on this height.
    EXPECT_EQ(widget->height(), 101);
    const UiGrab grab = UiGrab::of(*widget, QStringLiteral("histogram"));
    UiGrab::of(panel, QStringLiteral("panel"));
    // The major grid line at floor(5 x 100 / 10 + 0.5) + 0.5, row 50, at
    // the right edge, where no bar stands (blue ends at bin 253).
    const int dpr = int(widget->devicePixelRatioF());
    EXPECT_EQ(grab.colorAt(QPoint((widget->width() - 2) * dpr, 50 * dpr)).rgb(), qRgb(0x60, 0x60, 0x60));
    // Red alone near the left (bins 7..173 red, 45..211 green): #FF3333
    // dimmed towards 0.7.
    const QColor left = grab.colorAt(QPoint(int(widget->width() * 20 / 256.0) * dpr, 99 * dpr));
    EXPECT_GT(left.red(), 150);
    EXPECT_LT(left.green(), 60);
    EXPECT_LT(left.blue(), 60);
    for (const char* name : { "channelPicklist", "statusLabel", "resetLuminanceButton", "menuButton" })
        EXPECT_NE(panel.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
}

TEST_F(EditPanelPictures, SharpeningAndNoiseReductionRowsDoNotOverlap)
{
    SharpeningPanel sharpening(&window_);
    sharpening.setExpanded(true);
    sharpening.resize(300, sharpening.sizeHint().height());
    sharpening.show();
    QTest::qWait(400);
    UiGrab::of(sharpening, QStringLiteral("sharpening"));
    // The slider's parent holds the rows, so the check covers the slider's neighbours too.
    expectTidy(sharpening.amountSlider()->parentWidget());
    EXPECT_NE(sharpening.findChild<QToolButton*>(QStringLiteral("presetButton")), nullptr);

    NoiseReductionPanel noise(&window_);
    noise.setExpanded(true);
    noise.control()->setActive(true);
    noise.show();
    QTest::qWait(400);
    // The size hint is read after the wait, when the expansion is over and the control is active.
    // The events then run so that the new size is laid out before the picture and the overlap
    // check.
    noise.resize(300, noise.sizeHint().height());
    QCoreApplication::processEvents();
    UiGrab::of(noise, QStringLiteral("noise-manual"));
    expectTidy(noise.control());
    // isHidden reports the warning's own state, whatever its ancestors do.
    EXPECT_FALSE(noise.control()->unavailableWarning()->isHidden());
}

TEST_F(EditPanelPictures, TheCanvasDialogLaysItsRowsOut)
{
    AspectRatioPresetManager presets;
    presets.load(true, QString(), QString());
    TransformParameters parameters;
    CanvasSizeDialog dialog(&presets, parameters, 1, QSize(6000, 4000));
    dialog.show();
    // The pending layout has to run first, or the rows would be compared at positions they do not
    // keep.
    QCoreApplication::processEvents();
    UiGrab::of(dialog, QStringLiteral("canvas"));
    expectTidy(dialog.findChild<QWidget*>(QStringLiteral("settingsHolder")));
    EXPECT_GE(dialog.width(), 200);
}

} // namespace
