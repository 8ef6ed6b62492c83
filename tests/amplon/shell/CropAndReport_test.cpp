// The crop rectangle over a 400 x 300 preview at zoom 1, driven by real
// presses and drags on the view; the mode switch by clicks; the resize
// report from the current parameters. Expected values worked out by hand
// from the rules of the crop, mode and report.

#include <initializer_list>
#include <utility>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QImage>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "AmplonModeSwitchView.h"
#include "AmplonResizeReportView.h"
#include "CropAspect.h"
#include "CropFixUp.h"
#include "CropPreview.h"
#include "GeneralFilter.h"
#include "InPreviewCropRectangle.h"
#include "ParameterKeys.h"
#include "UiGrab.h"
#include "UiWait.h"

using namespace amplon;
using amplon::test::UiWait;

namespace {

class CropRectangleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage image(400, 300, QImage::Format_RGB888);
        image.fill(Qt::white);
        // The view fits the image with 12 pixels around it: zoom 1.
        view.setFrameShape(QFrame::NoFrame);
        view.resize(424, 324);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setImage(image);
        ASSERT_DOUBLE_EQ(view.transform().m11(), 1.0);
        crop = view.cropItem();
        crop->setCropRect({0.25, 0.25, 0.5, 0.5}); // 100, 75 .. 300, 225 in the scene
    }

    void Drag(QPointF from, QPointF by)
    {
        QPoint const start = view.viewPointOf(from);
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
        MoveHeld(start + QPoint(int(by.x() / 2), int(by.y() / 2)), Qt::LeftButton);
        MoveHeld(start + by.toPoint(), Qt::LeftButton);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, start + by.toPoint());
    }

    // QTest's moves only place the pointer; a drag needs the held button.
    void MoveHeld(QPoint at, Qt::MouseButton button)
    {
        QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, button, {});
        QApplication::sendEvent(view.viewport(), &move);
    }

    static QList<std::pair<int, double>> Values(QSignalSpy const& spy)
    {
        QList<std::pair<int, double>> out;
        for (QList<QVariant> const& call : spy)
            out.append({call.at(0).toInt(), call.at(1).value<QVariant>().toDouble()});
        return out;
    }

    CropPreview view;
    InPreviewCropRectangle* crop = nullptr;
};

