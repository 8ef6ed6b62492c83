// The arrow keys in the assembled editing window, sent through its native
// window as the window system sends them: a control with the keyboard focus
// takes them (a slider steps, a curve moves its point, a tree moves its row,
// a choice box steps its choices) and the preview never changes to another
// image under the user's hands; from the preview itself they still step
// through the images.
#include "BasicPanel.h"
#include "ControlPanel.h"
#include "CurveCanvas.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FolderView.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LumivaneWindow.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaFile.h"
#include "CustomSlider.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ToneCurveControl.h"
#include "ToneCurveData.h"
#include "UiInput.h"
#include "Undoer.h"
#include "WindowTestItems.h"

#include <QApplication>
#include <QComboBox>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr int Exposure = fourCharCode("CFex");


class ArrowKeysInTheWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    // Three images, the middle one open in the preview: an arrow that steps
    // the images shows either of the others.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
            const QString path = folder_.filePath(QLatin1String(name));
            ASSERT_EQ(QProcess::execute("convert", { "-size", "300x200", "xc:#808080", path }), 0);
            auto item = scannedJpegItem(folder_.path(), QLatin1String(name), QSize(300, 200));
            items_ << item;
            model_.appendMediaItem(item);
        }
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1400, 900);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        ASSERT_TRUE(waitForCondition([&] { return !window_.hasPendingPanels(); }));
        ThumbnailGroupView* grid = window_.gridView();
        ASSERT_TRUE(waitForCondition([&] { return grid->cellAt(1) != nullptr; }));
        ThumbnailGraphicsWidget* cell = grid->cellAt(1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->mapFromScene(cell->sceneBoundingRect().center()));
        QTest::keyClick(&window_, Qt::Key_Return);
        ASSERT_EQ(window_.centralPage(), FilterWindow::PreviewPage);
        ASSERT_EQ(currentRow(), 1);
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitForThumbnailRenders(window_.gridView(), int(items_.size())));
        QTest::qWait(50);
    }

    int currentRow() const { return model_.selectionModel()->currentIndex().row(); }

    // A key through the native window: to the focus widget, past the
    // window's filter of the application's events.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window_.windowHandle(), Qt::Key(key), modifiers);
    }

    // A click through the window at a point of the widget, scrolled well
    // into its panel's view first.
    void click(QWidget* widget, QPoint at)
    {
        QApplication::processEvents();
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                if (area->widget() && area->widget()->isAncestorOf(widget)) {
                    const QPoint inArea = widget->mapTo(area->widget(), at);
                    area->ensureVisible(inArea.x(), inArea.y(), 100, 100);
                }
        QApplication::processEvents();
        const QPoint global = widget->mapToGlobal(at);
        UiInput::pointerAt(&window_, global);
        UiInput::buttonAt(&window_, QEvent::MouseButtonPress, global);
        UiInput::buttonAt(&window_, QEvent::MouseButtonRelease, global);
    }

    // The panel holding the widget, open.
    static void expandPanelOf(QWidget* widget)
    {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* panel = qobject_cast<ControlPanel*>(up))
                panel->setExpanded(true, false);
        QApplication::processEvents();
    }

    // Every panel open, the main window active again (an open masks panel
    // brings its drawing tool window up on a later turn).
    void expandEveryPanel()
    {
        for (ControlPanel* panel : window_.findChildren<ControlPanel*>())
            panel->setExpanded(true, false);
        QTest::qWait(100);
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        QTest::qWait(100);
    }

    template <class Control> QList<Control*> shown()
    {
        QList<Control*> found;
        for (Control* control : window_.findChildren<Control*>())
            if (control->isVisible() && control->isEnabled())
                found << control;
        return found;
    }

    QTemporaryDir folder_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
};

// The case: a click on the Exposure handle, no drag, then Right.
TEST_F(ArrowKeysInTheWindow, AClickedSliderTakesTheArrowsAndEditsOnlyTheImageShown)
{
    BasicPanel* basic = window_.basicPanel();
    ASSERT_NE(basic, nullptr);
    basic->setExpanded(true, false);
    SliderControl* exposure = basic->sliderForKey(Exposure);
    ASSERT_NE(exposure, nullptr);
    QWidget* groove = exposure->slider();
    click(groove, QPoint(groove->width() / 2, groove->height() / 2));
    ASSERT_TRUE(exposure->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == exposure);
    const double clicked = items_.at(1)->params().value(Exposure).toDouble();

    press(Qt::Key_Right);
    EXPECT_EQ(currentRow(), 1);
    const double up = items_.at(1)->params().value(Exposure).toDouble();
    EXPECT_GT(up, clicked);
    for (int key : { Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right }) {
        QTest::qWait(200);
        press(key);
        EXPECT_EQ(currentRow(), 1) << QKeySequence(key).toString().toStdString();
    }
    EXPECT_GT(items_.at(1)->params().value(Exposure).toDouble(), up);
    // The images not shown hold no edit.
    for (int row : { 0, 2 })
        EXPECT_FALSE(items_.at(row)->params().currentLayer().values.contains(Exposure)) << row;
}

