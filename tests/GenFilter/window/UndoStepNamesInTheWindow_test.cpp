// The Edit menu of the catalog program's real window names the step each
// press of Undo and Redo moves over, and the notice after the press gives
// the step that one name. A click on another photograph
// is a step of its own: after a rating and that click the first Undo is the
// selection's and says so, the second the rating's. With two photographs
// selected a slider step is one step, named after its slider. A rename is a
// step too, which Ctrl+Z takes back in the folder shown.
#include "TestGraphicsApplication.h"

#include "BasicPanel.h"
#include "CatalogWindowSession.h"
#include "FilterSortSettings.h"
#include "FourCharCode.h"
#include "LumivaneWindow.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "NoticeTexts.h"
#include "NotificationManager.h"
#include "Scanner.h"
#include "SliderControl.h"
#include "SliderEditBox.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "UiGrab.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kPhotographs = 3;

class UndoStepNamesInTheWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = TestGraphicsApplication::testHome() + QStringLiteral("/Pictures/UndoNames");
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
        for (int n = 0; n < kPhotographs; ++n)
            ASSERT_EQ(QProcess::execute("convert", { "-size", "160x120", "plasma:",
                                                     folder_ + QStringLiteral("/names-%1.jpg").arg(n) }),
                      0);
        window_ = session_.start("7.0.test");
        ASSERT_NE(window_, nullptr);
        window_->resize(1400, 900);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
        ASSERT_TRUE(window_->importFiles({ folder_ }));
        ASSERT_TRUE(waitFor([&] { return session_.filledItems() == kPhotographs; }, 90000));
        ASSERT_TRUE(waitFor([] { return Scanner::stateText() == QLatin1String("Idle"); }, 60000));
        QApplication::setActiveWindow(window_);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    }

    void TearDown() override
    {
        if (session_.isRunning()) {
            EXPECT_TRUE(session_.end()) << session_.endFailure().toStdString();
        }
    }

    void click(int position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ThumbnailGroupView* grid = window_->gridView();
        ASSERT_TRUE(waitFor([&] { return grid->cellAt(position) != nullptr; }, 30000));
        ThumbnailGraphicsWidget* cell = grid->cellAt(position);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          grid->mapFromScene(cell->sceneBoundingRect().center()));
        // Ctrl adds the photograph to the selection.
        if (modifiers == Qt::NoModifier) {
            ASSERT_TRUE(waitFor([&] { return cell->model() && cell->model()->isCurrent(); }, 5000));
        }
    }

    // A key to the active window, as the window system hands it over.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::setActiveWindow(window_);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_));
        QTest::keyClick(window_, Qt::Key(key), modifiers);
    }

    // A key to the widget that has the focus, as a user types it there.
    static void type(int key)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key));
    }

    // The notices shown now.
    QStringList notices() const { return shownNoticeTexts(*window_->notificationManager()); }

    // Ctrl+Z or Ctrl+Y with the notices of an earlier press gone: the
    // notice that press shows.
    QStringList undoOrRedo(bool back)
    {
        window_->notificationManager()->closeAll();
        press(back ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
        QStringList shown;
        waitFor([&] { return !(shown = notices()).isEmpty(); }, 3000);
        return shown;
    }

    // The Edit menu opened with a click on its title, as a user opens it:
    // the texts of its first two entries; the menu closed again.
    QStringList undoAndRedo(const QString& grab = QString())
    {
        QMenuBar* bar = window_->menuBar();
        QAction* title = nullptr;
        for (QAction* action : bar->actions())
            if (action->text() == QLatin1String("Edit"))
                title = action;
        if (!title)
            return {};
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
        QMenu* menu = title->menu();
        if (!waitFor([&] { return menu->isVisible(); }, 3000))
            return {};
        if (!grab.isEmpty())
            menu->grab().save(UiGrab::keptPath(grab));
        const QList<QAction*> entries = menu->actions();
        const QStringList texts { entries.value(0)->text(), entries.value(1)->text() };
        menu->hide();
        QApplication::processEvents();
        return texts;
    }

    // The rating of the photograph in the grid's cell at position.
    int ratingOf(int position) const
    {
        ThumbnailGraphicsWidget* cell = window_->gridView()->cellAt(position);
        return cell && cell->model() ? cell->model()->persistentIndex().data(MediaItemsModel::StarRatingRole).toInt()
                                     : -1;
    }

    QString folder_;
    CatalogWindowSession session_;
    LumivaneWindow* window_ = nullptr;
};

} // namespace

TEST_F(UndoStepNamesInTheWindow, EachPressOfUndoAndRedoIsNamedByItsStep)
{
    click(0);
    const int stars = ratingOf(0);
    press(Qt::Key_2);
    ASSERT_TRUE(waitFor([&] { return ratingOf(0) == 2; }, 5000));
    EXPECT_EQ(undoAndRedo(), (QStringList { "Undo rating change", "Redo" }));
    click(1);
    EXPECT_EQ(undoAndRedo(QStringLiteral("UndoStepNamesInTheWindow-edit-menu")),
              (QStringList { "Undo current changed", "Redo" }));

    // The first Undo takes the click back, as the menu said, and its notice
    // says so in the same words; the rating stays.
    EXPECT_EQ(undoOrRedo(true), QStringList { "Undo current changed" });
    EXPECT_TRUE(waitFor([&] { return window_->gridView()->cellAt(0)->model()->isCurrent(); }, 5000));
    EXPECT_EQ(ratingOf(0), 2);
    EXPECT_EQ(undoAndRedo(), (QStringList { "Undo rating change", "Redo current changed" }));

    EXPECT_EQ(undoOrRedo(true), QStringList { "Undo rating change" });
    EXPECT_TRUE(waitFor([&] { return ratingOf(0) == stars; }, 5000));
    EXPECT_EQ(undoAndRedo().value(1), QStringLiteral("Redo rating change"));

    EXPECT_EQ(undoOrRedo(false), QStringList { "Redo rating change" });
    EXPECT_TRUE(waitFor([&] { return ratingOf(0) == 2; }, 5000));
    EXPECT_EQ(undoAndRedo(), (QStringList { "Undo rating change", "Redo current changed" }));
}

