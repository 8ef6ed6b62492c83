// The Bokeh and Overlays panels in the assembled editing window over a real
// JPEG. Opening Bokeh puts the focus regions over the preview; the add
// buttons and a drag on the preview edit "BKre" with one undo step each,
// undo takes a drag back, and switching to the grid closes the panel. In
// Overlays a texture chosen in its popup is laid over the image.
#include "BFRollUpControl.h"
#include "CenterPickButton.h"
#include "VignetteCenterControl.h"
#include "VignettePanel.h"
#include "ControlPanel.h"
#include "CustomSlider.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FourCharCode.h"
#include "IHostImageSource.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "InPreviewRegionsControl.h"
#include "IntSliderControl.h"
#include "KernelControl.h"
#include "LumivaneWindow.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaFile.h"
#include "MultipleRegions.h"
#include "OverlayTextureFiles.h"
#include "PositionRotationGraphicsItem.h"
#include "PresetGroupbox.h"
#include "PreviewItem.h"
#include "RadialRegion.h"
#include "SimpleMediaItemsModel.h"
#include "ParameterRegistry.h"
#include "SingleLayer.h"
#include "StrokeList.h"
#include "TextureBrowser.h"
#include "TextureSwitchControl.h"
#include "TextureSwitchPopup.h"
#include "TransformMinder.h"
#include "TransformParameters.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "Undoer.h"
#include "OneImageWindow.h"
#include "WindowTestItems.h"
#include "XMPLibInitContainer.h"
#include "UiGrab.h"
#include "VudivoderPluginImageIO2.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGroupBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QFocusEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const int kRegions = fourCharCode("BKre");
const int kTextureLayer = fourCharCode("TDLy");

// The centres of the edit's regions, in image pixels of rect.
QList<QPointF> centresOf(const MediaParams& edit, const IntRect& rect)
{
    MultipleRegions regions;
    regions.fromString(edit.value(kRegions).toString());
    QList<QPointF> centres;
    for (int i = 0; i < regions.count(); ++i)
        centres << regions.region(i)->centerInImage(rect);
    return centres;
}

class LumivaneWindowEffectPanels : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_.folder.isValid());
        // The user's overlay textures, read as the window starts.
        ASSERT_TRUE(addUserTexture(QStringLiteral("DustA"), QStringLiteral("Dust A"), QStringLiteral("Grunge"),
                                   kTextureLayer, QStringLiteral("DustScratch")));
        ASSERT_TRUE(addUserTexture(QStringLiteral("DustB"), QStringLiteral("Dust B"), QStringLiteral("Grunge"),
                                   kTextureLayer, QStringLiteral("DustScratch")));
        ASSERT_TRUE(addUserTexture(QStringLiteral("Stamp"), QStringLiteral("Stamp"), QStringLiteral("Marks"),
                                   kTextureLayer, QStringLiteral("DustScratch"), true));
        ASSERT_TRUE(s_.openJpeg(QStringLiteral("lanterns.jpg"), QStringLiteral("gradient:#203040-#e0c080")));
    }

    // Renders in flight end before the window goes.
    void TearDown() override
    {
        waitForThumbnailRenders(s_.window.gridView(), 1);
        QTest::qWait(50);
        clearUserTextures();
    }

    QGraphicsView* view() const { return s_.window.previewArea()->mainView()->graphicsView(); }
    PreviewItem* image() const { return s_.window.previewArea()->mainView()->scene()->previewItem(); }
    ControlPanel* panelNamed(const QString& identifier) const
    {
        for (ControlPanel* panel : s_.window.findChildren<ControlPanel*>())
            if (panel->identifier() == identifier)
                return panel;
        return nullptr;
    }
    ControlPanel* bokehPanel() const { return panelNamed(QStringLiteral("Bokeh")); }
    // The Overlays panel open with its texture overlay on and its textures
    // loaded; its browser.
    TextureBrowser* openTextureOverlay()
    {
        ControlPanel* panel = panelNamed(QStringLiteral("Overlays"));
        TextureBrowser* browser = s_.window.textureBrowser();
        if (!panel || !browser)
            return nullptr;
        TextureSwitchControl* chooser = browser->chooser(kTextureLayer);
        if (!QTest::qWaitFor([&] { return chooser->isLoaded(); }, 10000))
            return nullptr;
        panel->setExpanded(true, false);
        QTest::qWait(100);
        QGroupBox* group = browser->groupBox(kTextureLayer);
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(12, 8));
        return group->isChecked() ? browser : nullptr;
    }
    // A click on the named thumbnail of the texture chooser's popup.
    bool chooseTexture(TextureBrowser* browser, const QString& name)
    {
        TextureSwitchControl* chooser = browser->chooser(kTextureLayer);
        QTest::qWait(350);
        QTest::mouseClick(chooser->button(), Qt::LeftButton);
        TextureSwitchPopup* popup = chooser->popup();
        if (!QTest::qWaitFor([&] { return popup->isVisible(); }, 2000))
            return false;
        QListWidget* icons = popup->iconList();
        const QList<QListWidgetItem*> found = icons->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        QTest::mouseClick(icons->viewport(), Qt::LeftButton, Qt::NoModifier,
                          icons->visualItemRect(found.first()).center());
        return QTest::qWaitFor([&] { return !popup->isVisible(); }, 10000);
    }
    // An image point (pixels of the image item) on the view.
    QPoint onView(const QPointF& imagePoint) const
    {
        return view()->mapFromScene(image()->mapToScene(imagePoint));
    }
    void drag(const QPointF& from, const QPointF& to)
    {
        QWidget* viewport = view()->viewport();
        dragOn(viewport, onView(from), onView(to));
    }

    OneImageWindow s_;
};

} // namespace

