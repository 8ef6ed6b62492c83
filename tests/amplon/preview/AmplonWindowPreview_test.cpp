#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QAbstractButton>
#include <QAction>

#include <cmath>
#include <memory>

#include "AmplonDialog.h"
#include "AmplonModeSwitchView.h"
#include "ComboBox.h"
#include "ComboNoWheel.h"
#include "CustomButton.h"
#include "InPreviewCropRectangle.h"
#include "AmplonSizeView.h"
#include "SizeLineEdit.h"
#include "../shell/support/ShellTestFiles.h"
#include "AmplonPreviewPane.h"
#include "SizeLineEdit.h"
#include "ZoomLineEdit.h"

#include <QApplication>
#include "EnlargementGeometry.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "GeneralFilter.h"
#include "ParameterKeys.h"
#include "Preview.h"
#include "PreviewView.h"
#include "StandaloneHostAdapter.h"
#include "ThumbnailWidget.h"
#include "UiGrab.h"
#include "WaitFor.h"

using namespace amplon;

// The real window over a 12-megapixel JPEG: the preview shows the
// enlargement; a changed size renders again, the third-resolution pass
// first, then the full one.
TEST(AmplonWindowPreview, SizeChangeShowsTheCoarseThenTheFullPreview)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const photo = folder.filePath(QStringLiteral("photo.jpg"));
    QImage image(4000, 3000, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
    {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 3)
        {
            p[0] = uchar(x / 16);
            p[1] = uchar(y / 12);
            p[2] = ((x / 100) ^ (y / 100)) & 1 ? 220 : 30;
        }
    }
    ASSERT_TRUE(image.save(photo, "JPEG", 90));

    AmplonPreviewPane::install();
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    adapter.addFiles({photo});
    auto dialog = std::make_unique<AmplonDialog>();
    // The window starts the preview full-resolution only; this run asks
    // for the progressive passes.
    QSettings().setValue(QStringLiteral("FilterDialog/Amplon/Use Progressive Preview"), true);
    ASSERT_TRUE(dialog->previewPane);
    auto* pane = static_cast<AmplonPreviewPane*>(dialog->previewPane.get());
    dialog->prepareToShow();
    dialog->show();
    QSignalSpy full(&pane->scene->renderer, &TileRenderer::FullResCompleted);
    QSignalSpy coarse(&pane->scene->renderer.lowResTile, &PreviewTile::processDone);
    ASSERT_TRUE(waitFor([&] { return full.size() > 0; }, 60000));
    ASSERT_TRUE(waitFor([&] { return !pane->scene->renderer.isBusy(); }, 60000));
    QImage const first = pane->view->viewport()->grab().toImage();
    first.save(UiGrab::keptPath(QStringLiteral("amplon-window-preview")));
    dialog->grab().save(UiGrab::keptPath(QStringLiteral("amplon-window")));

    int const fullBefore = full.size(), coarseBefore = coarse.size();
    // The width typed as a user does: the doubled size once the edit ends.
    SizeLineEdit* width = dialog->sizeView->widthField;
    QString const doubled = QString::number(2 * width->text().toInt());
    width->setFocus();
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, doubled);
    QTest::keyClick(width, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return full.size() > fullBefore; }, 60000));
    EXPECT_GT(coarse.size(), coarseBefore);
    QPixmap* shown = pane->scene->renderer.displayPixmap(QPoint());
    ASSERT_TRUE(shown && !shown->isNull());
    EXPECT_TRUE(pane->scene->renderer.fullResTile.resultValid());

    // The zoom field follows the view in sight and sets its zoom.
    EXPECT_DOUBLE_EQ(dialog->zoomField->zoom, pane->view->zoom());
    dialog->zoomField->setFocus();
    dialog->zoomField->selectAll();
    QTest::keyClicks(dialog->zoomField, QStringLiteral("50"));
    QTest::keyClick(dialog->zoomField, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(pane->view->zoom(), 0.5);

    // Alt held while a button has the focus turns the zoom tool to zoom
    // out, as over the view itself; its release turns it back.
    dialog->setZoomTool();
    ASSERT_EQ(pane->view->currentTool(), PreviewView::ZoomInTool);
    QApplication::setActiveWindow(dialog.get());
    dialog->okButton->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), dialog->okButton);
    QTest::keyPress(dialog->okButton, Qt::Key_Alt);
    EXPECT_EQ(pane->view->currentTool(), PreviewView::ZoomOutTool);
    QTest::keyRelease(dialog->okButton, Qt::Key_Alt);
    EXPECT_EQ(pane->view->currentTool(), PreviewView::ZoomInTool);
    // The preview is the window's one view: no crop view beside it.
    EXPECT_FALSE(dialog->cropPreview);
    EXPECT_EQ(pane->view->parentWidget(), dialog->previewContainer);
    EXPECT_DOUBLE_EQ(pane->view->zoom(), 0.5);
    dialog.reset();
    PreviewPane::factory() = nullptr;
}

