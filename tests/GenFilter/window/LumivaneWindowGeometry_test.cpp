// The crop, transform and spot-fix tools inside the assembled editing window
// over real JPEGs: the tool bar offers the crop tool the current edit needs,
// F2 opens Crop and Transform over the preview, the transform made while it
// is open is committed to both selected images in one undo step when it
// closes, and closing the window joins the spot finder.
#include "BaseGraphicsApplication.h"
#include "BrushManager.h"
#include "InPreviewBrushControl.h"
#include "ConsoleLines.h"
#include "BrushStroke.h"
#include "ContextGrabber.h"
#include "ContextGrabberTable.h"
#include "ControlPanel.h"
#include "CropAndRotateControl.h"
#include "CreateGeneralFilter.h"
#include "CropRotateValue.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "Filter.h"
#include "IGeneralFilter.h"
#include "FourCharCode.h"
#include "IHostAdapter.h"
#include "ImageMediaItem.h"
#include "LaunchModeHost.h"
#include "LumivaneWindow.h"
#include "MainScene.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaFile.h"
#include "MediaItemsSelectionModel.h"
#include "NotificationManager.h"
#include "PicklistWidget.h"
#include "PreferencesPane.h"
#include "PreviewHooks.h"
#include "PreviewItem.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "SpotFinder.h"
#include "SpotFixControl.h"
#include "SpotFixModel.h"
#include "SpotPinManager.h"
#include "ThumbnailGraphicsWidget.h"
#include "TransformPanel.h"
#include "TransformParameterControl.h"
#include "TransformParameters.h"
#include "ToolbarControlPanel.h"
#include "TransformPreviewControl.h"
#include "TransformZone.h"
#include "UiInput.h"
#include "UiGrab.h"
#include "Undoer.h"
#include "../../UILib/geometrytools/support/SceneViewInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPointer>
#include <QProcess>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr int EngineVersion = fourCharCode("DPve");

std::shared_ptr<ImageMediaItem> jpeg(const QString& folder, const QString& name, int engine)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    item->setMasterId(item->id());
    MediaFile file(FilePathString(folder + QLatin1Char('/'), name));
    file.setFileType(3);
    item->setMediaFile(file);
    item->setFolder(folder + QLatin1Char('/'));
    item->setFileName(name);
    item->setFilled(true);
    MediaParams edit;
    edit.setValue(EngineVersion, engine);
    item->setParams(edit);
    return item;
}

std::unique_ptr<TransformParameters> storedTransform(const ImageMediaItem& item)
{
    auto t = std::make_unique<TransformParameters>();
    const int layer = item.params().findLayerWithKey(EditKey::Transform);
    t->fromJsonString(layer >= 0 ? item.params().value(EditKey::Transform, layer).toString() : QString());
    return t;
}

QAction* shortcut(const char* identifier)
{
    return ShortcutManager::instance()->actionForIdentifier(QLatin1String(identifier));
}

class LumivaneWindowGeometry : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // Two current edits and one made by an older engine.
        const struct
        {
            const char* name;
            int engine;
        } files[] = { { "a.jpg", 4 }, { "b.jpg", 4 }, { "old.jpg", 3 } };
        for (const auto& file : files) {
            const QString path = folder_.filePath(QLatin1String(file.name));
            ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "gradient:#c04040-#4040c0", path }), 0);
            auto item = jpeg(folder_.path(), QLatin1String(file.name), file.engine);
            items_ << item;
            model_.appendMediaItem(item);
        }
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1400, 900);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        QItemSelectionModel* selection = model_.selectionModel();
        selection->select(QItemSelection(model_.index(0, 0), model_.index(1, 0)), QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::NoUpdate);
    }

    // Escape pressed on the preview's view that shows the scene.
    void pressEscapeOnTheShownView(MainScene* scene)
    {
        QGraphicsView* view = nullptr;
        for (QGraphicsView* candidate : window_.previewArea()->findChildren<QGraphicsView*>())
            if (candidate->scene() == scene && candidate->isVisible())
                view = candidate;
        ASSERT_NE(view, nullptr);
        view->setFocus();
        QTest::keyClick(view->viewport(), Qt::Key_Escape);
    }

    // The older edit alone selected, with a crop stored.
    void selectTheOlderImageCropped()
    {
        QItemSelectionModel* selection = model_.selectionModel();
        selection->select(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::NoUpdate);
        MediaParams edit = items_[2]->params();
        edit.setValue(edit.currentLayerIndex(), EditKey::CropAndRotation, QStringLiteral("{3,0.1,0.2,0.5,0.6}"));
        items_[2]->params() = edit;
        model_.setItemsRenderParams({ items_[2] }, QStringLiteral("Crop"), false);
    }

    QTemporaryDir folder_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
};

} // namespace

TEST_F(LumivaneWindowGeometry, F2OpensCropAndTransformAndClosingCommitsBothImagesInOneStep)
{
    TransformParameterControl* transform = window_.transformControl();
    ASSERT_NE(transform, nullptr);
    ASSERT_NE(window_.cropAndTransformAction(), nullptr);
    EXPECT_TRUE(window_.cropAndTransformAction()->isVisible());
    EXPECT_FALSE(window_.cropAndRotateAction()->isVisible());
    ASSERT_NE(shortcut("cropTool"), nullptr);
    EXPECT_EQ(shortcut("cropTool")->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(shortcut("cropToolAndReset")->shortcut(), QKeySequence(Qt::SHIFT + Qt::Key_F2));
    EXPECT_EQ(shortcut("spotFixPanel")->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(shortcut("rotateShowRegionsPolicy")->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_F4));

    const int steps = undoer_.undoCount();
    shortcut("cropTool")->trigger();
    EXPECT_TRUE(window_.cropAndTransformAction()->isChecked());
    EXPECT_TRUE(transform->isExpanded());
    TransformPreviewControl* overlay = transform->previewControl();
    ASSERT_NE(overlay, nullptr);
    MainScene* scene = window_.previewArea()->mainView()->scene();
    EXPECT_EQ(overlay->scene(), scene);
    // It rides on the preview image.
    EXPECT_EQ(overlay->parentItem(), static_cast<QGraphicsItem*>(scene->previewItem()));
    EXPECT_TRUE(overlay->isToolActive());
    // The overlay's picture is the image rendered without its transform.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay->warpedPixmap().isNull(); }, 20000));
    QTest::qWait(300);
    window_.grab().save(UiGrab::keptPath(QStringLiteral("geometry-window-crop-and-transform")));

    // A turn while open: a preview in both selected images, no undo step yet.
    transform->parameters().setRotation(1, 7);
    transform->applyToSelection();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(storedTransform(*items_[i])->isPreviewOnly()) << i;
        EXPECT_NEAR(storedTransform(*items_[i])->rotation(1), 7, 1e-9) << i;
    }
    EXPECT_EQ(undoer_.undoCount(), steps);

    // F2 again closes the tool: committed, one step, the third image untouched.
    shortcut("cropTool")->trigger();
    EXPECT_FALSE(window_.cropAndTransformAction()->isChecked());
    EXPECT_FALSE(transform->isExpanded());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(storedTransform(*items_[i])->isPreviewOnly()) << i;
        EXPECT_NEAR(storedTransform(*items_[i])->rotation(1), 7, 1e-9) << i;
    }
    EXPECT_EQ(items_[2]->params().findLayerWithKey(EditKey::Transform), -1);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);

    // Another image brings another preview item: the overlay moves onto it
    // instead of going with the old one.
    QPointer<TransformPreviewControl> kept(overlay);
    model_.selectionModel()->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::NoUpdate);
    scene->setMediaItem(items_[1], QPixmap());
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept->parentItem(), static_cast<QGraphicsItem*>(scene->previewItem()));
    // Pressed while the tool bar still slides shut, the key opens the tool
    // once the slide ends.
    shortcut("cropTool")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return kept->isToolActive(); }, 3000));
    shortcut("cropTool")->trigger();
}

