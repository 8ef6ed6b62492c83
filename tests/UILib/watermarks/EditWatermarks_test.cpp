// The watermark editor: item widgets that follow the working preset, the
// handle and arrow keys that place and turn the active item, the preview's
// placeholder for images that are not imported, saving with "Select", and
// the export dialog that opens it.
#include "EditWatermarks.h"

#include "ElidedLabel.h"

#include "MainScene.h"
#include "MetadataExportWidget.h"
#include "PicklistWidget.h"
#include "PositionRotationGraphicsItem.h"
#include "PresetControls.h"
#include "PreviewItem.h"
#include "SaveDialog.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "WatermarkItem.h"
#include "WatermarkPreset.h"
#include "WatermarkPresetManager.h"
#include "WhenModal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Points are normalized: -1 to 1 runs from left to right and from top to bottom. The low three
// anchor bits pick the column (1 left, 2 centre, 4 right), the next three the row (8 top, 16
// middle, 32 bottom). Offsets count from that anchor in steps of 0.02, one percent of the image's
// width or height.
TEST(EditWatermarksPlacement, AHandleDraggedToAPointTakesTheAnchorOfItsThird)
{
    struct Case {
        QPointF point;
        bool snap;
        int anchor;
        int offsetX;
        int offsetY;
    };
    // Traced for {-0.8, 0.9}: x lies in the left third, so the offset is (-0.8 + 1) * 50 = 10; y
    // lies in the bottom third and gives (0.9 - 1) * 50 = -5. Points outside the image keep the
    // nearest edge as anchor, so x = 1.25 is 12.5 steps past the right edge and is stored as 12.
    // With snap the limit between centre and edge is about one half instead of one third: -0.51
    // goes to the edge, 0.49 to the middle, and both offsets become 0.
    const Case cases[] = {
        {{-1.0, 1.0}, false, 1 | 32, 0, 0},
        {{-0.8, 0.9}, false, 1 | 32, 10, -5},
        {{0.1, -0.2}, false, 2 | 16, 5, -10},
        {{0.5, -0.33}, false, 4 | 8, -25, 33},
        {{1.25, 0.32}, false, 4 | 16, 12, 16},
        // With Ctrl each axis sits at an edge or the centre.
        {{0.6, -0.4}, true, 4 | 16, 0, 0},
        {{-0.51, 0.49}, true, 1 | 16, 0, 0},
    };
    for (const Case& c : cases) {
        int anchor = 0, x = 0, y = 0;
        EditWatermarks::placeFromNormalized(c.point, c.snap, anchor, x, y);
        EXPECT_EQ(anchor, c.anchor) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(x, c.offsetX) << c.point.x();
        EXPECT_EQ(y, c.offsetY) << c.point.y();
    }
    // The way back from a stored item to a point: right edge 1 - 25 / 50 = 0.5, top edge -1 + 10 /
    // 50 = -0.8. The handle is placed with this result, so it has to undo what
    // placeFromNormalized() does.
    WatermarkItemSettings item = WatermarkPreset::newItem();
    item.anchor = 4 | 8;
    item.offsetX = -25;
    item.offsetY = 10;
    EXPECT_EQ(EditWatermarks::normalizedAnchorPoint(item), QPointF(0.5, -0.8));
}

