// The "Navigator" panel heads the left dock, collapsed, with the zoom bar in
// its control bar: the Grid button only where there is a library, Fit and
// 1:1 everywhere, and the zoom label in screen pixels.
#include "ControlPanel.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "IHostAdapter.h"
#include "LaunchModeHost.h"
#include "LumivaneWindow.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "OneImageWindow.h"
#include "PanelMaster.h"
#include "PreviewItem.h"
#include "ThumbnailWidget.h"
#include "UiGrab.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(LumivaneWindowNavigator, TheNavigatorHeadsTheLeftDockWithTheZoomBarOfItsLaunch)
{
    // The zoom modes are one exclusive group: the grid where there is a
    // library, checked at start; a plug-in launch starts fitted.
    struct Case
    {
        int mode;
        QStringList buttons;
        QString startMode;
        QStringList modes;
    };
    const Case cases[] = {
        { IHostAdapter::Standalone, { "gridButton", "fitButton", "oneToOneButton" }, "gridAction",
          { "fitAction", "oneToOneAction", "gridAction" } },
        { IHostAdapter::ExternalEditor, { "gridButton", "fitButton", "oneToOneButton" }, "gridAction",
          { "fitAction", "oneToOneAction", "gridAction" } },
        { IHostAdapter::PluginServer, { "fitButton", "oneToOneButton" }, "fitAction",
          { "fitAction", "oneToOneAction" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LaunchModeHost host(c.mode);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        ControlPanel* panel = window.navigatorPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->identifier(), "Navigator");
        EXPECT_FALSE(panel->isExpanded());
        EXPECT_EQ(window.panelMaster()->panelIdentifiers(DockTopLeft, true).value(0), "Navigator");

        QStringList buttons;
        for (QToolButton* button : panel->controlBarWidget()->findChildren<QToolButton*>())
            buttons << button->objectName();
        EXPECT_EQ(buttons, c.buttons);
        if (c.mode != IHostAdapter::PluginServer) {
            EXPECT_EQ(panel->controlBarWidget()->findChild<QToolButton*>("gridButton")->toolTip(),
                      "Show images in a grid view");
        }
        EXPECT_EQ(panel->controlBarWidget()->findChild<QToolButton*>("oneToOneButton")->defaultAction(),
                  window.oneToOneAction());

        // The thumbnail renders only while the panel is open.
        ASSERT_NE(window.navigator(), nullptr);
        EXPECT_TRUE(panel->isAncestorOf(window.navigator()));
        panel->setExpanded(true);
        EXPECT_TRUE(window.navigator()->isExpanded());

        QActionGroup* modes = window.fitAction()->actionGroup();
        ASSERT_NE(modes, nullptr);
        EXPECT_EQ(modes->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
        QStringList members;
        for (QAction* action : modes->actions())
            members << action->objectName();
        EXPECT_EQ(members, c.modes);
        ASSERT_NE(modes->checkedAction(), nullptr);
        EXPECT_EQ(modes->checkedAction()->objectName(), c.startMode);

        window.updateCurrentScale(0.5);
        EXPECT_EQ(window.zoomLabel()->text(), "50%");
        window.updateCurrentScale(0.3333);
        EXPECT_EQ(window.zoomLabel()->text(), "33%");
        // A new scale changes the text only: the label shows over the preview.
        EXPECT_EQ(window.zoomLabel()->isVisibleTo(window.zoomLabel()->parentWidget()),
                  window.centralPage() == FilterWindow::PreviewPage);
    }
}

// The navigator draws a cropped image in the crop's shape, and the box of a
// fitted preview, or of the grid, covers all of it: its rectangles are in
// the cropped image's pixels, as the preview's are.
TEST(LumivaneWindowNavigator, ACroppedImageKeepsItsShapeAndAFittedPreviewMarksAllOfIt)
{
    OneImageWindow w;
    ASSERT_TRUE(w.openJpeg(QStringLiteral("harbour.jpg"), QStringLiteral("gradient:#c04040-#4040c0")));
    ThumbnailWidget* navigator = w.window.navigator();
    ASSERT_NE(navigator, nullptr);
    w.window.navigatorPanel()->setExpanded(true);
    MediaParams edit = w.item->params();
    edit.setValue(fourCharCode("DPve"), 3);
    edit.setValue(edit.currentLayerIndex(), EditKey::CropAndRotation, QStringLiteral("{3,0.1,0.2,0.5,0.6}"));
    w.item->params() = edit;
    w.model.setItemsRenderParams({ w.item }, QStringLiteral("Crop"), false);
    const QSize cropped = w.item->croppedSize();
    ASSERT_TRUE(cropped.isValid() && cropped != QSize(600, 400));
    const auto aspect = [](const QSizeF& size) { return size.width() / size.height(); };
    const double shape = aspect(cropped);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !navigator->pixmap().isNull() && std::abs(aspect(navigator->pixmap().size()) - shape) < 0.03;
    }, 20000));
    EXPECT_NEAR(aspect(navigator->imageRect().size()), shape, 0.03);
    const QRect whole(QPoint(0, 0), navigator->imageRect().size());
    const auto marksAll = [&] {
        const QRect box = navigator->footprint();
        return std::abs(box.width() - whole.width()) <= 1 && std::abs(box.height() - whole.height()) <= 1
            && box.left() == 0 && box.top() == 0;
    };
    w.window.fitAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor(marksAll, 5000)) << navigator->footprint().width() << "x"
                                                 << navigator->footprint().height();
    w.window.gridAction()->trigger();
    ASSERT_EQ(w.window.centralPage(), FilterWindow::GridPage);
    EXPECT_TRUE(marksAll());
    QTest::qWait(200);
    navigator->grab().save(UiGrab::keptPath(QStringLiteral("navigator-cropped-image")));
}