TEST_F(LumivaneWindowGeometry, SpaceHeldOverTheCropPansAndLettingGoShowsTheCursorOfTheZoneUnderThePointer)
{
    shortcut("cropTool")->trigger();
    TransformPreviewControl* overlay = window_.transformControl()->previewControl();
    ASSERT_TRUE(overlay->isToolActive());
    QGraphicsView* view = window_.previewArea()->mainView()->graphicsView();
    // The pointer rests in the middle of the crop: the frame moves from there.
    const QPointF middle = overlay->cropRect().center();
    ASSERT_EQ(overlay->zoneAt(middle), int(ZoneInside));
    const QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(overlay->mapToScene(middle)));
    QCursor::setPos(global);
    ASSERT_EQ(QCursor::pos(), global);
    // Over the crop Space pans; elsewhere it shows the original, which the
    // preview does not show under the crop tool.
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, 2000));
    ASSERT_EQ(view->scene()->focusItem(), static_cast<QGraphicsItem*>(overlay));
    const struct
    {
        Qt::Key key;
        bool pans;
    } keys[] = {{Qt::Key_Space, true}, {Qt::Key_Backslash, false}};
    for (const auto& k : keys) {
        QTest::keyPress(view, k.key);
        EXPECT_EQ(overlay->zoneAt(middle) == int(ZonePan), k.pans) << k.key;
        EXPECT_FALSE(window_.previewArea()->showOriginal()) << k.key;
        QTest::keyRelease(view, k.key);
        EXPECT_FALSE(window_.previewArea()->showOriginal()) << k.key;
        EXPECT_EQ(overlay->zoneAt(middle), int(ZoneInside)) << k.key;
    }
    ASSERT_TRUE(overlay->QGraphicsItem::hasCursor());
    EXPECT_EQ(overlay->QGraphicsItem::cursor().shape(), Qt::OpenHandCursor);
    shortcut("cropTool")->trigger();
}

// In the middle of a drag of the transform overlay (its quad, where Space
// does not pan) the keys are the overlay's: Space and Backslash show no
// original, and the drag goes on.
TEST_F(LumivaneWindowGeometry, MidDragOfTheTransformSpaceAndBackslashShowNoOriginal)
{
    shortcut("cropTool")->trigger();
    TransformPreviewControl* overlay = window_.transformControl()->previewControl();
    ASSERT_TRUE(overlay->isToolActive());
    overlay->setQuadEditing(true);
    ASSERT_FALSE(overlay->pansWithSpace());
    QGraphicsView* view = window_.previewArea()->mainView()->graphicsView();
    const QPoint middle = view->mapFromScene(overlay->mapToScene(overlay->cropRect().center()));
    auto* app = BaseGraphicsApplication::app();
    ASSERT_NE(app, nullptr);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    QMouseEvent move(QEvent::MouseMove, middle + QPoint(12, 6), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    ASSERT_TRUE(overlay->isDragging());
    ASSERT_TRUE(window_.isInPreviewToolBusy());
    for (Qt::Key key : { Qt::Key_Space, Qt::Key_Backslash }) {
        QTest::keyPress(view, key);
        EXPECT_FALSE(app->isShowOriginalActivated()) << key;
        QTest::keyRelease(view, key);
        EXPECT_FALSE(app->isShowOriginalActivated()) << key;
    }
    EXPECT_TRUE(overlay->isDragging());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle + QPoint(12, 6));
    EXPECT_FALSE(overlay->isDragging());
    EXPECT_FALSE(window_.isInPreviewToolBusy());
    // Out of the drag Backslash shows the original again.
    QTest::keyPress(view, Qt::Key_Backslash);
    EXPECT_TRUE(app->isShowOriginalActivated());
    QTest::keyRelease(view, Qt::Key_Backslash);
    EXPECT_FALSE(app->isShowOriginalActivated());
    overlay->setQuadEditing(false);
    shortcut("cropTool")->trigger();
}

// Going back to the grid ends crop mode: the crop is applied and its panel
// folds up.
TEST_F(LumivaneWindowGeometry, TheGridEndsCropModeAndFoldsItsPanel)
{
    QItemSelectionModel* selection = model_.selectionModel();
    selection->select(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::NoUpdate);
    window_.activatePreview();
    ASSERT_EQ(window_.centralPage(), FilterWindow::PreviewPage);
    shortcut("cropTool")->trigger();
    ASSERT_NE(window_.cropAndRotateControl(), nullptr);
    ASSERT_TRUE(window_.cropAndRotateControl()->isCropping());
    window_.gridAction()->trigger();
    EXPECT_EQ(window_.centralPage(), FilterWindow::GridPage);
    EXPECT_FALSE(window_.cropAndRotateControl()->isCropping());
    EXPECT_FALSE(window_.cropAndRotateAction()->isChecked());
}

// A close ends the open tool before anything is asked and keeps "Rendering"
// notices away while it runs; "Continue Working" lets them come again.
TEST_F(LumivaneWindowGeometry, AClosingWindowEndsTheOpenToolAndRefusesRenderingNotices)
{
    QItemSelectionModel* selection = model_.selectionModel();
    selection->select(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::NoUpdate);
    window_.activatePreview();
    QApplication::setActiveWindow(&window_);
    QTest::keyClick(&window_, Qt::Key_F2);
    ASSERT_NE(window_.cropAndRotateControl(), nullptr);
    ASSERT_TRUE(window_.cropAndRotateControl()->isCropping());
    NotificationManager* notices = window_.notificationManager();
    ASSERT_NE(notices, nullptr);
    const QString rendering = QStringLiteral("rendering");
    struct Seen
    {
        bool cropping;
        bool renderingAllowed;
    };
    QList<Seen> seen;
    window_.setCloseQuestion([&] {
        seen << Seen{ window_.cropAndRotateControl()->isCropping(), notices->isIdentifierEnabled(rendering) };
        return seen.size() == 1 ? FilterWindow::ContinueWorking : FilterWindow::DiscardChanges;
    });
    window_.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 40000));
    EXPECT_FALSE(seen.at(0).cropping);
    EXPECT_FALSE(window_.cropAndRotateAction()->isChecked());
    EXPECT_FALSE(seen.at(0).renderingAllowed);
    EXPECT_TRUE(notices->isIdentifierEnabled(rendering));
    EXPECT_TRUE(window_.isVisible());
}