TEST_F(LumivaneWindowEffectPanels, ThePanelStandsInOrderWithTheLensBoxOverItsControls)
{
    const QStringList built = s_.window.builtPanels();
    ASSERT_TRUE(built.contains(QStringLiteral("Bokeh")));
    EXPECT_EQ(built.indexOf(QStringLiteral("Bokeh")), built.indexOf(QStringLiteral("IR")) + 1);
    ControlPanel* panel = bokehPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isExpanded());

    // The lens box follows its five sliders, the aperture and the highlights;
    // not grain matching, the regions or the invert check box.
    PresetGroupbox* lens = PresetGroupbox::find(QStringLiteral("BokehLens"));
    ASSERT_NE(lens, nullptr);
    QSet<int> keys;
    for (ParameterControl* control : lens->controls())
        for (int key : control->GetParameterKeys())
            keys.insert(key);
    QSet<int> expected;
    for (const char* code : { "BKmb", "BKsf", "BKtw", "BKcr", "BKbc", "BKro", "BKas", "BKht", "BKea" })
        expected.insert(LumivaneWindow::parameterKey(code));
    EXPECT_EQ(keys, expected);

    // A standalone launch has the check box, hidden.
    ASSERT_NE(s_.window.invertSelectionControl(), nullptr);
    EXPECT_TRUE(s_.window.invertSelectionControl()->isHidden());

    // The amount's two-piece scale: 50 at 70 % of the travel.
    auto* amount = qobject_cast<IntSliderControl*>(s_.window.controlsForKey(fourCharCode("BKmb")).value(0));
    ASSERT_NE(amount, nullptr);
    const int travel = amount->slider()->maximum() - amount->slider()->minimum();
    const auto at = [&](double f) { return amount->valueForPosition(amount->slider()->minimum() + int(travel * f)); };
    EXPECT_NEAR(at(0.70), 50, 0.5);
    EXPECT_NEAR(at(0.85), 75, 0.5);
    EXPECT_NEAR(at(0.35), 25, 0.5);

    // The shape decides which lens sliders apply.
    struct Case { const char* shape; bool rotation, creamy, curvature; };
    for (const Case& c : { Case { "Internal&Circle", false, true, false }, Case { "Internal&Heart", true, true, false },
                           Case { "Internal&5 Blades", true, true, true }, Case { "Files&Star", true, false, false } }) {
        s_.window.updateDependentControls(fourCharCode("BKas"), QString::fromLatin1(c.shape));
        EXPECT_EQ(s_.window.controlsForKey(fourCharCode("BKro")).value(0)->isEnabled(), c.rotation) << c.shape;
        EXPECT_EQ(s_.window.controlsForKey(fourCharCode("BKcr")).value(0)->isEnabled(), c.creamy) << c.shape;
        EXPECT_EQ(s_.window.controlsForKey(fourCharCode("BKbc")).value(0)->isEnabled(), c.curvature) << c.shape;
    }
}