// nudgeAxis() works on one axis, with side 0, 1 or 2 for the near edge, the centre and the far
// edge. Neighbouring anchors are 50 steps apart, so a handover shifts the offset by 50 and the
// item itself moves only by the nudge.
TEST(EditWatermarksPlacement, NudgesHandTheAnchorOverAndQuarterTurnsCycle)
{
    // Left anchor: stops at -12 to the left, becomes the centre past 33.
    int offset = -11, side = 0;
    EditWatermarks::nudgeAxis(-1, offset, side);
    EditWatermarks::nudgeAxis(-1, offset, side);
    EXPECT_EQ(offset, -12);
    EXPECT_EQ(side, 0);
    offset = 33;
    // 33 + 1 = 34 steps from the left edge is the same place as 34 - 50 = -16 from the centre. The
    // step back gives -17, which is 33 from the left edge again, so a nudge and its reverse end
    // where they began.
    EditWatermarks::nudgeAxis(1, offset, side);
    EXPECT_EQ(offset, -16);
    EXPECT_EQ(side, 1);
    EditWatermarks::nudgeAxis(-1, offset, side);
    EXPECT_EQ(offset, 33);
    EXPECT_EQ(side, 0);
    offset = 16, side = 1;
    // 16 + 10 = 26 leaves the centre's range, and 26 - 50 = -24 is counted from the far edge.
    EditWatermarks::nudgeAxis(10, offset, side);
    EXPECT_EQ(offset, -24);
    EXPECT_EQ(side, 2);
    offset = 10;
    // The far edge stops at 12 outwards, the mirror of -12 at the near edge. A step of 10 from
    // offset 10 is therefore cut short at 12 instead of reaching 20.
    EditWatermarks::nudgeAxis(10, offset, side);
    EXPECT_EQ(offset, 12);
    offset = -30;
    // -30 - 10 = -40 lies nearer to the centre, and -40 + 50 = 10 is the offset from there.
    EditWatermarks::nudgeAxis(-10, offset, side);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(side, 1);

    // The results stay within 0, -90, -180 and -270. With true the angle grows by 90, so 0 becomes
    // 90, written as -270; with false it shrinks, and -270 - 90 wraps to 0. An angle between
    // quarter turns lands on one of them: -135 gives -270, not -225.
    EXPECT_EQ(EditWatermarks::nudgedAngle(0, true), -270);
    EXPECT_EQ(EditWatermarks::nudgedAngle(-270, true), -180);
    EXPECT_EQ(EditWatermarks::nudgedAngle(-270, false), 0);
    EXPECT_EQ(EditWatermarks::nudgedAngle(0, false), -90);
    EXPECT_EQ(EditWatermarks::nudgedAngle(-135, false), -270);
}

// Each test gets a manager whose image folder and presets live in a temporary directory. The
// member home is declared before manager, so it is destroyed after it and the directory is still
// there while the manager is torn down.
class EditWatermarksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Settings outlast a test, so values stored under this key by an earlier editor would
        // otherwise reach the next one. TheEditorReopensWhereItWasClosed depends on a clean start.
        QSettings().remove("EditWatermarks");
        manager.updateImageFolder(home.filePath("WatermarkPreset"));
        QDir().mkpath(manager.imageFolder());
        manager.load(false, home.path(), QString());
    }

    static QList<ImageMediaItemPtr> images(int count)
    {
        QList<ImageMediaItemPtr> list;
        for (int i = 0; i < count; ++i)
            list << std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(400, 300));
        return list;
    }

    // The item widgets from the top of the list down.
    static QStringList texts(EditWatermarks& editor)
    {
        QStringList all;
        for (int i = editor.scratchPreset()->items().size() - 1; i >= 0; --i)
            all << editor.itemWidget(i)->findChild<QLineEdit*>("textLineEdit")->text();
        return all;
    }

    static void typeText(WatermarkItem* item, const QString& text)
    {
        // Typing over a selection replaces the old text, and key events reach the line edit as a
        // user's edit would, which setText() does not: it emits no textEdited().
        auto* edit = item->findChild<QLineEdit*>("textLineEdit");
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir home;
    WatermarkPresetManager manager;
};