TEST_F(LumivaneWindowGeometry, AnOlderEditOffersCropAndRotateAndClosingJoinsTheSpotFinder)
{
    QItemSelectionModel* selection = model_.selectionModel();
    selection->select(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(window_.cropAndRotateAction()->isVisible());
    EXPECT_FALSE(window_.cropAndTransformAction()->isVisible());
    // The older Transform panel is offered with it, and only then.
    TransformPanel* legacy = window_.legacyTransformPanel();
    ASSERT_NE(legacy, nullptr);
    EXPECT_TRUE(legacy->isAvailable());
    legacy->setExpanded(true);
    // Crop mode starts over the preview and ends when the tool closes.
    shortcut("cropTool")->trigger();
    ASSERT_NE(window_.cropAndRotateControl(), nullptr);
    EXPECT_TRUE(window_.cropAndRotateControl()->isCropping());
    shortcut("cropTool")->trigger();
    EXPECT_FALSE(window_.cropAndRotateControl()->isCropping());
    // Its "Gridlines" draw over the preview image while checked and expanded.
    MainScene* scene = window_.previewArea()->mainView()->scene();
    // The preview asks the window while it paints.
    const auto gridShown = [] { return PreviewHooks::alignmentGridShown(); };
    // Crop mode brought up the preview.
    if (QTest::qWaitFor([scene] { return scene->previewItem() != nullptr; }, 5000)) {
        EXPECT_FALSE(gridShown());
        QGraphicsView* view = nullptr;
        for (QGraphicsView* candidate : window_.previewArea()->findChildren<QGraphicsView*>())
            if (candidate->scene() == scene && candidate->isVisible())
                view = candidate;
        ASSERT_NE(view, nullptr);
        const QImage plain = view->viewport()->grab().toImage();
        QTest::mouseClick(legacy->gridlinesCheckBox(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, legacy->gridlinesCheckBox()->height() / 2));
        EXPECT_TRUE(gridShown());
        const QImage gridded = view->viewport()->grab().toImage();
        window_.previewArea()->grab().save(UiGrab::keptPath(QStringLiteral("geometry-window-gridlines")));
        // Lines 15 view pixels apart across the image: along a row through
        // its middle the columns that darkened are the vertical lines.
        const QRect shown = view->mapFromScene(scene->previewItem()->sceneBoundingRect()).boundingRect();
        const int row = shown.top() + 7;
        QList<int> lines;
        for (int x = std::max(shown.left(), 0); x <= std::min(shown.right(), plain.width() - 1); ++x)
            if (plain.pixel(x, row) != gridded.pixel(x, row))
                lines << x;
        ASSERT_GE(lines.size(), 4) << "no gridlines over the preview";
        EXPECT_LE(lines.first() - shown.left(), 1);
        for (int i = 1; i < lines.size(); ++i)
            EXPECT_NEAR(lines.at(i) - lines.at(i - 1), 15, 1) << "at " << lines.at(i);
        const QRgb dark = gridded.pixel(lines.at(1), row);
        const QRgb under = plain.pixel(lines.at(1), row);
        // Grey (64, 64, 64) at half opacity over the image.
        EXPECT_NEAR(qRed(dark), (qRed(under) + 64) / 2, 2);
        EXPECT_NEAR(qGreen(dark), (qGreen(under) + 64) / 2, 2);
        EXPECT_NEAR(qBlue(dark), (qBlue(under) + 64) / 2, 2);
        legacy->setExpanded(false);
        EXPECT_FALSE(gridShown());
        legacy->setExpanded(true);
        EXPECT_TRUE(gridShown());
        legacy->gridlinesCheckBox()->click();
        EXPECT_FALSE(gridShown());
        // Shift+F2 resets the crop and the gridlines.
        legacy->gridlinesCheckBox()->click();
        ASSERT_TRUE(gridShown());
        shortcut("cropToolAndReset")->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_.cropAndRotateControl()->isCropping(); }, 3000));
        EXPECT_FALSE(legacy->gridlinesCheckBox()->isChecked());
        EXPECT_FALSE(gridShown());
        window_.cropAndRotateAction()->setChecked(false);
        EXPECT_FALSE(window_.cropAndRotateControl()->isCropping());
    } else {
        ADD_FAILURE() << "no preview image to draw the gridlines over";
    }


    // Back on a current edit, an open Crop and Rotate would close first.
    selection->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(window_.cropAndTransformAction()->isVisible());
    EXPECT_FALSE(window_.cropAndRotateAction()->isVisible());
    EXPECT_FALSE(legacy->isAvailable());
    EXPECT_FALSE(legacy->isExpanded());

    // Spot Heal opens over the preview; Ctrl+F4 turns its outline policy.
    window_.spotHealAction()->trigger();
    ASSERT_NE(window_.spotFixControl(), nullptr);
    EXPECT_EQ(window_.spotFixControl()->QGraphicsItem::scene(), window_.previewArea()->mainView()->scene());
    SpotPinManager* pins = window_.spotFixControl()->pinManager();
    const SpotPinManager::ShowRegionsPolicy before = pins->showRegionsPolicy();
    shortcut("rotateShowRegionsPolicy")->trigger();
    EXPECT_NE(pins->showRegionsPolicy(), before);
    pins->setShowRegionsPolicy(before);
    window_.spotHealAction()->trigger();

    QPointer<SpotFinder> finder = SpotFinder::instance();
    ASSERT_FALSE(finder.isNull());
    window_.close();
    // The close waits for the background work, then ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finder.isNull(); }, 30000));
}

TEST_F(LumivaneWindowGeometry, EnterFinishesCropAndTransformAndAnOlderVersionPickedBringsCropAndRotate)
{
    // Enter with Crop and Transform open is the tool's, not the zoom's.
    shortcut("cropTool")->trigger();
    ASSERT_TRUE(window_.cropAndTransformAction()->isChecked());
    const bool fitted = window_.isFit();
    QTest::keyClick(&window_, Qt::Key_Return);
    EXPECT_FALSE(window_.cropAndTransformAction()->isChecked());
    EXPECT_EQ(window_.isFit(), fitted);

    // A version picked for the image shown switches the crop tools without
    // moving to another image.
    QItemSelectionModel* selection = model_.selectionModel();
    selection->select(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
    PicklistWidget* versions = window_.processVersionPicklist();
    ASSERT_NE(versions, nullptr);
    TransformPanel* legacy = window_.legacyTransformPanel();
    ASSERT_NE(legacy, nullptr);
    const struct
    {
        int launch;
        int version;
        bool cropAndRotate;
        bool cropAndTransform;
        bool transformPanel;
    } cases[] = {
        { IHostAdapter::Standalone, 1, true, false, true },
        { IHostAdapter::Standalone, 4, false, true, false },
        // A host's launch keeps the older tool hidden.
        { IHostAdapter::PluginServer, 2, false, false, true },
        { IHostAdapter::ExternalEditor, 4, false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        LaunchModeHost host(c.launch);
        versions->editCurrentIndex(versions->findData(c.version));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_.cropAndRotateAction()->isVisible() == c.cropAndRotate
                                                   && window_.cropAndTransformAction()->isVisible() == c.cropAndTransform; },
                                    3000));
        EXPECT_EQ(window_.cropAndRotateAction()->isVisible(), c.cropAndRotate);
        EXPECT_EQ(window_.cropAndTransformAction()->isVisible(), c.cropAndTransform);
        EXPECT_EQ(legacy->isAvailable(), c.transformPanel);
        EXPECT_EQ(legacy->isShown(), c.transformPanel);
    }
}

TEST_F(LumivaneWindowGeometry, TheToolBarsToolsShowTheirIconsInEachState)
{
    const struct
    {
        const char* what;
        QAction* action;
    } tools[] = {
        { "Crop and Rotate", window_.cropAndRotateAction() },
        { "Crop and Transform", window_.cropAndTransformAction() },
        { "Spot Heal", window_.spotHealAction() },
        { "Brush", window_.brushPanelAction() },
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.what);
        ASSERT_NE(t.action, nullptr);
        EXPECT_EQ(t.action->text(), QLatin1String(t.what));
        const QIcon icon = t.action->icon();
        EXPECT_FALSE(icon.pixmap(QSize(20, 20), QIcon::Normal, QIcon::Off).isNull());
        EXPECT_FALSE(icon.pixmap(QSize(20, 20), QIcon::Active, QIcon::Off).isNull());
        // The open tool is drawn apart from the others.
        EXPECT_NE(icon.pixmap(QSize(20, 20), QIcon::Normal, QIcon::On).toImage(),
                  icon.pixmap(QSize(20, 20), QIcon::Normal, QIcon::Off).toImage());
    }
    ControlPanel* toolbar = window_.panel(QStringLiteral("Toolbar"));
    ASSERT_NE(toolbar, nullptr);
    toolbar->setExpanded(true, false);
    QTest::qWait(100);
    toolbar->grab().save(UiGrab::keptPath(QStringLiteral("geometry-toolbar-icons")));
    toolbar->setExpanded(false, false);
}

TEST_F(LumivaneWindowGeometry, TheToolBarReadsCropToolsThenSpotHealThenBrush)
{
    auto* toolbar = qobject_cast<ToolbarControlPanel*>(window_.panel(QStringLiteral("Toolbar")));
    ASSERT_NE(toolbar, nullptr);
    // Crop and Rotate comes first, on the bar only when standalone.
    const QList<QAction*> order { window_.cropAndRotateAction(), window_.cropAndTransformAction(),
                                  window_.spotHealAction(), window_.brushPanelAction() };
    QList<QAction*> expected;
    for (int index = 0; index < order.size(); ++index) {
        ASSERT_NE(order[index], nullptr);
        EXPECT_EQ(order[index]->data().toInt(), index) << order[index]->text().toStdString();
        if (toolbar->toolBar()->actions().contains(order[index]))
            expected << order[index];
    }
    QList<QAction*> placed;
    for (QAction* action : toolbar->toolBar()->actions())
        if (order.contains(action))
            placed << action;
    EXPECT_EQ(placed, expected);
    ASSERT_GE(placed.size(), 3);
    // The spacer stands between the crop tools and Spot Heal.
    const QList<QAction*> all = toolbar->toolBar()->actions();
    const int spacer = all.indexOf(window_.spotHealAction()) - 1;
    ASSERT_GT(spacer, 0);
    EXPECT_FALSE(order.contains(all[spacer]));
    toolbar->setExpanded(true, false);
    QTest::qWait(100);
    toolbar->toolBar()->grab().save(UiGrab::keptPath(QStringLiteral("geometry-toolbar-order")));
    toolbar->setExpanded(false, false);
}