void ExpectCrop(InPreviewCropRectangle::Fractions const& r, double l, double t, double w, double h)
{
    EXPECT_NEAR(r.left, l, 1e-9);
    EXPECT_NEAR(r.top, t, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

} // namespace

// Moved past the right edge by half the image: pushed back with its size,
// left 0.75 - 0.25 = 0.5; all four edges, then one undo step.
TEST_F(CropRectangleTest, MovingStopsAtTheImageEdgeKeepingTheSize)
{
    QSignalSpy values(crop, &InPreviewCropRectangle::ValueChanged);
    QSignalSpy sized(crop, &InPreviewCropRectangle::CropRectangleSizeChanged);
    QSignalSpy undo(crop, &InPreviewCropRectangle::AddUndoStep);
    Drag({200, 150}, {200, 0});
    ExpectCrop(crop->cropRect(), 0.5, 0.25, 0.5, 0.5);
    using P = std::pair<int, double>;
    EXPECT_EQ(Values(values), (QList<P>{{keys::CropLeft, 0.5}, {keys::CropTop, 0.25}, {keys::CropRight, 1.0},
                                         {keys::CropBottom, 0.75}}));
    EXPECT_EQ(sized.count(), 0);
    EXPECT_EQ(undo.count(), 1);
}

// The bottom-right corner dragged 100 px right: the first step gives
// (1.0, 0.75); along the diagonal from (0.75, 0.75) its projection is
// -0.25 / sqrt(2), so the corner lands on (0.875, 0.875).
TEST_F(CropRectangleTest, CornerDragRunsAlongThePressDiagonal)
{
    QSignalSpy values(crop, &InPreviewCropRectangle::ValueChanged);
    QSignalSpy sized(crop, &InPreviewCropRectangle::CropRectangleSizeChanged);
    Drag({300, 225}, {100, 0});
    ExpectCrop(crop->cropRect(), 0.25, 0.25, 0.625, 0.625);
    ASSERT_EQ(values.count(), 2);
    EXPECT_EQ(values.at(0).at(0).toInt(), keys::CropRight);
    EXPECT_EQ(values.at(1).at(0).toInt(), keys::CropBottom);
    EXPECT_EQ(sized.count(), 1);
    // Far out of the image the corner stops where the diagonal leaves it.
    crop->setCropRect({0.25, 0.25, 0.5, 0.5});
    Drag({300, 225}, {300, 300});
    ExpectCrop(crop->cropRect(), 0.25, 0.25, 0.75, 0.75);
}

// The right edge dragged 40 px (0.1): its corners move on their lines to
// the left edge's middle (0.25, 0.5), meeting x = 0.85 at y = 0.2 and 0.8.
TEST_F(CropRectangleTest, EdgeDragScalesAboutTheOppositeEdgesMiddle)
{
    Drag({300, 150}, {40, 0});
    ExpectCrop(crop->cropRect(), 0.25, 0.2, 0.6, 0.6);
}

// Presses that hit nothing or use another button start nothing; a release
// where it was pressed sends nothing.
TEST_F(CropRectangleTest, MissesOtherButtonsAndStillReleasesSendNothing)
{
    EXPECT_EQ(crop->HitTest({10, 10}), CropHandle::None);
    EXPECT_EQ(crop->HitTest({100, 75}), CropHandle::TopLeft);
    EXPECT_EQ(crop->HitTest({115, 150}), CropHandle::Left);
    EXPECT_EQ(crop->HitTest({200, 150}), CropHandle::Inside);
    QSignalSpy values(crop, &InPreviewCropRectangle::ValueChanged);
    QSignalSpy undo(crop, &InPreviewCropRectangle::AddUndoStep);
    Drag({10, 10}, {100, 100});
    QPoint const inside = view.viewPointOf({200, 150});
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, inside);
    MoveHeld(inside + QPoint(50, 0), Qt::RightButton);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, inside + QPoint(50, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, inside);
    ExpectCrop(crop->cropRect(), 0.25, 0.25, 0.5, 0.5);
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(undo.count(), 0);
}

// A press on the crop gives it the view's keys, taken from the field typed
// in last; a press that misses it takes them from the crop again.
TEST_F(CropRectangleTest, APressOnTheCropGivesItTheKeysAMissTakesThem)
{
    QLineEdit field(&view);
    field.setGeometry(0, 0, 40, 10);
    field.show();
    view.activateWindow();
    struct Case
    {
        QPointF at;
        bool cropHasKeys;
    } const cases[] = {{{200, 150}, true}, {{10, 10}, false}, {{300, 225}, true}, {{390, 20}, false}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.at.x());
        field.setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(UiWait([&] { return field.hasFocus(); }));
        Drag(c.at, {5, 5});
        EXPECT_FALSE(field.hasFocus());
        EXPECT_EQ(crop->QGraphicsItem::hasFocus(), c.cropHasKeys);
        crop->setCropRect({0.25, 0.25, 0.5, 0.5});
    }
}