namespace {

// The enlargement window with the progressive preview on one photograph of
// one colour, shown and its image read.
struct PreviewWindow
{
    PreviewWindow(QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_RGB888);
        image.fill(colour);
        photo = folder.filePath(QStringLiteral("photo.jpg"));
        image.save(photo, "JPEG", 95);
        AmplonPreviewPane::install();
        general.reset(createGeneralFilter(&adapter));
        adapter.addFiles({photo});
        dialog = std::make_unique<AmplonDialog>();
        pane = static_cast<AmplonPreviewPane*>(dialog->previewPane.get());
        dialog->prepareToShow();
        dialog->show();
    }
    ~PreviewWindow()
    {
        dialog.reset();
        PreviewPane::factory() = nullptr;
    }

    QTemporaryDir folder;
    QString photo;
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general;
    std::unique_ptr<AmplonDialog> dialog;
    AmplonPreviewPane* pane = nullptr;
};

} // namespace

// H, Z and A outside fields choose the preview's tools, and Space lends the
// hand while it is held; typed into a field the letters stay text.
TEST(AmplonWindowPreview, ToolLettersAndSpaceReachThePreview)
{
    PreviewWindow window(QSize(400, 300), Qt::darkGreen);
    auto& dialog = window.dialog;
    AmplonPreviewPane* pane = window.pane;
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoadingImage(); }, 30000));
    pane->view->setFocus();
    QTest::keyClick(pane->view, Qt::Key_H);
    EXPECT_EQ(pane->view->chosenTool(), PreviewView::HandTool);
    QTest::keyClick(pane->view, Qt::Key_Z);
    EXPECT_EQ(pane->view->chosenTool(), PreviewView::ZoomInTool);
    QTest::keyPress(pane->view, Qt::Key_Space);
    EXPECT_EQ(pane->view->currentTool(), PreviewView::HandTool);
    QTest::keyRelease(pane->view, Qt::Key_Space);
    EXPECT_EQ(pane->view->currentTool(), PreviewView::ZoomInTool);
    // The resolution field drops the letter and hands it on.
    dialog->sizeView->resolutionField->setFocus();
    QTest::keyClick(dialog->sizeView->resolutionField, Qt::Key_H);
    EXPECT_EQ(pane->view->chosenTool(), PreviewView::HandTool);
    EXPECT_FALSE(dialog->sizeView->resolutionField->text().contains('h'));
    // So do the size fields.
    SizeLineEdit* width = dialog->sizeView->widthField;
    QTest::keyClick(width, Qt::Key_Z);
    EXPECT_EQ(pane->view->chosenTool(), PreviewView::ZoomInTool);
    EXPECT_FALSE(width->text().contains('z'));
    pane->view->setFocus();
    QTest::keyClick(pane->view, Qt::Key_A);
    EXPECT_EQ(pane->view->chosenTool(), PreviewView::InPreviewTool);
}