// The bracket keys step the brush whose panel is open (the tool bar keeps
// one of the two open at a time); with neither they change nothing and say
// nothing.
TEST_F(LumivaneWindowGeometry, TheBracketKeysStepTheBrushWhosePanelIsOpen)
{
    SpotFixControl* spots = window_.spotFixControl();
    InPreviewBrushControl* brush = window_.brushControl();
    ASSERT_TRUE(spots && brush);
    auto* spotSize = spots->findChild<SliderControl*>(QStringLiteral("brushSizeSlider"));
    auto* spotFeather = spots->findChild<SliderControl*>(QStringLiteral("brushFeatherSlider"));
    ASSERT_TRUE(spotSize && spotFeather);
    BrushManager* brushes = brush->brushManager();
    ASSERT_NE(shortcut("increaseBrushSize"), nullptr);
    EXPECT_EQ(shortcut("increaseBrushSize")->shortcut(), QKeySequence(Qt::Key_BracketRight));
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QApplication::setActiveWindow(&window_);
        QTest::keyClick(&window_, key, modifiers);
    };
    const struct
    {
        const char* name;
        bool brushOpen;
        bool spotOpen;
        bool brushSteps;
        bool spotSteps;
    } cases[] = {
        { "spot heal", false, true, false, true },
        { "brush", true, false, true, false },
        { "neither", false, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (window_.spotHealAction()->isChecked() != c.spotOpen)
            window_.spotHealAction()->trigger();
        if (InPreviewBrushControl::isBrushPanelActive() != c.brushOpen)
            window_.brushPanelAction()->trigger();
        ASSERT_EQ(InPreviewBrushControl::isBrushPanelActive(), c.brushOpen);
        ASSERT_EQ(window_.spotHealAction()->isChecked(), c.spotOpen);
        brushes->setWidth(50);
        brushes->setFeathering(50);
        const double spotWidth = spotSize->currentValue();
        const double spotFeathering = spotFeather->currentValue();
        ConsoleLines console;
        press(Qt::Key_BracketRight);
        press(Qt::Key_BracketRight);
        press(Qt::Key_BracketLeft);
        press(Qt::Key_BracketRight, Qt::ShiftModifier);
        EXPECT_DOUBLE_EQ(brushes->width(), c.brushSteps ? 51 : 50);
        EXPECT_EQ(brushes->feathering(), c.brushSteps ? 51 : 50);
        EXPECT_DOUBLE_EQ(spotSize->currentValue(), spotWidth + (c.spotSteps ? 1 : 0));
        EXPECT_DOUBLE_EQ(spotFeather->currentValue(), spotFeathering + (c.spotSteps ? 1 : 0));
        EXPECT_FALSE(console.text().contains(QStringLiteral("Brush"))) << console.text().toStdString();
    }
}

TEST_F(LumivaneWindowGeometry, TheWheelPreferenceReachesTheOpenSpotTool)
{
    window_.spotHealAction()->trigger();
    SpotFixControl* spots = window_.spotFixControl();
    ASSERT_NE(spots, nullptr);
    auto* size = spots->findChild<SliderControl*>(QStringLiteral("brushSizeSlider"));
    ASSERT_NE(size, nullptr);
    const auto wheel = [&] {
        QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
        event.setDelta(120);
        event.setAccepted(false);
        QApplication::sendEvent(spots->QGraphicsItem::scene(), &event);
    };
    // The page changes the choice when it is left, as the dialog closes.
    const auto toggle = [&] {
        std::unique_ptr<PreferencesPane> page(window_.createPreferencesPane(QStringLiteral("General")));
        ASSERT_NE(page, nullptr);
        auto* box = page->findChild<QCheckBox*>(QStringLiteral("scrollForBrushSizingEnabledCheckBox"));
        ASSERT_NE(box, nullptr);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        page->hide();
    };
    const bool before = spots->scrollForBrushSizing();
    toggle();
    EXPECT_NE(spots->scrollForBrushSizing(), before);
    if (!spots->scrollForBrushSizing()) {
        // Off: the wheel leaves the brush alone.
        const double width = size->currentValue();
        wheel();
        EXPECT_DOUBLE_EQ(size->currentValue(), width);
    }
    toggle();
    EXPECT_EQ(spots->scrollForBrushSizing(), before);
    window_.spotHealAction()->trigger();
}

TEST_F(LumivaneWindowGeometry, TurningAnImageCarriesItsCropAlong)
{
    MediaParams edit = items_[0]->params();
    edit.setValue(edit.currentLayerIndex(), EditKey::CropAndRotation, QStringLiteral("{0,0.1,0.2,0.5,0.6}"));
    items_[0]->params() = edit;
    model_.setItemsRenderParams({ items_[0] }, QStringLiteral("Crop"), false);
    // A quarter turn clockwise: the stored box x 0.1..0.5, y 0.2..0.6 shows
    // at x 1 - y = 0.4..0.8, y = x = 0.1..0.5.
    ASSERT_TRUE(model_.setData(model_.index(0, 0), 6, MediaItemsModel::OrientationRole));
    const CropRotateValue turned(items_[0]->params().value(EditKey::CropAndRotation).toString(), true);
    EXPECT_NEAR(turned.left, 0.4, 1e-4);
    EXPECT_NEAR(turned.top, 0.1, 1e-4);
    EXPECT_NEAR(turned.right, 0.8, 1e-4);
    EXPECT_NEAR(turned.bottom, 0.5, 1e-4);
}

TEST_F(LumivaneWindowGeometry, TheSpotPanelsCloseButtonClosesSpotHealAndItsOutlineTipNamesTheKey)
{
    SpotFixControl* spots = window_.spotFixControl();
    ASSERT_NE(spots, nullptr);
    QComboBox* outlines = spots->outlinePolicyPicklist();
    const QString ctrlF4 = QKeySequence(Qt::CTRL + Qt::Key_F4).toString(QKeySequence::NativeText);
    EXPECT_TRUE(outlines->toolTip().endsWith(QStringLiteral(" (%1)").arg(ctrlF4))) << outlines->toolTip().toStdString();
    // A rebinding shows in the tip.
    shortcut("rotateShowRegionsPolicy")->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_F6));
    EXPECT_TRUE(outlines->toolTip().endsWith(
        QStringLiteral(" (%1)").arg(QKeySequence(Qt::CTRL + Qt::Key_F6).toString(QKeySequence::NativeText))));
    shortcut("rotateShowRegionsPolicy")->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_F4));

    window_.spotHealAction()->trigger();
    ASSERT_TRUE(window_.spotHealAction()->isChecked());
    ASSERT_TRUE(spots->QGraphicsItem::isVisible());
    // A hover preview of other values drops an armed source.
    spots->armSource(QPointF(0.3, 0.3));
    window_.beginParameterPreview();
    window_.endParameterPreview();
    EXPECT_FALSE(spots->isSourceArmed());
    spots->findChild<QToolButton*>(QStringLiteral("closeSpotPanelButton"))->click();
    EXPECT_FALSE(window_.spotHealAction()->isChecked());
    EXPECT_FALSE(spots->QGraphicsItem::isVisible());
}