// Hovering each part of the crop shows its own pointer picture over the
// view: the move and resize pointers point with their centre, the arrow
// outside with its tip.
TEST_F(CropRectangleTest, EachPartShowsItsOwnPointer)
{
    struct Case
    {
        QPointF at;
        char const* picture;
        QPoint hotSpot;
    } const cases[] = {
        {{200, 150}, ":/cursors/MoveToolCursor", {12, 12}},  {{100, 75}, ":/cursors/L-DiagToolCursor", {12, 12}},
        {{300, 75}, ":/cursors/R-DiagToolCursor", {12, 12}}, {{100, 225}, ":/cursors/R-DiagToolCursor", {12, 12}},
        {{300, 225}, ":/cursors/L-DiagToolCursor", {12, 12}}, {{100, 150}, ":/cursors/HorizToolCursor", {12, 12}},
        {{300, 150}, ":/cursors/HorizToolCursor", {12, 12}}, {{200, 75}, ":/cursors/VertToolCursor", {12, 12}},
        {{200, 225}, ":/cursors/VertToolCursor", {12, 12}},  {{30, 30}, ":/cursors/arrow_16_cursor.png", {0, 0}},
    };
    // For a look: the view with each pointer drawn where it showed.
    QImage look(view.size(), QImage::Format_ARGB32);
    QPainter painter(&look);
    view.render(&painter);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.picture);
        MoveHeld(view.viewPointOf(c.at), Qt::NoButton);
        painter.drawPixmap(view.viewPointOf(c.at) - view.viewport()->cursor().hotSpot(), view.viewport()->cursor().pixmap());
        QCursor const shown = view.viewport()->cursor();
        ASSERT_EQ(shown.shape(), Qt::BitmapCursor);
        QImage const expected(QString::fromLatin1(c.picture));
        ASSERT_FALSE(expected.isNull());
        // Compared as a pixmap holds them, premultiplied.
        EXPECT_EQ(shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        EXPECT_EQ(shown.hotSpot(), c.hotSpot);
    }
    painter.end();
    UiGrab::ofImage(look);
}

// Pushed values are held in 0..1 and move one edge each.
TEST_F(CropRectangleTest, PushedValuesAreClampedAndMoveOneEdge)
{
    crop->setCropRect({0, 0, 1, 1});
    crop->SetValueWithKey(keys::CropRight, 1.7);
    crop->SetValueWithKey(keys::CropLeft, 0.25);
    ExpectCrop(crop->cropRect(), 0.25, 0, 0.75, 1);
    crop->SetValueWithKey(keys::Width, 0.5);
    ExpectCrop(crop->cropRect(), 0.25, 0, 0.75, 1);
}

// An undo, a loaded setting or a paste pushes an edge without a drag: the
// view draws the frame again at once, where the edge now is.
TEST_F(CropRectangleTest, APushedEdgeIsDrawnAgainAtOnce)
{
    struct Case
    {
        char const* edge;
        int key;
        double value;
        QPointF onNewEdge; // in the scene, 400 x 300
    } const cases[] = {
        {"left", keys::CropLeft, 0.1, {40, 150}},
        {"top", keys::CropTop, 0.1, {200, 30}},
        {"right", keys::CropRight, 0.9, {360, 150}},
        {"bottom", keys::CropBottom, 0.9, {200, 270}},
    };
    struct PaintLog : QObject
    {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } log;
    view.viewport()->installEventFilter(&log);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.edge);
        // The frame set back and drawn: nothing of it is left to draw.
        log.painted = QRegion();
        crop->setCropRect({0.25, 0.25, 0.5, 0.5});
        ASSERT_TRUE(UiWait([&] { return log.painted.contains(view.viewPointOf({200, 150})); }, 10000));
        log.painted = QRegion();
        crop->SetValueWithKey(c.key, c.value);
        QPoint const edge = view.viewPointOf(c.onNewEdge);
        EXPECT_TRUE(UiWait([&] { return log.painted.contains(edge); }, 10000));
    }
    view.viewport()->removeEventFilter(&log);
}

// Before the preview has an image the crop has no area and draws nothing:
// a scene that measures its items is not widened by the handles' margin.
TEST(CropRectangleBounds, WithoutAnImageAreaItWidensNoScene)
{
    QGraphicsScene scene;
    auto* crop = new InPreviewCropRectangle;
    scene.addItem(crop);
    EXPECT_TRUE(crop->boundingRect().isEmpty());
    EXPECT_TRUE(scene.itemsBoundingRect().isEmpty());
    EXPECT_TRUE(scene.sceneRect().isEmpty());
}