TEST_F(LumivaneWindowEffectPanels, TheRegionButtonsShowTheirIconsInEveryState)
{
    InPreviewRegionsControl* regions = s_.window.bokehRegionsControl();
    ASSERT_NE(regions, nullptr);
    const struct
    {
        const char* name;
        QSize size;
        const char* toolTip;
    } buttons[] = {
        { "resetButton", QSize(18, 18), "Reset to a single region in the default position." },
        { "deleteButton", QSize(20, 20), "Delete the active region" },
        { "addRadialButton", QSize(20, 20), "Add radial shape" },
        { "addPlanarButton", QSize(20, 20), "Add planar shape" },
        { "addHalfButton", QSize(20, 20), "Add half planar shape" },
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* button = regions->findChild<QToolButton*>(QLatin1String(b.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->iconSize(), b.size);
        EXPECT_EQ(button->toolTip(), QLatin1String(b.toolTip));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        for (QIcon::Mode mode : { QIcon::Normal, QIcon::Active, QIcon::Disabled })
            EXPECT_FALSE(button->icon().pixmap(b.size, mode).isNull()) << int(mode);
    }
    regions->resize(regions->sizeHint().expandedTo(QSize(260, 60)));
    regions->grab().save(UiGrab::keptPath(QStringLiteral("bokeh-region-buttons")));
}

TEST_F(LumivaneWindowEffectPanels, FocusRegionsAreAddedAndDraggedOverThePreviewWithOneUndoStepEach)
{
    ControlPanel* panel = bokehPanel();
    InPreviewRegionsControl* regions = s_.window.bokehRegionsControl();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(regions, nullptr);
    QSignalSpy undoTexts(regions, &InPreviewRegionsControl::AddUndoStep);

    panel->setExpanded(true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions->parentItem() == image(); }, 5000));
    EXPECT_TRUE(regions->QGraphicsItem::isVisible());
    EXPECT_TRUE(regions->isActive());
    // The default edit's one radial region.
    ASSERT_EQ(regions->regionList().count(), 1);

    // The "Radial" button adds a second region, active, a step of its own.
    const int steps = s_.undoer.undoCount();
    auto* add = regions->findChild<QToolButton*>(QStringLiteral("addRadialButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(regions->isGrabbingArrows());
    QApplication::setActiveWindow(&s_.window);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(s_.undoer.undoCount(), steps + 1);
    // The arrow keys then move the new region, and the control, holding the
    // keys, draws its regions at full strength.
    EXPECT_TRUE(regions->isGrabbingArrows());
    EXPECT_TRUE(regions->QWidget::hasFocus());
    EXPECT_DOUBLE_EQ(regions->QGraphicsItem::opacity(), 1.0);
    const IntRect rect = regions->imageRect();
    ASSERT_GT(rect.Width(), 0);
    const QList<QPointF> added = centresOf(s_.item->params(), rect);
    ASSERT_EQ(added.size(), 2);
    ASSERT_EQ(undoTexts.count(), 1);
    EXPECT_EQ(undoTexts.at(0).at(0).toString(), QStringLiteral("Region;;Added"));

    // Dragging the active region's inside moves it by the pointer's travel.
    const QPointF centre = regions->regionList().region(1)->centerInImage(rect);
    QTest::qWait(200);
    UiGrab::of(s_.window, QStringLiteral("bokeh-window-regions"));
    UiGrab::of(*panel, QStringLiteral("bokeh-panel"));
    // Inside it, 30 screen pixels from its centre, away from the first
    // region's marker (a press near a marker activates that region instead).
    QPointF away = centre - regions->regionList().region(0)->centerInImage(rect);
    const double length = std::hypot(away.x(), away.y());
    away = length > 0.5 ? away / length : QPointF(M_SQRT1_2, M_SQRT1_2);
    const QPointF press = centre + away * (30.0 / regions->previewScale());
    const QPointF by(60, 40);
    drag(press, press + by);
    EXPECT_EQ(s_.undoer.undoCount(), steps + 2);
    ASSERT_EQ(undoTexts.count(), 2);
    EXPECT_EQ(undoTexts.at(1).at(0).toString(), QStringLiteral("Region;;Moved"));
    const QList<QPointF> moved = centresOf(s_.item->params(), rect);
    ASSERT_EQ(moved.size(), 2);
    const QPointF after = moved.at(1);
    EXPECT_NEAR(after.x() - centre.x(), by.x(), 2.0);
    EXPECT_NEAR(after.y() - centre.y(), by.y(), 2.0);
    // The first region stayed where it was.
    EXPECT_EQ(moved.at(0), added.at(0));
    QTest::qWait(200);
    UiGrab::of(s_.window, QStringLiteral("bokeh-window-dragged"));

    // Undo takes the drag back, in the edit and over the preview.
    s_.window.Undo();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return centresOf(s_.item->params(), rect).value(1) == added.at(1); },
        5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return regions->regionList().count() == 2
                  && regions->regionList().region(1)->centerInImage(rect) == added.at(1); },
        5000));

    // The arrow keys nudge the pressed region 3 screen pixels a press; one
    // undo step a second after the last.
    const QPointF before = regions->regionList().region(1)->centerInImage(rect);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, onView(press));
    ASSERT_TRUE(regions->isGrabbingArrows());
    const int nudgeSteps = s_.undoer.undoCount();
    undoTexts.clear();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view()->viewport(), Qt::Key_Right);
    EXPECT_TRUE(regions->isMovePending());
    EXPECT_TRUE(undoTexts.isEmpty());
    EXPECT_NEAR(centresOf(s_.item->params(), rect).value(1).x() - before.x(), 9.0 / regions->previewScale(), 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoTexts.count() == 1; }, 3000));
    EXPECT_EQ(undoTexts.at(0).at(0).toString(), QStringLiteral("Region;;Moved"));
    EXPECT_EQ(s_.undoer.undoCount(), nudgeSteps + 1);

    // Delete with no region active is no edit and no step.
    regions->regionList().setActiveRegion(-1, false);
    QSignalSpy values(regions, &ParameterControl::ValueChanged);
    undoTexts.clear();
    auto* remove = regions->findChild<QToolButton*>(QStringLiteral("deleteButton"));
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(undoTexts.count(), 0);
    EXPECT_EQ(regions->regionList().count(), 2);

    // Show Mask waits for an amount of blur; held and let go, the preview
    // shows the mask only meanwhile.
    auto* mask = regions->findChild<QAbstractButton*>(QStringLiteral("showMaskButton"));
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(mask->isEnabled());
    auto* amount = qobject_cast<IntSliderControl*>(s_.window.controlsForKey(fourCharCode("BKmb")).value(0));
    ASSERT_NE(amount, nullptr);
    amount->setValueQuietly(40);
    EXPECT_TRUE(mask->isEnabled());
    values.clear();
    // Drawn flat by the style sheet like the program's other push buttons,
    // and pressed anywhere in its rectangle.
    auto* push = qobject_cast<QPushButton*>(mask);
    ASSERT_NE(push, nullptr);
    EXPECT_TRUE(push->isFlat());
    QTest::mousePress(mask, Qt::LeftButton, {}, QPoint(0, 0));
    QTest::mouseRelease(mask, Qt::LeftButton, {}, QPoint(0, 0));
    ASSERT_EQ(values.count(), 2);
    EXPECT_EQ(values.at(0).at(1).toInt(), fourCharCode("BKpd"));
    EXPECT_EQ(values.at(1).at(1).toInt(), fourCharCode("BKpp"));

    // Back to the grid: the panel closes and the regions leave the preview.
    s_.window.gridAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isExpanded(); }, 5000));
    EXPECT_FALSE(regions->QGraphicsItem::isVisible());
    EXPECT_FALSE(regions->isActive());
}