// F2 and Shift+F2 as real keys, each pressed as soon as the one before has
// shown, so that some arrive while the tool bar still slides: each toggles
// the tool the current image offers, and the bar follows it.
TEST_F(LumivaneWindowGeometry, F2AndShiftF2ToggleEachOthersToolWhilePressedDuringTheSlide)
{
    auto* bar = window_.findChild<ToolbarControlPanel*>();
    ASSERT_NE(bar, nullptr);
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    const struct
    {
        const char* tool;
        int row;
    } tools[] = { { "Crop and Transform", 0 }, { "Crop and Rotate", 2 } };
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        bool open;
    } keys[] = { { Qt::ShiftModifier, true }, { Qt::NoModifier, false }, { Qt::NoModifier, true },
                 { Qt::ShiftModifier, false }, { Qt::NoModifier, true }, { Qt::ShiftModifier, false } };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.tool);
        QItemSelectionModel* selection = model_.selectionModel();
        selection->select(model_.index(tool.row, 0), QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(model_.index(tool.row, 0), QItemSelectionModel::NoUpdate);
        const bool transform = tool.row == 0;
        QAction* action = transform ? window_.cropAndTransformAction() : window_.cropAndRotateAction();
        ASSERT_TRUE(action->isVisible());
        const auto toolOpen = [&] {
            return transform ? window_.transformControl()->previewControl()->isToolActive()
                             : window_.cropAndRotateControl()->isCropping();
        };
        for (size_t step = 0; step < sizeof keys / sizeof *keys; ++step) {
            SCOPED_TRACE(step);
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window_;
            QTest::keyClick(target, Qt::Key_F2, keys[step].modifiers);
            const bool open = keys[step].open;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return action->isChecked() == open && bar->expanded() == open && toolOpen() == open; }, 3000))
                << "checked " << action->isChecked() << " bar " << bar->expanded() << " tool " << toolOpen();
        }
        // Settled, nothing is left open or waiting.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->animation()->state() != QAbstractAnimation::Running; }, 3000));
        QTest::qWait(50);
        EXPECT_FALSE(action->isChecked());
        EXPECT_FALSE(bar->expanded());
        EXPECT_FALSE(toolOpen());
    }
}

// With Spot Heal open and a spot active, the window's Delete and arrow keys
// are the spot's: Delete removes the spot (never the photograph), an arrow
// moves it instead of stepping to the next image. Closed, they go back.
TEST_F(LumivaneWindowGeometry, SpotHealTakesTheWindowsDeleteAndArrowKeysWhileOpen)
{
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    window_.spotHealAction()->trigger();
    SpotFixControl* spots = window_.spotFixControl();
    ASSERT_NE(spots, nullptr);
    ASSERT_TRUE(spots->isToolActive());
    EXPECT_EQ(ContextGrabberTable::instance().grabber(QStringLiteral("Delete"))->parent(), static_cast<QObject*>(spots));
    BrushStroke stroke(QPolygonF({ QPointF(0.5, 0.5) }));
    stroke.setWidth(0.05);
    SpotFixInfo spot;
    spot.setStroke(stroke, QPointF(0.2, 0.2), QSize(600, 400));
    spots->SetValueWithKey(EditKey::SpotHeal, QVariant::fromValue(SpotFixInfoList({ spot })));
    ASSERT_EQ(spots->spotModel()->rowCount(), 1);
    spots->pinManager()->setActiveLayer(0);
    const QPersistentModelIndex current = model_.selectionModel()->currentIndex();
    const auto key = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(), k);
    };
    const QPointF before = spots->spotModel()->spotFixes().first().stroke().points().first();
    key(Qt::Key_Right);
    EXPECT_EQ(QModelIndex(current), model_.selectionModel()->currentIndex());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return spots->spotModel()->spotFixes().first().stroke().points().first().x() > before.x(); }, 3000));
    key(Qt::Key_Delete);
    EXPECT_EQ(spots->spotModel()->rowCount(), 0);
    EXPECT_EQ(model_.rowCount(), 3);
    EXPECT_EQ(items_[0]->fileName(), QStringLiteral("a.jpg"));

    // Closed, the window's own keys again: an arrow steps to the next image.
    window_.spotHealAction()->trigger();
    EXPECT_FALSE(spots->isToolActive());
    EXPECT_EQ(ContextGrabberTable::instance().grabber(QStringLiteral("Delete")), nullptr);
    EXPECT_EQ(ContextGrabberTable::instance().grabber(QStringLiteral("Arrows")), nullptr);
}

// The grid taking the preview's place closes the open geometry tool.
TEST_F(LumivaneWindowGeometry, SwitchingToTheGridClosesSpotHealAndCropAndTransform)
{
    QAction* grid = window_.gridAction();
    ASSERT_NE(grid, nullptr);
    for (QAction* tool : { window_.spotHealAction(), window_.cropAndTransformAction() }) {
        SCOPED_TRACE(tool->text().toStdString());
        tool->trigger();
        ASSERT_TRUE(tool->isChecked());
        ASSERT_FALSE(window_.isGrid());
        grid->trigger();
        ASSERT_TRUE(window_.isGrid());
        EXPECT_FALSE(tool->isChecked());
        // The tool bar's slide shut ends before the next tool opens.
        auto* bar = window_.findChild<ToolbarControlPanel*>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->animation()->state() != QAbstractAnimation::Running; }, 3000));
    }
    EXPECT_FALSE(window_.spotFixControl()->isToolActive());
    EXPECT_FALSE(window_.transformControl()->previewControl()->isToolActive());
}

// A press just after a menu over the window closed is the click that closed
// it: the spot brush draws no stroke then, and does a moment later.
TEST_F(LumivaneWindowGeometry, APressRightAfterAMenuClosedDrawsNoSpotStroke)
{
    window_.spotHealAction()->trigger();
    SpotFixControl* spots = window_.spotFixControl();
    ASSERT_NE(spots, nullptr);
    MainScene* scene = window_.previewArea()->mainView()->scene();
    ASSERT_TRUE(QTest::qWaitFor([scene] { return scene->previewItem() != nullptr; }, 5000));
    QGraphicsView* view = nullptr;
    for (QGraphicsView* candidate : window_.previewArea()->findChildren<QGraphicsView*>())
        if (candidate->scene() == scene && candidate->isVisible())
            view = candidate;
    ASSERT_NE(view, nullptr);
    const QPoint middle = view->mapFromScene(scene->previewItem()->sceneBoundingRect().center());
    EXPECT_FALSE(window_.isClickGuardActive());
    emit window_.menuHidden();
    ASSERT_TRUE(window_.isClickGuardActive());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_TRUE(spots->strokeInProgress().isEmpty());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_.isClickGuardActive(); }, 1000));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_FALSE(spots->strokeInProgress().isEmpty());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, middle);
    window_.spotHealAction()->trigger();
}

TEST_F(LumivaneWindowGeometry, WhileTheOriginalShowsSpotHealPaintsNothing)
{
    // The original shown before Spot Heal opens stays; it cannot be asked
    // for while the tool is open.
    window_.previewArea()->setShowOriginal(true);
    ASSERT_TRUE(window_.previewArea()->showOriginal());
    window_.spotHealAction()->trigger();
    SpotFixControl* spots = window_.spotFixControl();
    ASSERT_NE(spots, nullptr);
    MainScene* scene = window_.previewArea()->mainView()->scene();
    ASSERT_TRUE(QTest::qWaitFor([scene] { return scene->previewItem() != nullptr; }, 5000));
    QGraphicsView* view = nullptr;
    for (QGraphicsView* candidate : window_.previewArea()->findChildren<QGraphicsView*>())
        if (candidate->scene() == scene && candidate->isVisible())
            view = candidate;
    ASSERT_NE(view, nullptr);
    const QPoint middle = view->mapFromScene(scene->previewItem()->sceneBoundingRect().center());
    ASSERT_TRUE(spots->showsOriginal());
    // The first move enters the view, the second hovers over the image.
    QTest::mouseMove(view->viewport(), middle);
    QTest::mouseMove(view->viewport(), middle + QPoint(2, 0));
    EXPECT_EQ(spots->QGraphicsItem::cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_TRUE(spots->strokeInProgress().isEmpty());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, middle);
    // The wheel goes on to the view instead of sizing the brush.
    auto* size = spots->findChild<SliderControl*>(QStringLiteral("brushSizeSlider"));
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(spots->scrollForBrushSizing());
    const double width = size->currentValue();
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(-120);
    wheel.setAccepted(false);
    QApplication::sendEvent(scene, &wheel);
    EXPECT_DOUBLE_EQ(size->currentValue(), width);

    window_.previewArea()->setShowOriginal(false);
    QTest::mouseMove(view->viewport(), middle + QPoint(3, 0));
    EXPECT_EQ(spots->QGraphicsItem::cursor().shape(), Qt::BlankCursor);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_FALSE(spots->strokeInProgress().isEmpty());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, middle);
    window_.spotHealAction()->trigger();
}