// Item indexes run against the order on screen: a new item is put in at index 0 and pushes the
// others up by one. That is why itemWidget(0) means the newest item after each click on the add
// button.
TEST_F(EditWatermarksTest, TheItemListFollowsTheWorkingPresetTopItemFirst)
{
    EditWatermarks editor(images(1), &manager);
    editor.show();
    auto* add = editor.findChild<QToolButton*>("addWatermarkItemButton");
    QTest::mouseClick(add, Qt::LeftButton);
    typeText(editor.itemWidget(0), "first");
    QTest::mouseClick(add, Qt::LeftButton);
    typeText(editor.itemWidget(0), "second");
    // A new item is drawn first, so its widget is at the bottom.
    ASSERT_EQ(editor.scratchPreset()->items().size(), 2);
    EXPECT_EQ(editor.scratchPreset()->items().at(0).text, "second");
    EXPECT_EQ(texts(editor), QStringList({"first", "second"}));

    // The bottom widget moves up; the top one cannot.
    QTest::mouseClick(editor.itemWidget(0)->findChild<QToolButton*>("moveUpButton"), Qt::LeftButton);
    EXPECT_EQ(texts(editor), QStringList({"second", "first"}));
    EXPECT_EQ(editor.scratchPreset()->items().at(1).text, "second");
    QTest::mouseClick(editor.itemWidget(1)->findChild<QToolButton*>("moveUpButton"), Qt::LeftButton);
    EXPECT_EQ(texts(editor), QStringList({"second", "first"}));

    // Removing from the item's own button.
    QTest::mouseClick(editor.itemWidget(1)->findChild<QToolButton*>("removeButton"), Qt::LeftButton);
    // Runs pending deleteLater() calls now. Without it findChildren() could still count the widget
    // of the item that was just removed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(texts(editor), QStringList({"first"}));
    EXPECT_EQ(editor.findChildren<WatermarkItem*>().size(), 1);

    // A stored preset chosen in the row replaces the whole list.
    auto* stored = static_cast<WatermarkPreset*>(manager.createPreset(true));
    stored->setPresetName("Three");
    QList<WatermarkItemSettings> three;
    for (const char* text : {"a", "b", "c"}) {
        WatermarkItemSettings item = WatermarkPreset::newItem();
        item.text = text;
        three << item;
    }
    stored->setItems(three);
    stored->action()->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(texts(editor), QStringList({"c", "b", "a"}));
    EXPECT_EQ(editor.findChildren<WatermarkItem*>().size(), 3);
    EXPECT_EQ(editor.presetControls()->nameLabel()->text(), "Three");
}

TEST_F(EditWatermarksTest, ArrowKeysMoveAndTurnTheActiveItemOnly)
{
    EditWatermarks editor(images(1), &manager);
    editor.show();
    // QApplication::focusWidget() reports a widget only while one of the application's windows is
    // active, and the focus check below needs that.
    QApplication::setActiveWindow(&editor);
    QTest::mouseClick(editor.findChild<QToolButton*>("addWatermarkItemButton"), Qt::LeftButton);
    QGraphicsView* view = editor.previewGraphicsView();
    // No active item: the keys change nothing.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(editor.scratchPreset()->items().at(0).offsetX, 0);

    QTest::mouseClick(editor.itemWidget(0)->findChild<QToolButton*>("moveRotateButton"), Qt::LeftButton);
    ASSERT_EQ(editor.activeItem(), 0);
    // Starting the mode has to move the keyboard focus to the preview as well, or the user's arrow
    // keys would go to another control.
    EXPECT_EQ(QApplication::focusWidget(), view);
    // An arrow key moves by 1 and with Shift by 10, so the two presses to the right add up to 11.
    // Up lowers offsetY, because y grows downwards.
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Up);
    WatermarkItemSettings item = editor.scratchPreset()->items().at(0);
    EXPECT_EQ(item.anchor, 33);
    EXPECT_EQ(item.offsetX, 11);
    EXPECT_EQ(item.offsetY, -1);
    // From 11 the three steps lead to 21, 31 and 41. The last one is past 33, so the anchor
    // changes from left to centre and the offset becomes 41 - 50 = -9. The row bit 32 stays as it
    // was.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    item = editor.scratchPreset()->items().at(0);
    EXPECT_EQ(item.anchor, 2 | 32);
    EXPECT_EQ(item.offsetX, -9);
    // Alt turns the item instead of moving it. The preset keeps the angle as -270 while the handle
    // reports 270, so the sign changes between the two.
    QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(editor.scratchPreset()->items().at(0).angle, -270);
    EXPECT_EQ(editor.positionItem()->angle(), 270);
    QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(editor.scratchPreset()->items().at(0).angle, 0);

    // Reset puts it back at the bottom left and keeps the angle.
    editor.scratchPreset()->setAngle(0, -90);
    QTest::mouseClick(editor.itemWidget(0)->findChild<QLabel*>("resetLabel"), Qt::LeftButton);
    item = editor.scratchPreset()->items().at(0);
    EXPECT_EQ(item.anchor, 33);
    EXPECT_EQ(item.offsetX, 0);
    EXPECT_EQ(item.angle, -90);

    // A new item ends the mode.
    QTest::mouseClick(editor.findChild<QToolButton*>("addWatermarkItemButton"), Qt::LeftButton);
    EXPECT_EQ(editor.activeItem(), -1);
    EXPECT_FALSE(editor.positionItem()->isVisible());
    // The new item took index 0, so the widget that was active before is now found at index 1.
    EXPECT_FALSE(editor.itemWidget(1)->isPositionRotationActive());
}