TEST_F(LumivaneWindowEffectPanels, ATextureChosenInTheOverlaysPopupLiesOverTheImageWithOneUndoStep)
{
    const QStringList built = s_.window.builtPanels();
    EXPECT_EQ(built.indexOf(QStringLiteral("Overlays")), built.indexOf(QStringLiteral("Vignette")) + 1);
    ControlPanel* panel = panelNamed(QStringLiteral("Overlays"));
    TextureBrowser* browser = s_.window.textureBrowser();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(browser, nullptr);
    TextureSwitchControl* chooser = browser->chooser(kTextureLayer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser->isLoaded(); }, 10000));
    panel->setExpanded(true, false);
    QTest::qWait(100);

    // The texture overlay turned on by its group's check box, then a texture
    // chosen from the popup.
    const auto shownGray = [&] {
        const QImage shown = view()->viewport()->grab().toImage();
        return qGray(shown.pixel(onView(QPointF(300, 300))));
    };
    const int plain = shownGray();
    const int steps = s_.undoer.undoCount();
    QGroupBox* group = browser->groupBox(kTextureLayer);
    QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(12, 8));
    ASSERT_TRUE(group->isChecked());
    EXPECT_EQ(s_.undoer.undoCount(), steps + 1);
    // Hovering a thumbnail previews it, without writing the edit; Escape
    // takes the preview back and records nothing.
    const QString before = s_.item->params().value(kTextureLayer).toString();
    const QString shownBefore = browser->layer(kTextureLayer).filePath;
    QTest::qWait(350);
    QTest::mouseClick(chooser->button(), Qt::LeftButton);
    TextureSwitchPopup* popup = chooser->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    QListWidget* icons = popup->iconList();
    ASSERT_EQ(icons->count(), 3);
    QSignalSpy previewed(browser, &ParameterControl::ValueChanged);
    QMouseEvent hover(QEvent::MouseMove, icons->visualItemRect(icons->item(0)).center(), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(icons->viewport(), &hover);
    ASSERT_GE(previewed.count(), 1);
    EXPECT_TRUE(previewed.last().at(1).toString().startsWith(QLatin1String("DustA.png")));
    EXPECT_EQ(s_.item->params().value(kTextureLayer).toString(), before);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(s_.item->params().value(kTextureLayer).toString(), before);
    EXPECT_EQ(browser->layer(kTextureLayer).filePath, shownBefore);
    EXPECT_EQ(s_.undoer.undoCount(), steps + 1);

    QTest::qWait(350);
    QTest::mouseClick(chooser->button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    QListWidgetItem* dust = icons->item(1);
    ASSERT_EQ(dust->text(), QStringLiteral("Dust B"));
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, Qt::NoModifier, icons->visualItemRect(dust).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 10000));

    SingleLayer chosen;
    chosen.fromString(s_.item->params().value(kTextureLayer).toString());
    EXPECT_EQ(chosen.filePath, QStringLiteral("DustB.png"));
    EXPECT_TRUE(chosen.enabled);
    EXPECT_FLOAT_EQ(chosen.opacity, 0.4f);
    EXPECT_EQ(s_.undoer.undoCount(), steps + 2);
    // Multiplied in at 40 %, the texture darkens the bright lower half.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownGray() < plain - 10; }, 20000)) << shownGray() << " " << plain;
    QTest::qWait(300);
    UiGrab::of(s_.window, QStringLiteral("overlays-window-texture"));
    UiGrab::of(*panel, QStringLiteral("overlays-panel-in-window"));

    // Undo takes the texture back off the edit and the panel.
    s_.window.Undo();
    SingleLayer undone;
    undone.fromString(s_.item->params().value(kTextureLayer).toString());
    EXPECT_NE(undone.filePath, QStringLiteral("DustB.png"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->layer(kTextureLayer).filePath != QLatin1String("DustB.png"); },
                                5000));
}

// Chosen while the grid shows, a texture that moves freely is not placed:
// the window stays on the grid.
TEST_F(LumivaneWindowEffectPanels, AFreeTextureChosenOverTheGridLeavesTheGridShown)
{
    TextureBrowser* browser = openTextureOverlay();
    ASSERT_NE(browser, nullptr);
    s_.window.ZoomGrid();
    ASSERT_EQ(s_.window.centralPage(), int(FilterWindow::GridPage));
    ASSERT_TRUE(chooseTexture(browser, QStringLiteral("Stamp")));
    EXPECT_EQ(browser->layer(kTextureLayer).filePath.section(QLatin1Char('.'), 0, 0), QStringLiteral("Stamp"));
    EXPECT_EQ(s_.window.centralPage(), int(FilterWindow::GridPage));
    EXPECT_FALSE(browser->moveRotateButton(kTextureLayer)->isChecked());
}

TEST_F(LumivaneWindowEffectPanels, AFreelyPlacedTextureIsDraggedAndNudgedOverThePreview)
{
    TextureBrowser* browser = openTextureOverlay();
    ASSERT_NE(browser, nullptr);
    QSignalSpy undoTexts(browser, &TextureBrowser::AddUndoStep);
    // A texture that moves freely: choosing it starts placing it.
    ASSERT_TRUE(chooseTexture(browser, QStringLiteral("Stamp")));
    EXPECT_EQ(browser->inPreviewKey(), kTextureLayer);
    EXPECT_TRUE(browser->moveRotateButton(kTextureLayer)->isChecked());
    PositionRotationGraphicsItem* handle = nullptr;
    for (QGraphicsItem* child : image()->childItems())
        if (auto* found = dynamic_cast<PositionRotationGraphicsItem*>(child))
            handle = found;
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->isVisible());
    // At the image's centre.
    const QPoint centre = view()->mapFromScene(handle->scenePos());
    EXPECT_LE((centre - onView(QPointF(300, 200))).manhattanLength(), 2);
    QTest::qWait(200);
    UiGrab::of(s_.window, QStringLiteral("overlays-window-placing"));

    // A drag of the handle's centre moves the overlay: offset in halves of
    // the image's shown size.
    const int steps = s_.undoer.undoCount();
    undoTexts.clear();
    QWidget* viewport = view()->viewport();
    const double halfWidth = (onView(QPointF(600, 200)).x() - onView(QPointF(0, 200)).x()) / 2.0;
    dragOn(viewport, centre, centre + QPoint(80, 0));
    SingleLayer moved;
    moved.fromString(s_.item->params().value(kTextureLayer).toString());
    EXPECT_NEAR(moved.positionX, 80.0 / halfWidth, 0.02);
    EXPECT_NEAR(moved.positionY, 0.0, 0.02);
    ASSERT_EQ(undoTexts.count(), 1);
    EXPECT_EQ(undoTexts.at(0).at(0).toString(), QStringLiteral("Texture Position;;Moved"));
    EXPECT_EQ(s_.undoer.undoCount(), steps + 1);
    EXPECT_LE((view()->mapFromScene(handle->scenePos()) - (centre + QPoint(80, 0))).manhattanLength(), 3);

    // The preview losing the focus mid-drag ends the drag with its step.
    undoTexts.clear();
    const QPoint held = view()->mapFromScene(handle->scenePos());
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, held);
    for (int i = 1; i <= 4; ++i) {
        QMouseEvent move(QEvent::MouseMove, held + QPoint(0, 10 * i), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    ASSERT_TRUE(handle->isPressed());
    EXPECT_TRUE(undoTexts.isEmpty());
    QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(view(), &lost);
    EXPECT_FALSE(handle->isPressed());
    ASSERT_EQ(undoTexts.count(), 1);
    EXPECT_EQ(undoTexts.at(0).at(0).toString(), QStringLiteral("Texture Position;;Moved"));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, held + QPoint(0, 40));
    EXPECT_EQ(undoTexts.count(), 1);
    moved.fromString(s_.item->params().value(kTextureLayer).toString());

    // Two arrow presses nudge it, one undo step a second after the last.
    undoTexts.clear();
    // The offscreen platform does not hand activation back once a popup
    // went; a user's click on the preview would.
    QApplication::setActiveWindow(&s_.window);
    QTest::qWait(50);
    QTest::keyClick(viewport, Qt::Key_Right);
    QTest::keyClick(viewport, Qt::Key_Right);
    SingleLayer nudged;
    nudged.fromString(s_.item->params().value(kTextureLayer).toString());
    EXPECT_NEAR(nudged.positionX - moved.positionX, 0.002 / image()->scale(), 1e-4);
    EXPECT_TRUE(browser->isMovePending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoTexts.count() == 1; }, 3000));
    EXPECT_EQ(undoTexts.at(0).at(0).toString(), QStringLiteral("Position Moved"));

    // Back to the grid: the placement ends and the handle goes.
    s_.window.gridAction()->trigger();
    EXPECT_EQ(browser->inPreviewKey(), -1);
    EXPECT_FALSE(handle->isVisible());
}