// The crop rectangle is a parameter control drawn over the preview: an
// owner reaches it as any control (keys, pushed values never reported
// back) and a Qt cast gives its item in the scene; its widget part is
// never a window on screen.
TEST_F(CropRectangleTest, IsAParameterControlDrawnOverThePreview)
{
    QObject* object = crop;
    EXPECT_TRUE(object->inherits("amplon::InPreviewParameterControl"));
    auto* control = qobject_cast<ParameterControl*>(object);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->GetParameterKeys(),
              (QVector<int>{keys::CropLeft, keys::CropTop, keys::CropRight, keys::CropBottom}));
    QSignalSpy values(control, &ParameterControl::ValueChanged);
    control->SetValueWithKey(keys::CropTop, 0.5);
    EXPECT_EQ(values.count(), 0);
    ExpectCrop(crop->cropRect(), 0.25, 0.5, 0.5, 0.25);

    auto* item = qobject_cast<QGraphicsItem*>(object);
    ASSERT_EQ(item, static_cast<QGraphicsItem*>(crop));
    EXPECT_EQ(item->scene(), view.scene());
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(crop->QWidget::isVisible());
}

// Drawn over a white image: outside the crop the image is half dark (alpha
// 128 of black gives 127), inside it stays white.
TEST_F(CropRectangleTest, OutsideTheCropIsShaded)
{
    QImage shot(424, 324, QImage::Format_RGB32);
    QPainter painter(&shot);
    view.render(&painter);
    painter.end();
    QPoint const outside = view.viewPointOf({40, 40}), inside = view.viewPointOf({150, 100});
    EXPECT_NEAR(qRed(shot.pixel(outside)), 127, 1);
    EXPECT_EQ(qRed(shot.pixel(inside)), 255);
}

// A double click inside toggles the grid and stores it at once.
TEST_F(CropRectangleTest, DoubleClickTogglesTheGrid)
{
    int const before = crop->gridMode();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.viewPointOf({200, 150}));
    EXPECT_EQ(crop->gridMode(), before > 0 ? 0 : before + 1);
    EXPECT_EQ(QSettings().value("FilterDialog/Amplon/Show Grid Mode").toInt(), crop->gridMode());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.viewPointOf({5, 5}));
    EXPECT_EQ(QSettings().value("FilterDialog/Amplon/Show Grid Mode").toInt(), crop->gridMode());
}

// The diagonal y = x crosses the square at its two corners: 0.75 sqrt(2)
// back to (0, 0) and 0.25 sqrt(2) forward to (1, 1) from (0.75, 0.75).
TEST(CropAspects, UnitSquareIntervalDropsTheCornerDuplicates)
{
    Line2<double> const diagonal(Vector2<double>(0.75, 0.75), Vector2<double>(0.25, 0.25));
    double upper = 0, lower = 0;
    CropAspect::UnitSquareInterval(diagonal, upper, lower);
    EXPECT_NEAR(upper, 0.75 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(lower, -0.25 * std::sqrt(2.0), 1e-12);
    Line2<double> const outside(Vector2<double>(2, 2), Vector2<double>(3, 2));
    CropAspect::UnitSquareInterval(outside, upper, lower);
    EXPECT_EQ(upper, 0.0);
    EXPECT_EQ(lower, 0.0);
}

// Clicking the checked mode still reports it; a pushed mode is shown
// without a word.
TEST(ModeSwitch, ClicksReportAndPushesStayQuiet)
{
    AmplonModeSwitchView modes;
    modes.show();
    EXPECT_EQ(modes.mode(), keys::RetargetWhole);
    QSignalSpy changed(&modes, &AmplonModeSwitchView::ModeChanged);
    QSignalSpy values(&modes, &AmplonModeSwitchView::ValueChanged);
    QSignalSpy undo(&modes, &AmplonModeSwitchView::AddUndoStep);
    QTest::mouseClick(modes.button(keys::RetargetWhole), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), keys::RetargetMethod);
    EXPECT_EQ(values.at(0).at(1).value<QVariant>().toInt(), keys::RetargetWhole);
    EXPECT_EQ(undo.count(), 1);
    modes.SetValueWithKey(keys::RetargetMethod, keys::RetargetStretch);
    modes.SetValueWithKey(keys::Width, keys::RetargetCrop);
    modes.SetValueWithKey(keys::RetargetMethod, 12345);
    EXPECT_EQ(modes.mode(), keys::RetargetStretch);
    EXPECT_TRUE(modes.button(keys::RetargetStretch)->isChecked());
    EXPECT_EQ(changed.count(), 1);
    QSignalSpy report(&modes, &AmplonModeSwitchView::ModeReport);
    modes.ModeRequested();
    ASSERT_EQ(report.count(), 1);
    EXPECT_EQ(report.at(0).at(0).toInt(), keys::RetargetStretch);
}