// A total reset while Crop and Rotate is in crop mode: closing the tool ends
// on the reset values and does not write the crop it held back over them.
TEST_F(LumivaneWindowGeometry, ATotalResetInCropModeStaysWhenTheToolCloses)
{
    selectTheOlderImageCropped();
    const auto crop = [&] { return items_[2]->params().value(EditKey::CropAndRotation).toString(); };
    ASSERT_TRUE(CropRotateValue::isModifiedText(crop()));

    ASSERT_TRUE(window_.cropAndRotateAction()->isVisible());
    window_.cropAndRotateAction()->trigger();
    CropAndRotateControl* tool = window_.cropAndRotateControl();
    ASSERT_TRUE(tool->isCropping());
    // A degree more, held back until crop mode ends.
    tool->angleShortcuts().at(4)->trigger();
    ASSERT_NEAR(tool->value().angle, 4, 1e-6);
    window_.onTotalReset();
    EXPECT_FALSE(CropRotateValue::isModifiedText(crop())) << crop().toStdString();
    // The frame is the whole image again.
    EXPECT_FALSE(tool->value().isModified());
    window_.cropAndRotateAction()->trigger();
    EXPECT_FALSE(tool->isCropping());
    EXPECT_FALSE(CropRotateValue::isModifiedText(crop())) << crop().toStdString();
}

// Applying a crop: the cropped render takes a while, and until it comes the
// preview shows the part that was framed in the cropped image's place.
TEST_F(LumivaneWindowGeometry, ZoomingWhileCroppingZoomsTheFramedPicture)
{
    QItemSelectionModel* selection = model_.selectionModel();
    selection->select(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::NoUpdate);
    window_.cropAndRotateAction()->trigger();
    CropAndRotateControl* tool = window_.cropAndRotateControl();
    ASSERT_TRUE(tool->isCropping());
    MainScene* scene = window_.previewArea()->mainView()->scene();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isInZoomFitMode() && scene->previewScale() > 0; }, 20000));
    const double fitScale = scene->previewScale();
    // Closer with the zoom key: the frame grows by the zoom, and its centre
    // stays on the preview's (the preview rectangle's edges halved as
    // integers).
    window_.activateWindow();
    QTest::keyClick(&window_, Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->previewScale() > fitScale * 1.2; }, 20000))
        << scene->previewScale();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scene->isInZoomFitMode() && scene->zoomOverFit() > 1.2; }, 20000));
    window_.previewArea()->grab().save(UiGrab::keptPath(QStringLiteral("geometry-window-crop-zoomed")));
    const double zoom = scene->zoomOverFit();
    const QRectF zoomed = tool->frameRect();
    const QRect area = scene->PreviewRect();
    EXPECT_EQ(zoomed.center(), QPointF((area.left() + area.right()) / 2, (area.top() + area.bottom()) / 2));
    // Back to the fit, the frame is the zoom's times smaller.
    scene->zoomFit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isInZoomFitMode(); }, 20000));
    EXPECT_NEAR(zoomed.width() / tool->frameRect().width(), zoom, 1e-3);
    window_.cropAndRotateAction()->trigger();
    EXPECT_FALSE(tool->isCropping());
}

// Crop mode on a cropped image: the preview keeps its cropped picture in the
// frame until the whole image's render arrives, and Escape puts back the
// picture it showed before.
TEST_F(LumivaneWindowGeometry, CropModeHoldsTheCroppedPictureInTheFrameAndEscapeGivesItBack)
{
    selectTheOlderImageCropped();
    window_.activatePreview();
    MainScene* scene = window_.previewArea()->mainView()->scene();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return scene->previewItem() && !scene->previewItem()->backgroundFittedPixmap().isNull(); }, 20000));
    PreviewItem* preview = scene->previewItem();
    const QImage before = preview->backgroundFittedPixmap().toImage();
    EXPECT_FALSE(preview->isCropRotateMode());

    QApplication::setActiveWindow(&window_);
    QTest::keyClick(&window_, Qt::Key_F2);
    CropAndRotateControl* tool = window_.cropAndRotateControl();
    ASSERT_TRUE(tool && tool->isCropping());
    ASSERT_EQ(scene->previewItem(), preview);
    EXPECT_TRUE(preview->isCropRotateMode());
    // The cropped picture fills the frame, which frames the stored crop.
    QGraphicsPixmapItem* backdrop = preview->cropBackdrop();
    ASSERT_NE(backdrop, nullptr);
    const QRectF held = backdrop->sceneBoundingRect();
    const QRectF frame = tool->frameRect();
    EXPECT_NEAR(held.width(), frame.width(), 1);
    EXPECT_NEAR(held.height(), frame.height(), 2);
    EXPECT_NEAR(held.center().x(), frame.center().x(), 1);
    EXPECT_NEAR(held.center().y(), frame.center().y(), 1);
    window_.previewArea()->grab().save(UiGrab::keptPath(QStringLiteral("geometry-window-crop-backdrop")));
    // The whole image's render takes its place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->cropBackdrop() == nullptr; }, 20000));
    EXPECT_TRUE(preview->isCropRotateMode());
    window_.previewArea()->grab().save(UiGrab::keptPath(QStringLiteral("geometry-window-crop-whole")));

    pressEscapeOnTheShownView(scene);
    EXPECT_FALSE(tool->isCropping());
    EXPECT_FALSE(preview->isCropRotateMode());
    EXPECT_EQ(preview->backgroundFittedPixmap().toImage(), before);
}

TEST_F(LumivaneWindowGeometry, ApplyingACropShowsTheFramedPartAtOnceUntilTheCroppedRenderArrives)
{
    QItemSelectionModel* selection = model_.selectionModel();
    selection->select(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(window_.cropAndRotateAction()->isVisible());
    window_.cropAndRotateAction()->trigger();
    CropAndRotateControl* tool = window_.cropAndRotateControl();
    ASSERT_TRUE(tool->isCropping());
    MainScene* scene = window_.previewArea()->mainView()->scene();
    QGraphicsView* view = nullptr;
    for (QGraphicsView* candidate : window_.previewArea()->findChildren<QGraphicsView*>())
        if (candidate->scene() == scene && candidate->isVisible())
            view = candidate;
    ASSERT_NE(view, nullptr);
    // The gradient runs from (192, 64, 64) at the top to (64, 64, 192) at the
    // bottom; in crop mode the tool shows it whole.
    const auto shownAt = [&](const QPointF& scenePoint) {
        const QImage shot = view->viewport()->grab().toImage();
        return QColor(shot.pixel(view->mapFromScene(scenePoint) * shot.devicePixelRatio()));
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QColor c = shownAt(tool->frameRect().center());
            return std::abs(c.red() - 128) < 12 && std::abs(c.blue() - 128) < 12;
        },
        20000));

    // Free ratio; the bottom edge dragged up a third of the height (the
    // frame stays centred, so it keeps a third), then the image panned down
    // under it: the frame holds the red top of the image.
    QComboBox* ratios = tool->ratioPicklist();
    ratios->setCurrentIndex(ratios->findData(QStringLiteral("Free")));
    emit ratios->activated(ratios->currentIndex());
    const QRectF whole = tool->frameRect();
    dragInView(*view, QPointF(whole.center().x(), whole.bottom()),
               QPointF(whole.center().x(), whole.bottom() - whole.height() / 3));
    const QRectF framed = tool->frameRect();
    ASSERT_NEAR(framed.height(), whole.height() / 3, 3);
    ASSERT_NEAR(framed.width(), whole.width(), 1);
    dragInView(*view, framed.center(), framed.center() + QPointF(0, whole.height() / 2));
    ASSERT_NEAR(tool->value().top, 0, 0.01);
    ASSERT_NEAR(tool->value().bottom, 1.0 / 3, 0.02);
    view->viewport()->grab().save(UiGrab::keptPath(QStringLiteral("geometry-window-crop-framed")));
    // Beside the frame, outside the turned picture: the view's own grey
    // background (only the picture is shaded), not the preview image placed
    // under the tool.
    const QColor beside = shownAt(QPointF(framed.left() - 8, framed.center().y()));
    EXPECT_LT(std::max({ beside.red(), beside.green(), beside.blue() }), 48) << beside.name().toStdString();
    EXPECT_TRUE(beside.red() == beside.green() && beside.green() == beside.blue()) << beside.name().toStdString();
    const QColor top = shownAt(framed.topLeft() + QPointF(framed.width() / 2, 3));
    const QColor bottom = shownAt(framed.bottomLeft() + QPointF(framed.width() / 2, -3));

    // Applied with no event handled since: no render can have come back.
    window_.cropAndRotateAction()->trigger();
    ASSERT_FALSE(tool->isCropping());
    ASSERT_TRUE(CropRotateValue::isModifiedText(items_[2]->params().value(EditKey::CropAndRotation).toString()));
    PreviewItem* preview = scene->previewItem();
    ASSERT_NE(preview, nullptr);
    const QRectF placed = preview->sceneBoundingRect();
    // The image the preview places is the cropped one: three times as wide as high.
    EXPECT_NEAR(placed.width() / placed.height(), 600.0 / (400.0 / 3), 0.1);
    const QImage shot = view->viewport()->grab().toImage();
    shot.save(UiGrab::keptPath(QStringLiteral("geometry-window-crop-applied")));
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
               std::abs(a.blue() - b.blue()) < 16;
    };
    const QColor placedTop = shownAt(placed.topLeft() + QPointF(placed.width() / 2, 3));
    const QColor placedBottom = shownAt(placed.bottomLeft() + QPointF(placed.width() / 2, -3));
    EXPECT_TRUE(near(placedTop, top)) << placedTop.name().toStdString() << " " << top.name().toStdString();
    EXPECT_TRUE(near(placedBottom, bottom)) << placedBottom.name().toStdString() << " " << bottom.name().toStdString();
    // Across the whole width.
    for (double x : { 3.0, placed.width() - 3 }) {
        const QColor c = shownAt(placed.topLeft() + QPointF(x, placed.height() / 2));
        EXPECT_GT(c.red(), c.blue() + 40) << x << " " << c.name().toStdString();
    }

    // The render replaces it, with the same picture.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scene->previewItem()->backgroundFittedPixmap().isNull(); }, 20000));
    const QRectF rendered = scene->previewItem()->sceneBoundingRect();
    const QColor renderedTop = shownAt(rendered.topLeft() + QPointF(rendered.width() / 2, 3));
    EXPECT_TRUE(near(renderedTop, top)) << renderedTop.name().toStdString() << " " << top.name().toStdString();
}