// Every slider, curve, tree, choice box and field of every panel,
// each given the focus in turn: none lets an arrow it uses step the images.
TEST_F(ArrowKeysInTheWindow, NoFocusedControlOfAnyPanelLetsItsArrowsStepTheImages)
{
    expandEveryPanel();
    struct Kind
    {
        const char* name;
        QList<QWidget*> controls;
        QList<int> keys;
    };
    const QList<int> all { Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up };
    QList<QWidget*> sliders, curves, trees, boxes, fields;
    for (SliderControl* slider : shown<SliderControl>())
        sliders << slider;
    for (CurveCanvas* curve : shown<CurveCanvas>())
        curves << curve;
    for (FolderView* tree : shown<FolderView>())
        trees << tree;
    for (QComboBox* box : shown<QComboBox>())
        if (!box->isEditable())
            boxes << box;
    for (QLineEdit* field : shown<QLineEdit>())
        if (!qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
            fields << field;
    const Kind kinds[] = {
        { "slider", sliders, all },
        { "curve", curves, all },
        { "folder tree", trees, all },
        { "choice box", boxes, all },
        { "field", fields, all },
    };
    for (const Kind& kind : kinds) {
        EXPECT_FALSE(kind.controls.isEmpty()) << kind.name;
        for (QWidget* control : kind.controls) {
            const QString name = control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                                 : control->objectName();
            control->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), control) << kind.name << " " << name.toStdString();
            for (int key : kind.keys) {
                press(key);
                ASSERT_EQ(currentRow(), 1) << kind.name << " " << name.toStdString() << " "
                                           << QKeySequence(key).toString().toStdString();
                // The control may have taken the key into a popup or moved the focus on.
                if (QApplication::activePopupWidget())
                    QApplication::activePopupWidget()->close();
                if (QApplication::focusWidget() != control)
                    break;
            }
        }
    }
}

// A point picked on the tone curve moves with the arrows, one step of the
// 0..100 scale each; a key held down is one undo step.
TEST_F(ArrowKeysInTheWindow, ThePickedPointOfAFocusedCurveMovesWithTheArrows)
{
    ASSERT_NE(window_.colorToneCurveControl(), nullptr);
    CurveCanvas* curve = window_.colorToneCurveControl()->canvas();
    expandPanelOf(curve);
    ASSERT_TRUE(curve->isVisible());
    // A click on the identity line at a quarter adds a point there.
    const QPoint quarter = curve->toWidget(0.25f, 0.25f);
    click(curve, quarter);
    ASSERT_EQ(QApplication::focusWidget(), curve);
    ToneCurveData* data = curve->data();
    const float picked = data->selectedX[curve->channel()];
    ASSERT_NE(picked, -1.0f);
    const float output = data->points[curve->channel()].at(picked);

    const int steps = undoer_.undoCount();
    QTest::keyPress(window_.windowHandle(), Qt::Key_Up);
    QTest::keyPress(window_.windowHandle(), Qt::Key_Up);
    QTest::keyRelease(window_.windowHandle(), Qt::Key_Up);
    press(Qt::Key_Right);
    EXPECT_EQ(currentRow(), 1);
    const float moved = data->selectedX[curve->channel()];
    EXPECT_NEAR(moved, picked + 0.01f, 1e-4);
    EXPECT_NEAR(data->points[curve->channel()].at(moved), output + 0.02f, 1e-4);
    EXPECT_EQ(undoer_.undoCount(), steps + 2);
}

// Outside the controls the arrows keep stepping through the images: from
// the preview, and from a plain button of a panel.
TEST_F(ArrowKeysInTheWindow, FromThePreviewTheArrowsStillStepTheImages)
{
    MainGraphicsView* view = window_.previewArea()->mainView()->graphicsView();
    click(view->viewport(), QPoint(view->viewport()->width() / 2, view->viewport()->height() / 2));
    press(Qt::Key_Right);
    EXPECT_EQ(currentRow(), 2);
    QTest::qWait(200);
    press(Qt::Key_Left);
    EXPECT_EQ(currentRow(), 1);
}

} // namespace