// A rename of a photograph's file is a step of its own: the Edit menu names
// it, Ctrl+Z gives the file its old name back in the folder shown (it is no
// folder change that Ctrl+Z takes back), and Ctrl+Y renames it again.
TEST_F(UndoStepNamesInTheWindow, ARenameIsAStepThatCtrlZTakesBackInTheFolderShown)
{
    click(0);
    MediaItemsModel* model = window_->mediaItemsModel();
    const QModelIndex current = model->selectionModel()->currentIndex();
    const QString before = model->mediaItem(current)->filePath().toString();
    const QString after = folder_ + QStringLiteral("/renamed.jpg");
    const auto shown = model->filterSortSettings()->pathsFilter();
    // The rename the thumbnail's Rename... and the metadata panel make.
    ASSERT_TRUE(model->renameItemFile(current, QStringLiteral("renamed.jpg")));
    ASSERT_TRUE(QFile::exists(after));
    EXPECT_EQ(undoAndRedo(), (QStringList { "Undo Rename", "Redo" }));

    EXPECT_EQ(undoOrRedo(true), QStringList { "Undo Rename" });
    EXPECT_TRUE(waitFor([&] { return QFile::exists(before) && !QFile::exists(after); }, 5000));
    EXPECT_EQ(model->filterSortSettings()->pathsFilter(), shown);
    // Still the photograph shown, under its old name again.
    EXPECT_TRUE(waitFor(
        [&] {
            const QModelIndex now = model->selectionModel()->currentIndex();
            return now.isValid() && model->mediaItem(now)->filePath().toString() == before;
        },
        5000));
    EXPECT_EQ(undoAndRedo().value(1), QStringLiteral("Redo Rename"));

    EXPECT_EQ(undoOrRedo(false), QStringList { "Redo Rename" });
    EXPECT_TRUE(waitFor([&] { return QFile::exists(after) && !QFile::exists(before); }, 5000));
    EXPECT_EQ(model->filterSortSettings()->pathsFilter(), shown);
}

// Two photographs selected: an arrow key on the Exposure slider, and one in
// its field, each make one step for both, named "Exposure" in the menu and
// the notice; an Undo takes both photographs back.
TEST_F(UndoStepNamesInTheWindow, ASliderStepOnTwoPhotographsIsOneStepNamedAfterItsSlider)
{
    constexpr int Exposure = fourCharCode("CFex");
    click(0);
    click(1, Qt::ControlModifier);
    QItemSelectionModel* selection = window_->mediaItemsModel()->selectionModel();
    ASSERT_TRUE(waitFor([&] { return selection->selectedIndexes().size() == 2; }, 5000));
    const auto exposures = [&] {
        QList<double> values;
        for (const QModelIndex& index : selection->selectedIndexes())
            values << index.data(MediaItemsModel::RenderParamsRole).value<MediaParams>().value(Exposure).toDouble();
        return values;
    };
    ASSERT_EQ(exposures(), (QList<double> { 0.0, 0.0 }));
    BasicPanel* basic = window_->basicPanel();
    basic->setExpanded(true, false);
    SliderControl* exposure = basic->sliderForKey(Exposure);
    ASSERT_NE(exposure, nullptr);

    struct Step
    {
        const char* how;
        QWidget* focus;
        int key;
        QList<double> after;
    };
    const Step steps[] = {
        { "an arrow key on the slider", exposure, Qt::Key_Right, { 0.01, 0.01 } },
        { "an arrow key in its field", exposure->editBox(), Qt::Key_Up, { 0.02, 0.02 } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        QApplication::setActiveWindow(window_);
        step.focus->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitFor([&] { return step.focus->hasFocus(); }, 3000));
        const QList<double> before = exposures();
        type(step.key);
        ASSERT_TRUE(waitFor([&] { return exposures() == step.after; }, 5000)) << exposures().value(0);
        // The field gives its step up when the focus leaves it.
        window_->gridView()->setFocus(Qt::MouseFocusReason);
        QTest::qWait(QApplication::doubleClickInterval() / 2 + 80);

        EXPECT_EQ(undoAndRedo(), (QStringList { "Undo Exposure", "Redo" }));
        EXPECT_EQ(undoOrRedo(true), QStringList { "Undo Exposure" });
        EXPECT_TRUE(waitFor([&] { return exposures() == before; }, 5000)) << exposures().value(0);
        EXPECT_EQ(undoOrRedo(false), QStringList { "Redo Exposure" });
        EXPECT_TRUE(waitFor([&] { return exposures() == step.after; }, 5000)) << exposures().value(0);
    }
    // Before the two steps, the click that chose the second photograph.
    EXPECT_EQ(undoOrRedo(true), QStringList { "Undo Exposure" });
    EXPECT_EQ(undoOrRedo(true), QStringList { "Undo Exposure" });
    EXPECT_EQ(undoAndRedo(), (QStringList { "Undo selection changed", "Redo Exposure" }));
}