// The preview's scene is the whole image at the output's scale. A crop
// corner dragged at a size in pixels changes that scale: the scene takes
// the new size and the zoom becomes s times the old, s the larger of the
// old sides over the new, so that the image keeps its size on the screen,
// centred on the point it was centred on; smaller and larger again, fitted
// and at 1:1. A mode change fits the new scene, and so does a typed size.
TEST(AmplonWindowPreview, ADraggedCropCornerBringsThePreviewToTheNewOutputSize)
{
    PreviewWindow window(QSize(1600, 1200), Qt::darkCyan);
    auto& dialog = window.dialog;
    AmplonPreviewPane* pane = window.pane;
    // The crop is dragged over the preview itself: room for it.
    dialog->resize(1400, 900);
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoadingImage() && !pane->view->fitPending(); }, 30000));
    GeneralFilter const* general = GeneralFilter::instance();
    auto output = [&] {
        Vector2<int> const o = general->outputSize();
        return QRectF(0, 0, o.x, o.y);
    };
    EXPECT_EQ(pane->sceneRect(), QRectF(0, 0, 1600, 1200));
    ASSERT_TRUE(dialog->cropRectangle);
    InPreviewCropRectangle* crop = dialog->cropRectangle;
    ASSERT_TRUE(waitFor([&] { return crop->isVisible(); }, 10000));
    struct Step
    {
        char const* what;
        QPointF corner; // where the crop's bottom-right corner goes, as fractions of the image
        double zoom;    // set before the drag, with the view centred on a point off the middle; 0 keeps the fit
    };
    Step const steps[] = {
        {"smaller", {0.75, 1.0}, 0.0},
        {"larger", {1.05, 1.05}, 0.0}, // past the image: the crop stops at its corner
        {"smaller at 1:1", {0.75, 1.0}, 1.0},
    };
    for (Step const& step : steps)
    {
        if (step.zoom > 0)
        {
            pane->setZoom(step.zoom);
            pane->centreOn(QPointF(600, 500));
        }
        QPointF const centreBefore = pane->viewCentre();
        QRectF const before = pane->sceneRect();
        double const zoomBefore = pane->view->zoom();
        // The crop lies over the whole image at the output's scale, the
        // preview's scene.
        InPreviewCropRectangle::Fractions const f = crop->cropRect();
        QPoint const from = pane->view->mapFromScene(
            QPointF(before.width() * (f.left + f.width), before.height() * (f.top + f.height)));
        QPoint const to = pane->view->mapFromScene(
            QPointF(before.width() * step.corner.x(), before.height() * step.corner.y()));
        QWidget* viewport = pane->view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        // Let go where the corner now is: the scene took the new output
        // under the pointer.
        InPreviewCropRectangle::Fractions const g = crop->cropRect();
        QRectF const moved = pane->sceneRect();
        QPoint const end = pane->view->mapFromScene(
            QPointF(moved.width() * (g.left + g.width), moved.height() * (g.top + g.height)));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        QRectF const after = output();
        ASSERT_NE(after, before) << step.what;
        EXPECT_EQ(pane->sceneRect(), after) << step.what;
        double const s = std::max(before.width() / after.width(), before.height() / after.height());
        EXPECT_NEAR(pane->view->zoom(), s * zoomBefore, 1e-9) << step.what;
        // The image point that was in the middle is in the middle again;
        // a whole image in sight stays centred in the view.
        QPointF const centre = pane->viewCentre();
        QPointF const expected = step.zoom > 0 ? centreBefore / s : after.center();
        // Within a screen pixel and a half: a fitted image is placed on
        // whole pixels, and the viewport's middle falls between pixels when
        // its side is odd.
        double const tolerance = std::max(2.0, 1.5 / pane->view->zoom());
        EXPECT_NEAR(centre.x(), expected.x(), tolerance) << step.what;
        EXPECT_NEAR(centre.y(), expected.y(), tolerance) << step.what;
    }

    QTest::mouseClick(dialog->modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    EXPECT_EQ(pane->sceneRect(), output());
    EXPECT_TRUE(pane->view->fitted());
    // So does a typed size, once the edit ends.
    pane->view->setZoomLevel(0.5);
    SizeLineEdit* width = dialog->sizeView->widthField;
    width->setFocus();
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, QStringLiteral("800"));
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(pane->sceneRect(), QRectF(0, 0, 800, 600));
    EXPECT_TRUE(pane->view->fitted());
}