TEST_F(LumivaneWindowEffectPanels, PlacingAnOverlayOffTheShownPictureBringsItsHandleIntoSight)
{
    TextureBrowser* browser = openTextureOverlay();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(chooseTexture(browser, QStringLiteral("Stamp")));
    QToolButton* moveRotate = browser->moveRotateButton(kTextureLayer);
    ASSERT_TRUE(moveRotate->isChecked());
    PositionRotationGraphicsItem* handle = nullptr;
    for (QGraphicsItem* child : image()->childItems())
        if (auto* found = dynamic_cast<PositionRotationGraphicsItem*>(child))
            handle = found;
    ASSERT_NE(handle, nullptr);
    QGraphicsScene* scene = image()->scene();

    // Dragged far past the right edge: the offset stops at 3 half-widths,
    // well outside the fitted picture's view.
    const QPoint centre = view()->mapFromScene(handle->scenePos());
    dragOn(view()->viewport(), centre, centre + QPoint(3000, 0));
    EXPECT_NEAR(browser->layer(kTextureLayer).positionX, 3.0, 1e-6);
    QTest::mouseClick(moveRotate, Qt::LeftButton);
    ASSERT_FALSE(moveRotate->isChecked());
    s_.window.previewArea()->zoomFit();
    const double fitted = image()->scale();
    ASSERT_FALSE(scene->sceneRect().contains(image()->mapToScene(QPointF(600 * 2.5, 200))));

    // Placing it again zooms out in steps of 0.9 until the handle shows.
    QTest::mouseClick(moveRotate, Qt::LeftButton);
    ASSERT_TRUE(moveRotate->isChecked());
    EXPECT_TRUE(scene->sceneRect().contains(handle->scenePos()));
    const double steps = std::log(image()->scale() / fitted) / std::log(0.9);
    EXPECT_GE(steps, 1.0);
    EXPECT_NEAR(steps, std::round(steps), 0.01);
    // One step fewer would have left it outside.
    const QPointF offCentre = handle->scenePos() - image()->mapToScene(QPointF(300, 200));
    EXPECT_FALSE(scene->sceneRect().contains(image()->mapToScene(QPointF(300, 200)) + offCentre / 0.9));

    // On the picture, near its right edge, but zoomed out of sight:
    // placing pans the picture until it shows (as far towards the middle as
    // the picture's edge lets the view go).
    dragOn(view()->viewport(), view()->mapFromScene(handle->scenePos()), onView(QPointF(570, 200)));
    EXPECT_NEAR(browser->layer(kTextureLayer).positionX, 0.9, 0.03);
    QTest::mouseClick(moveRotate, Qt::LeftButton);
    s_.window.previewArea()->zoomFit();
    s_.window.previewArea()->zoomToScale(false, fitted * 4);
    ASSERT_FALSE(scene->sceneRect().contains(image()->mapToScene(QPointF(570, 200))));
    QTest::mouseClick(moveRotate, Qt::LeftButton);
    ASSERT_TRUE(moveRotate->isChecked());
    EXPECT_TRUE(scene->sceneRect().contains(handle->scenePos()));
}

TEST_F(LumivaneWindowEffectPanels, OpeningTheBokehPanelSwitchesTheTransformOffUntilItCloses)
{
    // A straightening turn on the image's edit.
    const int visible = fourCharCode("LyVi");
    TransformParameters turn;
    turn.setRotation(1, 10);
    s_.item->params().setValue(0, fourCharCode("CrTx"), turn.toJsonString());
    s_.item->params().setValue(0, visible, true);
    ControlPanel* panel = bokehPanel();
    ASSERT_TRUE(panel);
    const int steps = s_.item->history().stepCount();

    panel->setExpanded(true, false);
    TransformMinder* minder = s_.window.transformMinder();
    ASSERT_TRUE(minder);
    EXPECT_TRUE(QTest::qWaitFor([&] { return minder->isLocked(); }, 2000));
    EXPECT_FALSE(s_.item->params().value(visible, 0).toBool());
    EXPECT_EQ(s_.item->history().stepCount(), steps + 1);

    panel->setExpanded(false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !minder->isLocked(); }, 2000));
    EXPECT_TRUE(s_.item->params().value(visible, 0).toBool());
    EXPECT_EQ(s_.item->params().value(fourCharCode("CrTx"), 0).toString(), turn.toJsonString());
}