TEST_F(EditWatermarksTest, DraggingTheHandleMovesTheItemAndCtrlSnapsIt)
{
    EditWatermarks editor(images(1), &manager);
    editor.resize(1000, 500);
    editor.show();
    QTest::mouseClick(editor.findChild<QToolButton*>("addWatermarkItemButton"), Qt::LeftButton);
    QTest::mouseClick(editor.itemWidget(0)->findChild<QToolButton*>("moveRotateButton"), Qt::LeftButton);
    // Lets layout and resize events run first, since the viewport positions computed below are
    // valid only for the final size of the preview.
    QCoreApplication::processEvents();
    PositionRotationGraphicsItem* handle = editor.positionItem();
    ASSERT_TRUE(handle->parentItem());
    ASSERT_TRUE(handle->isVisible());
    // The handle sits on the item's bottom-left anchor.
    const QRectF image = handle->parentItem()->boundingRect();
    EXPECT_EQ(handle->pos(), QPointF(image.left(), image.bottom()));

    QGraphicsView* view = editor.previewGraphicsView();
    QWidget* viewport = view->viewport();
    // The handle's position is in the coordinates of its parent, the preview image, while mouse
    // events need viewport pixels. Both drag points therefore go through the scene first.
    const QPoint from = view->mapFromScene(handle->scenePos());
    const QPoint centre = view->mapFromScene(handle->parentItem()->mapToScene(image.center()));
    // A move without a button comes before the press, as with a real mouse, so that the graphics
    // scene can deliver its hover events to the handle.
    UiInput::hover(viewport, from);
    QMouseEvent hover(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &hover);
    // The drop misses the centre by a few pixels on purpose. The anchor must still be centre and
    // middle, with small offsets that depend on the size of the preview; hence the tolerance of 3.
    UiInput::drag(viewport, from, centre + QPoint(3, 2));
    WatermarkItemSettings item = editor.scratchPreset()->items().at(0);
    EXPECT_EQ(item.anchor, 2 | 16);
    EXPECT_LE(std::abs(item.offsetX), 3);
    EXPECT_LE(std::abs(item.offsetY), 3);
    // Offsets are whole numbers, so the drop point is rounded when it is stored. The handle has to
    // stand where the stored item says, not where the mouse let go. Comparing viewport pixels
    // hides differences below one pixel.
    EXPECT_EQ(view->mapFromScene(handle->scenePos()), view->mapFromScene(handle->parentItem()->mapToScene(
                                                          handle->fromNormalized(EditWatermarks::normalizedAnchorPoint(item)))));

    const QPoint now = view->mapFromScene(handle->scenePos());
    QMouseEvent again(QEvent::MouseMove, now, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &again);
    // 0.3 of the width is 0.6 in normalized units, past the snap limit of one half, so x goes to
    // the right edge while y stays in the middle. A free drag would leave an offset of about -20
    // instead. The scale turns the image's own units into pixels.
    UiInput::drag(viewport, now, now + QPoint(int(image.width() * 0.3 * handle->parentItem()->scale()), 0), 4,
                  Qt::LeftButton, Qt::ControlModifier);
    item = editor.scratchPreset()->items().at(0);
    EXPECT_EQ(item.anchor, 4 | 16);
    EXPECT_EQ(item.offsetX, 0);
    EXPECT_EQ(item.offsetY, 0);
    UiGrab::of(editor, "handle");
}