// 3000 x 2000 with the crop 0.25..0.75 x 0..0.5 is 1500 x 1000; an output
// of 3000 x 2000 is 200 %. 667 x 0.5 = 333.5 shows 334.
TEST(ResizeReport, CropAndScaleFromTheCurrentParameters)
{
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(nullptr));
    AmplonResizeReportView report;
    EXPECT_EQ(report.headerLabel->text(), "Original");
    report.UpdateMode(keys::RetargetCrop);
    EXPECT_EQ(report.headerLabel->text(), "Crop");
    EXPECT_EQ(report.sourceWidth->text(), QString()); // no original size yet
    general->currentParameters.insert(keys::OriginalWidth, 3000);
    general->currentParameters.insert(keys::OriginalHeight, 2000);
    general->currentParameters.insert(keys::CropLeft, 0.25);
    general->currentParameters.insert(keys::CropRight, 0.75);
    general->currentParameters.insert(keys::CropTop, 0.0);
    general->currentParameters.insert(keys::CropBottom, 0.5);
    general->currentParameters.insert(keys::Width, 3000.0);
    general->currentParameters.insert(keys::Height, 2000.0);
    report.UpdateMode(keys::RetargetCrop);
    EXPECT_EQ(report.sourceWidth->text(), "1500");
    EXPECT_EQ(report.sourceHeight->text(), "1000");
    EXPECT_EQ(report.widthPercent->text(), "200%");
    EXPECT_EQ(report.heightPercent->text(), "200%");
    report.UpdateMode(keys::RetargetWhole);
    EXPECT_EQ(report.headerLabel->text(), "Original");
    EXPECT_EQ(report.sourceWidth->text(), "3000");
    EXPECT_EQ(report.widthPercent->text(), "100%");
    general->currentParameters.insert(keys::OriginalHeight, 667);
    report.UpdateAfterCropRectangleSizeChanged();
    EXPECT_EQ(report.sourceHeight->text(), "334");
    report.UpdateHeightFromUI(1999.5, 1000);
    EXPECT_EQ(report.outputHeight->text(), "2000");
    EXPECT_EQ(report.heightPercent->text(), "200%");
    report.UpdateMode(12345);
    EXPECT_EQ(report.headerLabel->text(), "Original");
    EXPECT_EQ(AmplonResizeReportView::PercentText(250.4), "250%");
}