// Brush strokes and spots are placed on the untransformed picture, and the
// preview draws the crop outline meanwhile.
TEST_F(LumivaneWindowEffectPanels, TheBrushAndSpotHealSwitchTheTransformOffWhileOpen)
{
    const int visible = fourCharCode("LyVi");
    TransformParameters turn;
    turn.setRotation(1, 10);
    s_.item->params().setValue(0, fourCharCode("CrTx"), turn.toJsonString());
    s_.item->params().setValue(0, visible, true);
    TransformMinder* minder = s_.window.transformMinder();
    ASSERT_TRUE(minder);
    EXPECT_EQ(s_.window.previewArea()->transformMinder(), minder);

    const struct {
        const char* what;
        QAction* action;
    } tools[] = {{"Brush", s_.window.brushPanelAction()}, {"Spot Heal", s_.window.spotHealAction()}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(t.action);
        t.action->trigger();
        ASSERT_TRUE(t.action->isChecked());
        EXPECT_TRUE(QTest::qWaitFor([&] { return minder->isLocked(); }, 20000));
        EXPECT_FALSE(s_.item->params().value(visible, 0).toBool());
        EXPECT_FALSE(minder->lockedOutline().isEmpty());
        UiGrab::of(s_.window, QStringLiteral("transform-off-%1").arg(QString::fromLatin1(t.what).replace(' ', '-')));
        t.action->trigger();
        ASSERT_FALSE(t.action->isChecked());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !minder->isLocked(); }, 20000));
        EXPECT_TRUE(s_.item->params().value(visible, 0).toBool());
    }
}

TEST_F(LumivaneWindowEffectPanels, TheFocusedRegionsMoveByArrowKeysAndDimWhenTheFocusGoes)
{
    ControlPanel* panel = bokehPanel();
    InPreviewRegionsControl* regions = s_.window.bokehRegionsControl();
    ASSERT_TRUE(panel && regions);
    panel->setExpanded(true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions->parentItem() == image(); }, 5000));
    auto* add = regions->findChild<QToolButton*>(QStringLiteral("addRadialButton"));
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(regions->regionList().activeRegionIndex, 1);
    const IntRect rect = regions->imageRect();
    QGraphicsScene* scene = regions->scene();
    ASSERT_TRUE(scene);
    QApplication::setActiveWindow(&s_.window);
    view()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->isActive(); }, 2000));

    // Dimmed without the focus, whole with it; a brush-style owner keeps it
    // whole either way.
    regions->QGraphicsItem::setFocus();
    ASSERT_TRUE(regions->QGraphicsItem::hasFocus());
    EXPECT_DOUBLE_EQ(regions->opacity(), 1.0);
    regions->QGraphicsItem::clearFocus();
    EXPECT_DOUBLE_EQ(regions->opacity(), 0.5);
    regions->setDimWhenUnfocused(false);
    EXPECT_DOUBLE_EQ(regions->opacity(), 1.0);
    regions->setDimWhenUnfocused(true);
    EXPECT_DOUBLE_EQ(regions->opacity(), 0.5);

    // Keys the item itself receives: one screen pixel a press, three a
    // repeat, reported at once with no undo step.
    regions->QGraphicsItem::setFocus();
    QSignalSpy undoTexts(regions, &InPreviewRegionsControl::AddUndoStep);
    const double pixel = 1.0 / regions->previewScale();
    const struct {
        Qt::Key key;
        bool repeat;
        QPointF by;
    } cases[] = {
        {Qt::Key_Right, false, {pixel, 0}},
        {Qt::Key_Down, false, {0, pixel}},
        {Qt::Key_Left, true, {-3 * pixel, 0}},
        {Qt::Key_Up, true, {0, -3 * pixel}},
    };
    for (const auto& c : cases) {
        const QPointF before = centresOf(s_.item->params(), rect).value(1);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), c.repeat);
        scene->sendEvent(regions, &press);
        EXPECT_TRUE(press.isAccepted());
        const QPointF after = centresOf(s_.item->params(), rect).value(1);
        EXPECT_NEAR(after.x() - before.x(), c.by.x(), 0.05) << c.key;
        EXPECT_NEAR(after.y() - before.y(), c.by.y(), 0.05) << c.key;
    }
    EXPECT_TRUE(undoTexts.isEmpty());
}

// The arrow keys nudge the region added last only while the control has the
// focus: a click into another control takes them back, and the overlay dims.
TEST_F(LumivaneWindowEffectPanels, TheArrowsLeaveTheRegionsWhenAnotherControlTakesTheFocus)
{
    ControlPanel* panel = bokehPanel();
    InPreviewRegionsControl* regions = s_.window.bokehRegionsControl();
    ASSERT_TRUE(panel && regions);
    panel->setExpanded(true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions->parentItem() == image(); }, 5000));
    EXPECT_DOUBLE_EQ(regions->opacity(), 0.5);
    QApplication::setActiveWindow(&s_.window);
    auto* add = regions->findChild<QToolButton*>(QStringLiteral("addRadialButton"));
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(regions->isGrabbingArrows());
    EXPECT_DOUBLE_EQ(regions->opacity(), 1.0);
    QLineEdit elsewhere(&s_.window);
    elsewhere.show();
    elsewhere.setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere.hasFocus(); }, 5000));
    EXPECT_FALSE(regions->isGrabbingArrows());
    EXPECT_DOUBLE_EQ(regions->opacity(), 0.5);
}

TEST_F(LumivaneWindowEffectPanels, AnAddedRegionGrowsInAsTheFormerActiveOneShrinksAway)
{
    ControlPanel* panel = bokehPanel();
    InPreviewRegionsControl* regions = s_.window.bokehRegionsControl();
    ASSERT_TRUE(panel && regions);
    panel->setExpanded(true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return regions->parentItem() == image(); }, 5000));
    ASSERT_EQ(regions->regionList().activeRegionIndex, 0);
    EXPECT_DOUBLE_EQ(regions->fadeProgress(), 1.0);

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(regions->findChild<QToolButton*>(QStringLiteral("addRadialButton")), Qt::LeftButton);
    EXPECT_LT(regions->fadeProgress(), 1.0);
    EXPECT_TRUE((regions->fadingOutRegion() != nullptr));
    UiGrab::of(*view(), QStringLiteral("growing"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(regions->fadingOutRegion() != nullptr); }, 2000));
    // About 200 ms, however busy the machine.
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_DOUBLE_EQ(regions->fadeProgress(), 1.0);
    UiGrab::of(*view(), QStringLiteral("grown"));
}