TEST_F(EditWatermarksTest, AnImageThatIsNotImportedPreviewsAsThePlaceholderAndKeepsItsName)
{
    // An empty file will do: the preview keeps the image because a file of that name is in the
    // image folder, not because it can be decoded.
    QFile logo(QDir(manager.imageFolder()).filePath("logo.png"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.close();
    EditWatermarks editor(images(1), &manager);
    editor.show();
    editor.scratchPreset()->prependWatermarkItem();
    auto* type = editor.itemWidget(0)->findChild<PicklistWidget*>("typePicklist");
    // Chosen through the picklist rather than set on the preset, so the check below also proves
    // that the widget's signal reaches the working preset.
    type->editCurrentIndex(type->findData(int(WatermarkImage)));
    ASSERT_EQ(editor.scratchPreset()->items().at(0).type, int(WatermarkImage));
    editor.scratchPreset()->setImage(0, "logo.png");
    EXPECT_EQ(editor.previewScene()->displayParams().watermarkItems().value(0).image, editor.scratchPreset()->items().at(0).image);
    editor.scratchPreset()->setImage(0, "missing.png");
    // Only the copy handed to the preview loses its image. The preset keeps the name, so saving
    // does not drop a reference to an image that is missing here.
    EXPECT_TRUE(editor.previewScene()->displayParams().watermarkItems().value(0).image.isEmpty());
    EXPECT_EQ(editor.scratchPreset()->imageFileName(0), "missing.png");
    // The widget was refilled for the new type.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.itemWidget(0)->findChild<QWidget*>("imageControls")->isVisibleTo(&editor));
}

TEST_F(EditWatermarksTest, NavigationShowsWithTwoImagesAndWraps)
{
    {
        // One image leaves nothing to step through, so the controls are hidden. An editor without
        // images must still open, with an empty label and no preview item.
        EditWatermarks one(images(1), &manager);
        one.show();
        EXPECT_FALSE(one.findChild<QWidget*>("previewControls")->isVisibleTo(&one));
        EditWatermarks none({}, &manager);
        none.show();
        EXPECT_TRUE(none.findChild<QLabel*>("navLabel")->text().isEmpty());
        EXPECT_FALSE(none.previewScene()->previewItem());
    }
    EditWatermarks two(images(2), &manager);
    two.show();
    auto* label = two.findChild<QLabel*>("navLabel");
    EXPECT_TRUE(two.findChild<QWidget*>("previewControls")->isVisibleTo(&two));
    EXPECT_EQ(label->text(), "1 of 2");
    // Back from the first image leads to the last, and forward from the last to the first.
    // currentImage() counts from 0, the label from 1.
    QTest::mouseClick(two.findChild<QToolButton*>("prevButton"), Qt::LeftButton);
    EXPECT_EQ(label->text(), "2 of 2");
    QTest::mouseClick(two.findChild<QToolButton*>("nextButton"), Qt::LeftButton);
    EXPECT_EQ(two.currentImage(), 0);
}

TEST_F(EditWatermarksTest, SelectSavesIntoTheSelectedPresetOrAsksForANewOne)
{
    // Nobody names a new preset: the editor stays open.
    {
        EditWatermarks editor(images(1), &manager);
        editor.show();
        QTest::mouseClick(editor.findChild<QToolButton*>("addWatermarkItemButton"), Qt::LeftButton);
        QTest::mouseClick(editor.findChild<QPushButton*>("selectButton"), Qt::LeftButton);
        EXPECT_TRUE(editor.isVisible());
        // Rejected is also the value of a dialog that was never closed, so this line proves only
        // that nothing was accepted; isVisible() above shows that the editor stayed open.
        EXPECT_EQ(editor.result(), QDialog::Rejected);
    }
    // A name is given: a new selected preset with the items.
    const auto connection = QObject::connect(&manager, &PresetManager::saveNewRequested, &manager,
                                    [this] { manager.saveNew(manager.name(), "Signature", QString(), QString()); });
    {
        EditWatermarks editor(images(1), &manager);
        editor.show();
        QTest::mouseClick(editor.findChild<QToolButton*>("addWatermarkItemButton"), Qt::LeftButton);
        typeText(editor.itemWidget(0), "mine");
        QTest::mouseClick(editor.findChild<QPushButton*>("selectButton"), Qt::LeftButton);
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    }
    // From here on nobody answers a request for a new preset, so the last part can be accepted
    // only by saving into the selected one.
    QObject::disconnect(connection);
    auto* saved = qobject_cast<WatermarkPreset*>(manager.selectedPreset());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->presetName(), "Signature");
    ASSERT_EQ(saved->items().size(), 1);
    EXPECT_EQ(saved->items().at(0).text, "mine");

    // Reopened it starts from the selected preset; a change goes into it.
    EditWatermarks editor(images(1), &manager);
    editor.show();
    ASSERT_EQ(texts(editor), QStringList({"mine"}));
    typeText(editor.itemWidget(0), "changed");
    QTest::mouseClick(editor.findChild<QPushButton*>("selectButton"), Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Read through the earlier pointer: the change went into the same preset object and not into a
    // new one beside it.
    EXPECT_EQ(saved->items().at(0).text, "changed");
}

TEST_F(EditWatermarksTest, TheEditorReopensWhereItWasClosed)
{
    QRect closed;
    {
        EditWatermarks editor(images(1), &manager);
        editor.show();
        editor.setGeometry(QRect(40, 50, 1100, 620));
        QCoreApplication::processEvents();
        closed = editor.geometry();
    }
    // This editor is never shown, so its size has to be restored during construction. Only the
    // size is compared, as window systems may shift a window's position.
    EditWatermarks editor(images(1), &manager);
    EXPECT_EQ(editor.geometry().size(), closed.size());
    EXPECT_EQ(editor.objectName(), "EditWatermarks");
    EXPECT_EQ(editor.windowTitle(), "Edit Watermarks");
}

TEST_F(EditWatermarksTest, TheExportDialogsWatermarkTakesWhatTheEditorSelected)
{
    SharedSettings::updateFilePath();
    // Drops options left by an earlier run, so the export dialog does not start from them. The
    // settings path is updated before this, so the removal acts on the right file.
    SharedSettings().remove("SaveDialog");
    auto* logo = static_cast<WatermarkPreset*>(manager.createPreset(true));
    logo->setPresetName("Logo");
    MediaList items{std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30))};
    SaveDialog dialog(nullptr, items, nullptr, nullptr, nullptr, &manager, nullptr, nullptr);
    auto* section = dialog.findChild<MetadataExportWidget*>();
    ASSERT_TRUE(section);
    // As the user's pick in the Watermark picklist reports it.
    section->setWatermarkPreset(logo->uuid());
    emit section->dataChanged();
    EXPECT_EQ(dialog.saveOptions().watermarkPreset, logo->uuid());

    // Cancel keeps the choice; the editor starts from it.
    whenModal<EditWatermarks>([&](EditWatermarks* editor) {
        EXPECT_EQ(editor->presetControls()->nameLabel()->text(), "Logo");
        editor->reject();
    });
    emit section->editWatermarksRequested();
    EXPECT_EQ(dialog.saveOptions().watermarkPreset, logo->uuid());
    EXPECT_TRUE(dialog.summary("Metadata").endsWith("watermark: Logo"));

    // Accepted with no preset selected: no watermark.
    whenModal<EditWatermarks>([&](EditWatermarks* editor) {
        // A null id clears the selection while the editor is open. The dialog must then take over
        // "no preset" on accept instead of keeping the old choice.
        manager.selectPreset(QUuid());
        QMetaObject::invokeMethod(editor, "accept");
    });
    emit section->editWatermarksRequested();
    EXPECT_TRUE(dialog.saveOptions().watermarkPreset.isNull());
    EXPECT_FALSE(dialog.summary("Metadata").contains("watermark"));

    // Cancelled after the chosen preset was deleted: cleared too.
    section->setWatermarkPreset(logo->uuid());
    emit section->dataChanged();
    whenModal<EditWatermarks>([&](EditWatermarks* editor) {
        manager.deletePreset(logo);
        editor->reject();
    });
    emit section->editWatermarksRequested();
    EXPECT_TRUE(dialog.saveOptions().watermarkPreset.isNull());
}

} // namespace