// The navigator shows the whole photograph reduced, centred, never
// enlarged; the red box follows the preview's visible part, and a press
// re-centres the preview where it lands.
TEST(AmplonWindowPreview, TheNavigatorShowsTheWholeImageAndRecentresThePreview)
{
    PreviewWindow window(QSize(1200, 600), Qt::blue);
    auto& dialog = window.dialog;
    AmplonPreviewPane* pane = window.pane;
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoadingImage() && pane->navigator->hasImage(); }, 30000));
    ThumbnailWidget& nav = *pane->navigator;
    QRect const placed = nav.placedThumbnail();
    int const aw = nav.contentsRect().width() - 1, ah = nav.contentsRect().height() - 1;
    // 1200 x 600 into the area: the width binds; centred.
    EXPECT_EQ(placed.width(), std::min(aw, int(1200 / std::max(1200.0 / aw, 600.0 / ah))));
    EXPECT_EQ(placed.left(), (aw - placed.width()) / 2);
    EXPECT_EQ(placed.top(), (ah - placed.height()) / 2);
    QImage const grab = nav.grab().toImage();
    QColor const middle = grab.pixelColor(nav.contentsRect().center());
    EXPECT_GT(middle.blue(), 200);
    EXPECT_LT(middle.red(), 60);

    // A quarter of the image visible: the box is a quarter of the thumbnail.
    nav.setCurrentRectangle(QRectF(0, 0, 600, 300));
    EXPECT_NEAR(nav.boxRectangle().width(), placed.width() / 2.0, 1e-9);
    EXPECT_NEAR(nav.boxRectangle().height(), placed.height() / 2.0, 1e-9);

    QSignalSpy recentred(&nav, &ThumbnailWidget::viewRecentered);
    QPoint const at = nav.contentsRect().topLeft() + QPoint(placed.left() + placed.width() / 4, placed.center().y());
    QTest::mousePress(&nav, Qt::LeftButton, {}, at);
    ASSERT_EQ(recentred.count(), 1);
    EXPECT_NEAR(recentred.at(0).at(0).toDouble(), 0.25, 0.02);
    EXPECT_NEAR(recentred.at(0).at(1).toDouble(), 0.5, 0.02);
    QTest::mouseRelease(&nav, Qt::LeftButton, {}, at);
    // A right press says nothing.
    QTest::mousePress(&nav, Qt::RightButton, {}, at);
    EXPECT_EQ(recentred.count(), 1);
}

// A window that opens with the settings pane folded away: unfolded, the
// navigator shows the photograph at the size it has now.
TEST(AmplonWindowPreview, TheNavigatorFitsItsPaneWhenThePaneIsUnfolded)
{
    QSettings().setValue(QStringLiteral("FilterDialog/LeftPane Visible"), false);
    {
        PreviewWindow window(QSize(1200, 600), Qt::blue);
        auto& dialog = window.dialog;
        ThumbnailWidget& nav = *window.pane->navigator;
        // The photograph read: the size fields show its own size.
        ASSERT_TRUE(waitFor([&] { return !dialog->isLoadingImage() && dialog->sizeView->widthField->text() == "1200"; },
                            30000));
        QToolButton* toggle = nullptr;
        for (QToolButton* button : dialog->findChildren<QToolButton*>())
            if (button->toolTip() == QStringLiteral("Show or hide the left pane"))
                toggle = button;
        ASSERT_TRUE(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
        ASSERT_TRUE(nav.isVisible());
        int const aw = nav.contentsRect().width() - 1, ah = nav.contentsRect().height() - 1;
        int const fit = std::min(aw, int(1200 / std::max(1200.0 / aw, 600.0 / ah)));
        EXPECT_TRUE(waitFor([&] { return nav.hasImage() && nav.placedThumbnail().width() == fit; }, 30000))
            << nav.placedThumbnail().width() << " for " << fit;
        dialog->grab().save(UiGrab::keptPath(QStringLiteral("amplon-navigator-unfolded")));
    }
    QSettings().remove(QStringLiteral("FilterDialog/LeftPane Visible"));
}

// The navigator shows the photograph's colour as the screen should, as the
// preview does: a grey of 128 in a linear-light profile is a lighter grey
// on an sRGB screen (about 188), not 128.
TEST(AmplonWindowPreview, TheNavigatorShowsColourThroughTheImagesProfile)
{
    QTemporaryDir folder;
    QString const photo = folder.filePath(QStringLiteral("linear.jpg"));
    QImage image(900, 600, QImage::Format_RGB888);
    image.fill(QColor(128, 128, 128));
    ASSERT_TRUE(image.save(photo, "JPEG", 95));
    QString const iccPath = folder.filePath(QStringLiteral("linear.icc"));
    {
        QFile icc(iccPath);
        ASSERT_TRUE(icc.open(QIODevice::WriteOnly));
        icc.write(amplon::test::LinearLightProfile());
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("exiftool"),
                                {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                 QStringLiteral("-ICC_Profile<=") + iccPath, photo}),
              0);

    AmplonPreviewPane::install();
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    adapter.addFiles({photo});
    auto dialog = std::make_unique<AmplonDialog>();
    auto* pane = static_cast<AmplonPreviewPane*>(dialog->previewPane.get());
    ASSERT_TRUE(pane);
    dialog->prepareToShow();
    dialog->show();
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoadingImage() && pane->navigator->hasImage(); }, 30000));
    ThumbnailWidget& nav = *pane->navigator;
    QColor const middle = nav.grab().toImage().pixelColor(nav.contentsRect().center());
    EXPECT_NEAR(middle.red(), 188, 6);
    EXPECT_NEAR(middle.green(), 188, 6);
    EXPECT_NEAR(middle.blue(), 188, 6);
    dialog.reset();
    PreviewPane::factory() = nullptr;
}