// A size in percent is of the whole photograph, in Crop & Resize too: the
// table says so against the photograph, as the fields do. 768 x 512 with
// the crop 768 x 205 (0.3 .. 0.7 of the height) and an output of 1920 x
// 512 is 250 % by 100 %, from the crop's report too; in pixels the table
// keeps the crop, 250 % on both sides.
TEST(ResizeReport, InPercentTheCropModeReportsAgainstTheWholePhotograph)
{
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(nullptr));
    FilterParameters& p = general->currentParameters;
    for (auto const& [key, value] : std::initializer_list<std::pair<int, QVariant>>{
             {keys::OriginalWidth, 768}, {keys::OriginalHeight, 512}, {keys::CropLeft, 0.0}, {keys::CropRight, 1.0},
             {keys::CropTop, 0.3}, {keys::CropBottom, 0.3 + 205.0 / 512.0}, {keys::Width, 1920.0},
             {keys::Height, 512.0}})
        p.insert(key, value);
    struct Case
    {
        int unit;
        char const* header;
        char const* sourceHeight;
        char const* heightPercent;
    } const cases[] = {{1, "Original", "512", "100%"}, {0, "Crop", "205", "250%"}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.unit);
        p.insert(keys::ResizeUnit, c.unit);
        for (bool const fromCrop : {false, true})
        {
            AmplonResizeReportView report;
            report.UpdateMode(keys::RetargetCrop);
            if (fromCrop)
                report.UpdateAfterCropRectangleSizeChanged();
            EXPECT_EQ(report.headerLabel->text().toStdString(), c.header);
            EXPECT_EQ(report.sourceWidth->text().toStdString(), "768");
            EXPECT_EQ(report.sourceHeight->text().toStdString(), c.sourceHeight);
            EXPECT_EQ(report.outputHeight->text().toStdString(), "512");
            EXPECT_EQ(report.widthPercent->text().toStdString(), "250%");
            EXPECT_EQ(report.heightPercent->text().toStdString(), c.heightPercent);
        }
    }
}

// A 3000 x 2000 original with an output of 1000 x 1000 wants a square crop:
// 2000 / 3000 of the width around the centre, so 1/6 .. 5/6. One that has
// the output's proportions stays, and unknown sizes leave the crop alone.
TEST(CropFixUps, RefitToTheOutputsProportionsOnlyWithKnownSizes)
{
    FilterParameters p{{keys::OriginalWidth, 3000}, {keys::OriginalHeight, 2000}, {keys::Width, 1000.0},
                   {keys::Height, 1000.0},      {keys::CropLeft, 0.0},        {keys::CropTop, 0.0},
                   {keys::CropRight, 1.0},      {keys::CropBottom, 1.0}};
    ASSERT_TRUE(FixUpCropRectangle(p, Vector2<double>(0.5, 0.5)));
    EXPECT_NEAR(p.value(keys::CropLeft).toDouble(), 1.0 / 6.0, 1e-12);
    EXPECT_NEAR(p.value(keys::CropRight).toDouble(), 5.0 / 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(p.value(keys::CropTop).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(p.value(keys::CropBottom).toDouble(), 1.0);
    EXPECT_FALSE(FixUpCropRectangle(p, Vector2<double>(0.9, 0.5)));
    for (int key : {keys::OriginalWidth, keys::OriginalHeight, keys::Width, keys::Height})
    {
        FilterParameters unknown = p;
        unknown.insert(key, -1);
        unknown.insert(keys::CropLeft, 0.0);
        EXPECT_FALSE(FixUpCropRectangle(unknown, Vector2<double>(0.5, 0.5))) << key;
        EXPECT_DOUBLE_EQ(unknown.value(keys::CropLeft).toDouble(), 0.0);
    }
    FilterParameters flat = p;
    flat.insert(keys::CropBottom, 0.0);
    EXPECT_FALSE(FixUpCropRectangle(flat, Vector2<double>(0.5, 0.5)));
}

// The table follows the parameters through a refresh asked for after they
// were pushed, once the event loop turns; painting alone asks nothing.
TEST(ResizeReport, RefreshesAfterPushesNeverFromPainting)
{
    AmplonResizeReportView report;
    QSignalSpy asked(&report, &AmplonResizeReportView::NeedMode);
    report.show();
    report.repaint();
    QApplication::processEvents();
    EXPECT_EQ(asked.count(), 0);
    report.scheduleRefresh();
    report.scheduleRefresh(); // folded into one
    EXPECT_EQ(asked.count(), 0);
    QApplication::processEvents();
    EXPECT_EQ(asked.count(), 1);
}