// The zoom read-out tells the zoom of the photograph shown: a large one
// fitted below one to one, then smaller ones that the preview shows at
// 100 %, one after another with the arrow keys, and back to the first.
TEST(LumivaneWindowNavigator, TheZoomReadOutIsThatOfThePhotographShown)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SimpleMediaItemsModel model;
    Undoer undoer;
    LumivaneWindow window(nullptr, nullptr);
    const QList<QSize> sizes = { QSize(2400, 1600), QSize(384, 256), QSize(256, 170), QSize(192, 128) };
    QList<std::shared_ptr<ImageMediaItem>> items;
    for (const QSize& size : sizes) {
        const QString name = QStringLiteral("dune-%1.jpg").arg(size.width());
        const QString path = folder.filePath(name);
        ASSERT_EQ(QProcess::execute("convert", { "-size", QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                                                 "gradient:#806040-#203040", path }),
                  0);
        auto item = scannedJpegItem(folder.path(), name, size);
        item->setFilePath(FilePathString(path));
        item->mediaFile().setHash(QUuid::createUuid());
        model.appendMediaItem(item);
        items << item;
    }
    attachWindow(window, model, undoer);
    window.Init();
    ASSERT_TRUE(openFirstCellInPreview(window));
    MainScene* scene = window.previewArea()->mainView()->scene();
    const double ratio = window.previewArea()->devicePixelRatio();
    const auto shows = [&](int index) {
        return waitForCondition([&] {
            PreviewItem* shown = scene->previewItem();
            return shown && shown->mediaItem() == items.at(index) && !shown->backgroundFittedPixmap().isNull();
        });
    };
    ASSERT_TRUE(shows(0));
    const double fitted = scene->previewItem()->scale() * ratio;
    ASSERT_LT(fitted, 0.9);
    const QString fittedText = QString::number(std::lround(fitted * 100.0)) + QLatin1Char('%');
    EXPECT_TRUE(waitForCondition([&] { return window.zoomLabel()->text() == fittedText; }, 5000))
        << window.zoomLabel()->text().toStdString();

    const struct
    {
        Qt::Key key;
        int shown;
        QString zoom;
    } moves[] = { { Qt::Key_Right, 1, "100%" }, { Qt::Key_Right, 2, "100%" }, { Qt::Key_Right, 3, "100%" },
                  { Qt::Key_Left, 2, "100%" },  { Qt::Key_Left, 1, "100%" },  { Qt::Key_Left, 0, fittedText } };
    for (const auto& move : moves) {
        SCOPED_TRACE(sizes.at(move.shown).width());
        window.activateWindow();
        window.previewArea()->mainView()->setFocus();
        QTest::keyClick(window.previewArea()->mainView(), move.key);
        ASSERT_TRUE(shows(move.shown));
        EXPECT_TRUE(waitForCondition([&] { return window.zoomLabel()->text() == move.zoom; }, 5000))
            << window.zoomLabel()->text().toStdString();
        EXPECT_TRUE(window.zoomLabel()->isVisible());
    }
    window.navigatorPanel()->setExpanded(true);
    QTest::qWait(300);
    window.grab().save(UiGrab::keptPath(QStringLiteral("zoom-read-out-after-switching")));
    waitForThumbnailRenders(window.gridView(), sizes.size());
}

// What the assembled window did while it was built, or makes on first use,
// is not reported as missing when its start-up runs.
TEST(LumivaneWindowStartup, StepsDoneAtAssemblyAreNotReportedAsMissing)
{
    for (int mode : { int(IHostAdapter::Standalone), int(IHostAdapter::ExternalEditor) }) {
        SCOPED_TRACE(mode);
        LaunchModeHost host(mode);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        window.Init2();
        // The external editor has its metadata panel too.
        for (const char* step : { "MainWidget models", "deployPanels", "SecondaryWindow", "Metadatapanel.setModel" })
            EXPECT_FALSE(window.passedOverSteps().contains(QLatin1String(step))) << step;
    }
}

} // namespace