// The real preview in the enlargement window runs the window's steps: a
// zoom stops the render of the view before (once it is more than 10 ms
// old), step 1 follows no sooner than 10 ms and step 2 no sooner than
// 500 ms after it, and the finished full pass reaches the window.
TEST(AmplonWindowPreview, AZoomRendersThroughTheWindowsSteps)
{
    PreviewWindow window(QSize(800, 600), QColor(40, 120, 200));
    auto& dialog = window.dialog;
    AmplonPreviewPane* pane = window.pane;
    ASSERT_TRUE(pane);
    QSignalSpy full(&pane->scene->renderer, &TileRenderer::FullResCompleted);
    ASSERT_TRUE(waitFor([&] { return full.size() > 0 && !dialog->isLoadingImage(); }, 60000));
    ASSERT_TRUE(waitFor([&] { return dialog->previewDone(); }, 60000));
    // The shown image's centre of interest comes from the pool and moves the
    // crop, a change of its own: taken before the zoom's steps are counted.
    // (With "Center Crop" none is measured: the wait then runs out.)
    FilterParameters const& current = window.general->currentParameters;
    waitFor([&] { return parameterAsDouble(current, keys::SmartCropCenterX) >= 0.0; }, 5000);
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitFor([&] { return dialog->previewDone(); }, 60000));

    QElapsedTimer clock;
    QList<QPair<char, qint64>> sent;
    QObject::connect(dialog.get(), &FilterWindow::rerunFilterComingSoon, [&] { sent.append({'R', clock.elapsed()}); });
    QObject::connect(dialog.get(), &FilterWindow::FilterStep1, [&] { sent.append({'1', clock.elapsed()}); });
    QObject::connect(dialog.get(), &FilterWindow::FilterStep2, [&] { sent.append({'2', clock.elapsed()}); });
    QTest::qWait(50);
    int const fullBefore = full.size();
    clock.start();
    pane->view->ZoomIn();
    EXPECT_FALSE(dialog->previewDone());
    ASSERT_TRUE(waitFor([&] { return sent.size() >= 3; }, 10000));
    ASSERT_EQ(sent.at(0).first, 'R');
    ASSERT_EQ(sent.at(1).first, '1');
    ASSERT_EQ(sent.at(2).first, '2');
    EXPECT_GE(sent.at(1).second, 10);
    EXPECT_GE(sent.at(2).second, 500);
    ASSERT_TRUE(waitFor([&] { return full.size() > fullBefore && dialog->previewDone(); }, 60000));
    EXPECT_TRUE(pane->scene->renderer.fullResTile.resultValid());
}