TEST_F(LumivaneWindowEffectPanels, TheToolbarAndTheFocusRegionsTakeTurnsOverThePreview)
{
    ControlPanel* bokeh = bokehPanel();
    ControlPanel* toolbar = panelNamed(QStringLiteral("Toolbar"));
    ASSERT_TRUE(bokeh && toolbar);
    toolbar->setExpanded(false, false);
    bokeh->setExpanded(true, false);
    ASSERT_TRUE(bokeh->isExpanded());
    // A freely placed overlay is being placed.
    TextureBrowser* browser = openTextureOverlay();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(chooseTexture(browser, QStringLiteral("Stamp")));
    ASSERT_EQ(browser->inPreviewKey(), kTextureLayer);
    // Placing it closed the Bokeh panel; open it again by hand.
    EXPECT_FALSE(bokeh->isExpanded());
    bokeh->setExpanded(true, false);
    EXPECT_EQ(browser->inPreviewKey(), -1);

    toolbar->setExpanded(true, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bokeh->isExpanded(); }, 2000));
    // Opening Bokeh closes the toolbar in turn.
    bokeh->setExpanded(true, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toolbar->isExpanded(); }, 2000));
}

// The vignette's centre is picked on the untransformed picture, like the
// Bokeh regions: the pick switches the straightening off, Escape ends it and
// the turn comes back as it was.
TEST_F(LumivaneWindowEffectPanels, PickingTheVignetteCentreSwitchesTheTransformOffUntilThePickEnds)
{
    const int visible = fourCharCode("LyVi");
    TransformParameters turn;
    turn.setRotation(1, 10);
    s_.item->params().setValue(0, fourCharCode("CrTx"), turn.toJsonString());
    s_.item->params().setValue(0, visible, true);
    ControlPanel* panel = panelNamed(QStringLiteral("Vignette"));
    ASSERT_TRUE(panel);
    panel->setExpanded(true, false);
    auto* vignette = qobject_cast<VignettePanel*>(panel);
    ASSERT_TRUE(vignette && vignette->centerControl());
    CenterPickButton* pick = vignette->centerControl()->pickButton();
    ASSERT_TRUE(pick);
    // The centre is offered once there is a vignette to place.
    s_.window.updateDependentControls(fourCharCode("EXva"), -30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pick->isVisible() && pick->isEnabled(); }, 2000))
        << pick->isVisible() << pick->isEnabled();
    TransformMinder* minder = s_.window.transformMinder();
    ASSERT_TRUE(minder);

    QTest::mouseClick(pick, Qt::LeftButton);
    ASSERT_TRUE(pick->isPicking());
    EXPECT_TRUE(QTest::qWaitFor([&] { return minder->isLocked(); }, 2000));
    EXPECT_FALSE(s_.item->params().value(visible, 0).toBool());

    QTest::keyClick(pick, Qt::Key_Escape);
    EXPECT_FALSE(pick->isPicking());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !minder->isLocked(); }, 2000));
    EXPECT_TRUE(s_.item->params().value(visible, 0).toBool());
    EXPECT_EQ(s_.item->params().value(fourCharCode("CrTx"), 0).toString(), turn.toJsonString());
}

// Picking the overlays' protected point works on the untransformed picture
// too: the transform goes off while the pick runs.
TEST_F(LumivaneWindowEffectPanels, PickingTheProtectedPointSwitchesTheTransformOffUntilThePickEnds)
{
    TransformParameters turn;
    turn.setRotation(1, 10);
    s_.item->params().setValue(0, fourCharCode("CrTx"), turn.toJsonString());
    TextureBrowser* browser = openTextureOverlay();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->protectLocation());
    CenterPickButton* pick = browser->protectLocation()->pickButton();
    ASSERT_TRUE(pick);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pick->isVisible() && pick->isEnabled(); }, 5000))
        << pick->isVisible() << pick->isEnabled();
    TransformMinder* minder = s_.window.transformMinder();
    ASSERT_TRUE(minder);
    ASSERT_FALSE(minder->isLocked());
    QTest::mouseClick(pick, Qt::LeftButton);
    ASSERT_TRUE(pick->isPicking());
    EXPECT_TRUE(QTest::qWaitFor([&] { return minder->isLocked(); }, 5000));
    QTest::keyClick(pick, Qt::Key_Escape);
    EXPECT_FALSE(pick->isPicking());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !minder->isLocked(); }, 5000));
}

TEST_F(LumivaneWindowEffectPanels, TheVignetteCentreMarkerRidesHiddenOnThePreviewAndFollowsAPickedCentre)
{
    auto* vignette = qobject_cast<VignettePanel*>(panelNamed(QStringLiteral("Vignette")));
    ASSERT_TRUE(vignette && vignette->centerControl() && image());
    QGraphicsPixmapItem* marker = vignette->centerMarker();
    EXPECT_EQ(marker->parentItem(), image());
    EXPECT_FALSE(marker->isVisible());
    EXPECT_FALSE(marker->pixmap().isNull());

    vignette->setExpanded(true, false);
    s_.window.updateDependentControls(fourCharCode("EXva"), -30);
    CenterPickButton* pick = vignette->centerControl()->pickButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pick->isVisible() && pick->isEnabled(); }, 2000));
    QTest::mouseClick(pick, Qt::LeftButton);
    ASSERT_TRUE(pick->isPicking());
    const QRectF bounds = image()->boundingRect();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      onView(QPointF(bounds.width() / 4, bounds.height() * 3 / 4)));
    ASSERT_FALSE(pick->isPicking());
    const float fx = vignette->centerControl()->centerX();
    const float fy = vignette->centerControl()->centerY();
    EXPECT_NEAR(fx, 0.25, 0.02);
    EXPECT_NEAR(fy, 0.75, 0.02);
    // The pixmap is centred on the whole pixel of the centre, whatever the zoom.
    const qreal scale = image()->scale();
    const QPointF expected(int(bounds.width() * fx) - 0.5 * marker->boundingRect().width() / scale,
                           int(bounds.height() * fy) - 0.5 * marker->boundingRect().height() / scale);
    EXPECT_NEAR(marker->pos().x(), expected.x(), 1e-6);
    EXPECT_NEAR(marker->pos().y(), expected.y(), 1e-6);
    EXPECT_FALSE(marker->isVisible());
}