// The current thumbnail, like the preview, shows its alignment grid while
// the open Transform panel asks for it: its gridlines box on, or a slider
// dragged with Alt held.
TEST_F(LumivaneWindowGeometry, TheThumbnailAlignmentGridShowsWhileTheTransformPanelAsksForIt)
{
    selectTheOlderImageCropped();
    TransformPanel* legacy = window_.legacyTransformPanel();
    ASSERT_TRUE(legacy && legacy->isAvailable());
    QCheckBox* box = legacy->gridlinesCheckBox();
    QWidget* groove = reinterpret_cast<QWidget*>(legacy->sliders().at(2)->slider());
    const auto shown = [&] {
        EXPECT_EQ(PreviewHooks::alignmentGridShown(), ThumbnailGraphicsWidget::isAlignmentGridShown());
        return ThumbnailGraphicsWidget::isAlignmentGridShown();
    };
    const struct
    {
        const char* name;
        bool expanded;
        bool box;
        bool altDrag;
        bool grid;
    } cases[] = {
        { "open", true, false, false, false },
        { "open, box on", true, true, false, true },
        { "open, Alt-drag", true, false, true, true },
        { "folded, box on", false, true, false, false },
        { "folded, Alt-drag", false, false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        legacy->setExpanded(true, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible() && groove->isVisible(); }, 5000));
        if (box->isChecked() != c.box)
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
        ASSERT_EQ(box->isChecked(), c.box);
        legacy->setExpanded(c.expanded, false);
        if (c.altDrag) {
            UiInput::mouse(groove, QEvent::MouseButtonPress, groove->rect().center(), Qt::LeftButton, Qt::LeftButton,
                           Qt::AltModifier);
            EXPECT_EQ(shown(), c.grid);
            UiInput::mouse(groove, QEvent::MouseButtonRelease, groove->rect().center(), Qt::LeftButton, Qt::NoButton,
                           Qt::AltModifier);
            EXPECT_FALSE(shown());
        } else {
            EXPECT_EQ(shown(), c.grid);
        }
        if (c.grid && !c.altDrag)
            UiGrab::of(window_, QStringLiteral("alignment-grid"));
    }
}

// A plain reset in crop mode: the tool stays open, its frame starts again
// from the defaults, and closing it keeps the reset instead of writing back
// the crop it held; the Transform panel's gridlines go off with the reset.
TEST_F(LumivaneWindowGeometry, APlainResetInCropModeStaysWhenTheToolClosesAndTurnsTheGridlinesOff)
{
    selectTheOlderImageCropped();
    const auto crop = [&] { return items_[2]->params().value(EditKey::CropAndRotation).toString(); };
    ASSERT_TRUE(CropRotateValue::isModifiedText(crop()));

    TransformPanel* legacy = window_.legacyTransformPanel();
    ASSERT_TRUE(legacy && legacy->isAvailable());
    legacy->setExpanded(true);
    EXPECT_FALSE(legacy->gridlinesShown());
    QTest::mouseClick(legacy->gridlinesCheckBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, legacy->gridlinesCheckBox()->height() / 2));
    EXPECT_TRUE(legacy->gridlinesShown());

    window_.cropAndRotateAction()->trigger();
    CropAndRotateControl* tool = window_.cropAndRotateControl();
    ASSERT_TRUE(tool->isCropping());
    auto* bar = window_.findChild<ToolbarControlPanel*>();
    ASSERT_TRUE(bar && bar->isExpanded());
    tool->angleShortcuts().at(4)->trigger();
    window_.onReset();
    EXPECT_TRUE(tool->isCropping());
    EXPECT_TRUE(bar->isExpanded());
    EXPECT_FALSE(tool->value().isModified());
    EXPECT_FALSE(legacy->gridlinesCheckBox()->isChecked());
    EXPECT_FALSE(legacy->gridlinesShown());
    window_.cropAndRotateAction()->trigger();
    EXPECT_FALSE(tool->isCropping());
    EXPECT_FALSE(CropRotateValue::isModifiedText(crop())) << crop().toStdString();
}

// Outside crop mode a reset folds the Toolbar away first, as a fold the
// user can follow.
TEST_F(LumivaneWindowGeometry, AResetOutsideCropModeFoldsTheToolbar)
{
    auto* bar = window_.findChild<ToolbarControlPanel*>();
    ASSERT_TRUE(bar);
    for (const bool total : { false, true }) {
        bar->setExpanded(true, false);
        ASSERT_TRUE(bar->isExpanded());
        if (total)
            window_.onTotalReset();
        else
            window_.onReset();
        EXPECT_FALSE(bar->isExpanded()) << (total ? "total" : "plain");
        EXPECT_GT(bar->animation()->duration(), 0) << (total ? "total" : "plain");
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->animation()->state() == QAbstractAnimation::Stopped; }, 30000));
    }
}

// Quitting with Crop and Rotate open applies the crop made so far.
TEST_F(LumivaneWindowGeometry, ClosingTheWindowWithCropAndRotateOpenKeepsTheCrop)
{
    selectTheOlderImageCropped();
    const auto crop = [&] { return items_[2]->params().value(EditKey::CropAndRotation).toString(); };
    const QString before = crop();
    QTest::keyClick(&window_, Qt::Key_F2);
    CropAndRotateControl* tool = window_.cropAndRotateControl();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->isCropping(); }, 3000));
    tool->angleShortcuts().at(4)->trigger();
    const QString made = tool->value().toString();
    ASSERT_NE(made, before);
    // The close waits for the background work, then ends.
    window_.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.isVisible(); }, 30000));
    EXPECT_FALSE(tool->isCropping());
    EXPECT_EQ(crop(), made);
}