// The tool bar's split selector and zoom steps reach the real preview: its
// split mode and its view's zoom levels. 1:1 and a double click on the zoom
// tool keep the view's offset and redraw even when already at 1, where a
// typed zoom of 100% gives the plain scale.
TEST(AmplonWindowPreview, TheToolBarsSplitAndZoomStepsReachThePreview)
{
    PreviewWindow window(QSize(400, 300), Qt::darkGreen);
    AmplonPreviewPane* pane = window.pane;
    // Read and laid out: the view has a zoom of its own.
    ASSERT_TRUE(waitFor(
        [&] { return !window.dialog->isLoadingImage() && std::isfinite(pane->view->zoom()) && pane->view->zoom() > 0; },
        30000));
    auto& dialog = window.dialog;
    dialog->splitModeBox->setCurrentIndex(3);
    EXPECT_EQ(pane->scene->splitMode(), 3);
    pane->view->setZoomLevel(0.5);
    dialog->zoomInAction->trigger();
    double const in = pane->view->zoom();
    EXPECT_GT(in, 0.5);
    dialog->zoomOutAction->trigger();
    EXPECT_LT(pane->view->zoom(), in);

    QSignalSpy geometry(pane->view, &PreviewView::geometryChanged);
    pane->view->setTransform(QTransform::fromTranslate(30, 20).scale(0.5, 0.5));
    QAction* oneToOne = nullptr;
    for (QAction* action : dialog->toolBar->actions())
        if (action->text() == QStringLiteral("1:1"))
            oneToOne = action;
    ASSERT_TRUE(oneToOne);
    oneToOne->trigger();
    EXPECT_DOUBLE_EQ(pane->view->zoom(), 1.0);
    EXPECT_DOUBLE_EQ(pane->view->transform().dx(), 30.0);
    EXPECT_DOUBLE_EQ(pane->view->transform().dy(), 20.0);
    int const once = geometry.size();
    EXPECT_GE(once, 1);
    QTest::mouseDClick(dialog->zoomButton, Qt::LeftButton);
    EXPECT_GT(geometry.size(), once) << "already at 1, and still redrawn";
    EXPECT_DOUBLE_EQ(pane->view->transform().dx(), 30.0);
    pane->view->setTransform(QTransform::fromTranslate(30, 20));
    dialog->zoomField->selectAll();
    QTest::keyClicks(dialog->zoomField, QStringLiteral("100"));
    QTest::keyClick(dialog->zoomField, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(pane->view->zoom(), 1.0);
    EXPECT_DOUBLE_EQ(pane->view->transform().dx(), 0.0);
}

// The crop is drawn over the enlargement as well: its bottom-right corner
// dragged there from (1, 1) to (0.75, 1) of the image keeps the crop's
// proportions, so the corner comes to rest on the diagonal at (0.875,
// 0.875); 1400 x 1050 pixels of the photograph are enlarged, the preview's
// scene takes the new output, and one undo brings all of it back.
TEST(AmplonWindowPreview, ACropCornerDraggedOverThePreviewChangesTheOutput)
{
    PreviewWindow window(QSize(1600, 1200), Qt::darkYellow);
    auto& dialog = window.dialog;
    AmplonPreviewPane* pane = window.pane;
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoadingImage() && !pane->view->fitPending(); }, 30000));
    InPreviewCropRectangle* crop = dialog->cropRectangle;
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->scene(), pane->view->scene());
    EXPECT_EQ(dialog->previewScene, pane->view->scene());
    EXPECT_EQ(pane->view->chosenTool(), PreviewView::InPreviewTool);
    ASSERT_TRUE(waitFor([&] { return crop->isVisible(); }, 10000));
    GeneralFilter const* general = GeneralFilter::instance();
    FilterParameters const before = general->currentParameters;
    QRectF const scene = pane->sceneRect();
    auto viewPoint = [&](double x, double y) {
        return pane->view->mapFromScene(QPointF(scene.width() * x, scene.height() * y));
    };
    QPoint const from = viewPoint(1.0, 1.0);
    QPoint const to = viewPoint(0.75, 1.0);
    QWidget* viewport = pane->view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);

    double const pixel = 1.0 / (pane->view->zoom() * scene.width());
    InPreviewCropRectangle::Fractions const f = crop->cropRect();
    EXPECT_NEAR(f.left, 0.0, 1e-9);
    EXPECT_NEAR(f.top, 0.0, 1e-9);
    EXPECT_NEAR(f.width, 0.875, 2 * pixel);
    EXPECT_NEAR(f.height, 0.875, 2 * pixel);
    FilterParameters const& p = general->currentParameters;
    EXPECT_NEAR(p.value(keys::CropRight).toDouble(), f.width, 1e-9);
    EXPECT_NEAR(p.value(keys::CropBottom).toDouble(), f.height, 1e-9);
    IntRect const kept = CroppedSourceArea(p, IntRect(0, 0, 1600, 1200), 0, Vector2<double>(0.5, 0.5));
    EXPECT_NEAR(kept.Width(), 1400, 1600 * 2 * pixel);
    EXPECT_NEAR(kept.Height(), 1050, 1200 * 2 * pixel);
    Vector2<int> const output = general->outputSize();
    EXPECT_NE(QSizeF(output.x, output.y), scene.size());
    EXPECT_EQ(pane->sceneRect(), QRectF(0, 0, output.x, output.y));
    // Looked at: the crop over the rendered enlargement.
    QSignalSpy full(&pane->scene->renderer, &TileRenderer::FullResCompleted);
    ASSERT_TRUE(waitFor([&] { return full.size() > 0 && !pane->scene->renderer.isBusy(); }, 60000));
    QString const shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        dialog->grab().save(shots + QStringLiteral("/amplon-window-preview-crop.png"));

    dialog->Undo();
    EXPECT_EQ(general->currentParameters.value(keys::CropRight), before.value(keys::CropRight));
    EXPECT_DOUBLE_EQ(crop->cropRect().width, 1.0);
}