TEST_F(LumivaneWindowEffectPanels, PlacingATextureFoldsTheBokehAndToolbarPanelsAway)
{
    ControlPanel* bokeh = bokehPanel();
    ControlPanel* toolbar = panelNamed(QStringLiteral("Toolbar"));
    ASSERT_NE(bokeh, nullptr);
    ASSERT_NE(toolbar, nullptr);
    TextureBrowser* browser = openTextureOverlay();
    ASSERT_NE(browser, nullptr);
    // The toolbar and the Bokeh panel take turns, so each is open in turn
    // when a texture that moves freely starts being placed on the preview.
    for (ControlPanel* open : {bokeh, toolbar}) {
        SCOPED_TRACE(open->objectName().toStdString());
        browser->cancelInPreview();
        open->setExpanded(true, false);
        ASSERT_TRUE(open->isExpanded());
        ASSERT_TRUE(chooseTexture(browser, QStringLiteral("Stamp")));
        ASSERT_EQ(browser->inPreviewKey(), kTextureLayer);
        EXPECT_FALSE(bokeh->isExpanded());
        EXPECT_FALSE(toolbar->isExpanded());
        // Ending the placement opens nothing again.
        browser->cancelInPreview();
        EXPECT_FALSE(bokeh->isExpanded());
        EXPECT_FALSE(toolbar->isExpanded());
    }
}

namespace {

// The host's side of a plug-in launch, with or without a selection.
class SelectingHost : public IHostImageSource
{
public:
    BFImageBufferPtr hostImage() override { return nullptr; }
    BFImageBufferPtr hostMask() override { return nullptr; }
    IntRect imageRect() override { return IntRect(0, 0, 40, 30); }
    bool hasMask() override { return false; }
    bool selectionExists() override { return selection; }
    IntRect documentArea() override { return IntRect(0, 0, 40, 30); }
    int writeOutputPixels(BFImageBufferPtr) override { return 1; }
    bool selection = true;
};

} // namespace

// "Invert Selection" works only on the host's image sent with a selection.
TEST_F(LumivaneWindowEffectPanels, InvertingTheSelectionIsOfferedOnlyForTheHostsImageWithASelection)
{
    ParameterControl* invert = s_.window.invertSelectionControl();
    ASSERT_NE(invert, nullptr);
    // The opened JPEG has no host selection.
    EXPECT_FALSE(invert->isEnabled());

    SelectingHost host;
    VudivoderPluginImageIO2::setHostSourceAccessor([&host] { return &host; });
    auto hosted = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    hosted->setMediaFile(MediaFile(FilePathString(ImageIO2::kHostImagePath)));
    ASSERT_EQ(hosted->mediaFile().path().toString(), ImageIO2::kHostImagePath);
    s_.window.currentImageChanged(hosted);
    EXPECT_TRUE(invert->isEnabled());
    host.selection = false;
    s_.window.currentImageChanged(hosted);
    EXPECT_FALSE(invert->isEnabled());
    // An item without an identifier changes nothing; a file no reader takes disables it.
    host.selection = true;
    s_.window.currentImageChanged(hosted);
    auto unnamed = std::make_shared<ImageMediaItem>(QUuid(), 3, 1, QSize(40, 30));
    unnamed->setMediaFile(MediaFile(FilePathString(ImageIO2::kHostImagePath)));
    host.selection = false;
    s_.window.currentImageChanged(unnamed);
    EXPECT_TRUE(invert->isEnabled());
    auto unreadable = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    unreadable->setMediaFile(MediaFile(FilePathString(s_.folder.filePath(QStringLiteral("notes.txt")))));
    s_.window.currentImageChanged(unreadable);
    EXPECT_FALSE(invert->isEnabled());
    VudivoderPluginImageIO2::setHostSourceAccessor(nullptr);
}

// The Overlays panel, made on an idle turn after the image opened, starts
// its texture slots from their registered defaults and then shows the
// image's own texture over them.
TEST(LumivaneWindowOverlaysPanel, ItsSlotsStartFromTheirDefaultsAndShowTheOpenedImagesTexture)
{
    prepareForWindows();
    ASSERT_TRUE(addUserTexture(QStringLiteral("DustB"), QStringLiteral("Dust B"), QStringLiteral("Grunge"),
                               kTextureLayer, QStringLiteral("DustScratch")));
    {
        OneImageWindow s;
        ASSERT_TRUE(s.folder.isValid());
        s.path = s.folder.filePath(QStringLiteral("dusty.jpg"));
        ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "gradient:#203040-#e0c080", s.path }), 0);
        s.item = scannedJpegItem(s.folder.path(), QStringLiteral("dusty.jpg"), QSize(600, 400));
        s.item->setFilePath(FilePathString(s.path));
        s.item->mediaFile().setHash(QUuid::createUuid());
        SingleLayer dust;
        dust.fromString(ParameterRegistry::instance().defaultValue(kTextureLayer).toString());
        dust.filePath = QStringLiteral("DustB.png");
        dust.enabled = true;
        MediaParams edit = s.item->params();
        edit.setValue(kTextureLayer, dust.toString());
        s.item->setParams(edit);
        s.model.appendMediaItem(s.item);
        attachWindow(s.window, s.model, s.undoer);
        s.window.Init();
        ASSERT_TRUE(openFirstCellInPreview(s.window));
        s.window.buildPendingPanels();
        TextureBrowser* browser = s.window.textureBrowser();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return browser->chooser(kTextureLayer)->isLoaded(); }, 10000));
        QTest::qWait(50);
        EXPECT_EQ(browser->layer(kTextureLayer).filePath.toStdString(), "DustB.png");
        EXPECT_TRUE(browser->groupBox(kTextureLayer)->isChecked());
        for (const int slot : { fourCharCode("TBLy"), fourCharCode("TLLy") }) {
            SingleLayer registered;
            registered.fromString(ParameterRegistry::instance().defaultValue(slot).toString());
            EXPECT_EQ(browser->layer(slot).filePath.toStdString(), registered.filePath.toStdString()) << slot;
        }
        waitForThumbnailRenders(s.window.gridView(), 1);
    }
    clearUserTextures();
}