// Escape in crop mode cancels it: the image keeps the crop it had, the
// preview stays, and the tool's panel folds.
TEST_F(LumivaneWindowGeometry, EscapeInCropModeCancelsTheCropAndStaysInThePreview)
{
    selectTheOlderImageCropped();
    const auto crop = [&] { return items_[2]->params().value(EditKey::CropAndRotation).toString(); };
    const QString before = crop();
    QTest::keyClick(&window_, Qt::Key_F2);
    CropAndRotateControl* tool = window_.cropAndRotateControl();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->isCropping(); }, 20000));
    tool->angleShortcuts().at(4)->trigger();
    ASSERT_NE(tool->value().toString(), before);
    ASSERT_FALSE(window_.isGrid());
    auto* bar = window_.findChild<ToolbarControlPanel*>();
    ASSERT_TRUE(bar && bar->isExpanded());

    MainScene* scene = window_.previewArea()->mainView()->scene();
    pressEscapeOnTheShownView(scene);
    EXPECT_FALSE(tool->isCropping());
    EXPECT_EQ(crop(), before);
    EXPECT_FALSE(window_.isGrid());
    EXPECT_FALSE(bar->isExpanded());
    window_.grab().save(UiGrab::keptPath(QStringLiteral("geometry-window-crop-escaped")));
}

namespace {

// The edit of the item as a stand-alone copy, for the filter to remap from.
ImageMediaItem snapshot(const ImageMediaItem& item)
{
    ImageMediaItem copy(item.id(), 3, 1, item.imageSize());
    copy.params() = item.params();
    return copy;
}

QPointF firstStrokePoint(const MediaParams& edit, int layer)
{
    const StrokeList strokes = StrokeList::fromVariant(edit.value(EditKey::BrushStrokes, layer));
    if (strokes.count() != 1)
        return QPointF(-1, -1);
    return static_cast<const BrushStroke&>(*strokes.strokes().first()).points().first();
}

} // namespace

// A crop made with the Crop and Rotate tool goes through the window and the
// whole-edit filter like a crop from the controls: the brushed mask and the
// texture centre of the image move with it, as the filter remaps them for
// the crop text stored; a smaller crop, a turned crop and a reset each make
// one undo step, and the window's edit follows. Opening and closing the tool
// without a change writes nothing.
TEST_F(LumivaneWindowGeometry, CropsMadeWithTheCropAndRotateToolMoveWhatIsDrawnOnThePicture)
{
    const std::unique_ptr<IGeneralFilter> general = CreateGeneralFilter(0);
    ASSERT_TRUE(general && general->filter());
    const int centreKey = fourCharCode("TLcp");
    {
        MediaParams edit = items_[2]->params();
        BrushStroke brush(QPolygonF({ QPointF(0.25, 0.5) }));
        StrokeList strokes(false);
        strokes.addStroke(brush);
        edit.setValue(0, EditKey::BrushStrokes, QVariant::fromValue(strokes));
        edit.setValue(0, centreKey, QStringLiteral("0.25 0.5"));
        items_[2]->params() = edit;
        model_.setItemsRenderParams({ items_[2] }, QStringLiteral("Brush"), false);
    }
    QItemSelectionModel* selection = model_.selectionModel();
    selection->select(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(window_.cropAndRotateAction()->isVisible());
    CropAndRotateControl* tool = window_.cropAndRotateControl();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->hasRoutedWrites());

    const auto viewOfTool = [&]() -> QGraphicsView* {
        for (QGraphicsView* candidate : window_.previewArea()->findChildren<QGraphicsView*>())
            if (candidate->scene() == tool->QGraphicsItem::scene() && candidate->isVisible())
                return candidate;
        return nullptr;
    };
    const auto open = [&] {
        shortcut("cropTool")->trigger();
        return QTest::qWaitFor([&] { return tool->isCropping() && viewOfTool(); }, 5000);
    };

    const struct
    {
        const char* what;
        std::function<void(QGraphicsView*)> input;
    } cases[] = {
        { "smaller crop",
          [&](QGraphicsView* view) {
              const QRectF frame = tool->frameRect();
              dragInView(*view, QPointF(frame.right() - 2, frame.center().y()),
                         QPointF(frame.center().x() + 20, frame.center().y()));
          } },
        { "turned crop",
          [&](QGraphicsView* view) {
              // Outside the frame the drag turns it about the frame's centre.
              const QRectF frame = tool->frameRect();
              const QPointF c = frame.center();
              const double r = frame.width() / 2 + 40;
              dragInView(*view, c + QPointF(r, 0),
                         c + QPointF(r * std::cos(qDegreesToRadians(8.0)), -r * std::sin(qDegreesToRadians(8.0))));
          } },
        { "reset",
          [&](QGraphicsView*) {
              auto* reset = tool->findChild<QToolButton*>(QStringLiteral("resetButton"));
              ASSERT_NE(reset, nullptr);
              QTest::mouseClick(reset, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
          } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open());
        const ImageMediaItem before = snapshot(*items_[2]);
        int steps = undoer_.undoCount();
        c.input(viewOfTool());
        shortcut("cropTool")->trigger();
        ASSERT_FALSE(tool->isCropping());

        const MediaParams& stored = items_[2]->params();
        const int cropLayer = stored.findLayerWithKey(EditKey::CropAndRotation);
        const QString text = cropLayer >= 0 ? stored.value(EditKey::CropAndRotation, cropLayer).toString() : QString();
        if (QLatin1String(c.what) == QLatin1String("reset"))
            EXPECT_EQ(cropLayer, -1) << "a reset crop is no crop";
        else
            EXPECT_TRUE(CropRotateValue(text, true).isModified()) << text.toStdString();
        MediaParams changes;
        changes.setValue(EditKey::CropAndRotation, text);
        const MediaParams expected = general->filter()->RemapForCrop(before, changes);
        ASSERT_TRUE(expected.layer(0).values.contains(EditKey::BrushStrokes)) << "the crop moved nothing";
        const QPointF point = firstStrokePoint(stored, 0);
        const QPointF wanted = firstStrokePoint(expected, 0);
        EXPECT_NEAR(point.x(), wanted.x(), 1e-6);
        EXPECT_NEAR(point.y(), wanted.y(), 1e-6);
        EXPECT_NE(point, firstStrokePoint(before.params(), 0));
        EXPECT_EQ(stored.value(centreKey, 0), expected.value(centreKey, 0));
        EXPECT_EQ(undoer_.undoCount(), steps + 1);
        // The window's edit of the current image follows.
        EXPECT_EQ(firstStrokePoint(window_.currentParams(), 0), point);
        EXPECT_EQ(window_.currentParams().value(centreKey, 0), stored.value(centreKey, 0));

        // Opened and closed again without a change, a cropped image gets
        // nothing written (an uncropped one takes the ratio the user last
        // preferred, which an earlier test may have left).
        if (cropLayer < 0)
            continue;
        ASSERT_TRUE(open());
        const MediaParams untouched = items_[2]->params();
        steps = undoer_.undoCount();
        shortcut("cropTool")->trigger();
        ASSERT_FALSE(tool->isCropping());
        EXPECT_EQ(items_[2]->params(), untouched);
        EXPECT_EQ(undoer_.undoCount(), steps);
    }
}

// The window's crop slots leave an item the model does not hold alone.
TEST_F(LumivaneWindowGeometry, TheCropSlotsLeaveAnUnknownItemAlone)
{
    QList<MediaParams> before;
    for (const auto& item : items_)
        before << item->params();
    const QUuid unknown = QUuid::createUuid();
    ASSERT_TRUE(QMetaObject::invokeMethod(&window_, "onCropAndRotateSetToDefault", Q_ARG(QUuid, unknown)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&window_, "onCropAndRotateChanged", Q_ARG(QUuid, unknown),
                                          Q_ARG(QString, QStringLiteral("{0,0,0,0.5,1}"))));
    ASSERT_TRUE(QMetaObject::invokeMethod(&window_, "onCropAndRotateAspectChanged", Q_ARG(QUuid, unknown),
                                          Q_ARG(QString, QStringLiteral("1x1"))));
    ASSERT_TRUE(QMetaObject::invokeMethod(&window_, "onClearPrevievDisplayParamFlag", Q_ARG(QUuid, unknown)));
    for (int i = 0; i < items_.size(); ++i)
        EXPECT_EQ(items_[i]->params(), before.at(i)) << i;
}