// Held Space lends the preview the hand: a press on the crop's corner then
// pans the preview, the crop stays as it was; let go, the same drag moves
// the corner.
TEST(AmplonWindowPreview, WithSpaceHeldTheCropLetsThePressThrough)
{
    PreviewWindow window(QSize(1600, 1200), Qt::darkYellow);
    auto& dialog = window.dialog;
    AmplonPreviewPane* pane = window.pane;
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoadingImage() && !pane->view->fitPending(); }, 30000));
    InPreviewCropRectangle* crop = dialog->cropRectangle;
    ASSERT_TRUE(crop);
    ASSERT_TRUE(waitFor([&] { return crop->isVisible(); }, 10000));
    QRectF const scene = pane->sceneRect();
    QPoint const from = pane->view->mapFromScene(QPointF(scene.width(), scene.height()));
    QPoint const to = pane->view->mapFromScene(QPointF(scene.width() * 0.75, scene.height()));
    QWidget* viewport = pane->view->viewport();
    auto drag = [&] {
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    };
    pane->view->setFocus();
    QTest::keyPress(pane->view, Qt::Key_Space);
    ASSERT_EQ(pane->view->currentTool(), PreviewView::HandTool);
    drag();
    EXPECT_DOUBLE_EQ(crop->cropRect().width, 1.0);
    EXPECT_EQ(GeneralFilter::instance()->currentParameters.value(keys::CropRight).toDouble(), 1.0);
    QTest::keyRelease(pane->view, Qt::Key_Space);
    drag();
    EXPECT_LT(crop->cropRect().width, 0.9);
}

// Before any image is read the preview's scene has no size of its own and
// measures its items: the crop over it has no area yet, draws nothing and
// leaves the scene as its other items make it, however often the scene
// measures again.
TEST(AmplonWindowPreview, WithoutAnImageTheCropLeavesThePreviewsSceneEmpty)
{
    AmplonPreviewPane::install();
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    auto dialog = std::make_unique<AmplonDialog>();
    dialog->prepareToShow();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    InPreviewCropRectangle* crop = dialog->cropRectangle;
    ASSERT_TRUE(crop);
    for (int turn = 0; turn < 5; ++turn)
    {
        QApplication::processEvents();
        EXPECT_TRUE(dialog->previewScene->sceneRect().isEmpty()) << turn;
    }
    EXPECT_TRUE(crop->boundingRect().isEmpty());
    // Another item measured: the crop takes none of it for the image, so
    // the scene is that item's and stays so.
    dialog->previewScene->addRect(0, 0, 40, 30);
    for (int turn = 0; turn < 5; ++turn)
    {
        QApplication::processEvents();
        EXPECT_EQ(dialog->previewScene->sceneRect(), QRectF(-0.5, -0.5, 41, 31)) << turn;
    }
    dialog.reset();
    PreviewPane::factory() = nullptr;
}
