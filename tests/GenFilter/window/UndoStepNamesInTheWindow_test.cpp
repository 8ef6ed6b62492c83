// The Edit menu of the catalog program's real window names the step each
// press of Undo and Redo moves over. A click on another photograph is a step
// of its own: after a rating and that click the first Undo is the
// selection's and says so, the second the rating's.
#include "TestGraphicsApplication.h"

#include "CatalogWindowSession.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "Scanner.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "UiGrab.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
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

    void click(int position)
    {
        ThumbnailGroupView* grid = window_->gridView();
        ASSERT_TRUE(waitFor([&] { return grid->cellAt(position) != nullptr; }, 30000));
        ThumbnailGraphicsWidget* cell = grid->cellAt(position);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->mapFromScene(cell->sceneBoundingRect().center()));
        ASSERT_TRUE(waitFor([&] { return cell->model() && cell->model()->isCurrent(); }, 5000));
    }

    // A key to the active window, as the window system hands it over.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::setActiveWindow(window_);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_));
        QTest::keyClick(window_, Qt::Key(key), modifiers);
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
    EXPECT_EQ(undoAndRedo(), (QStringList { "Undo Rating Change", "Redo" }));
    click(1);
    EXPECT_EQ(undoAndRedo(QStringLiteral("UndoStepNamesInTheWindow-edit-menu")),
              (QStringList { "Undo Selection", "Redo" }));

    // The first Undo takes the click back, as the menu said; the rating stays.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return window_->gridView()->cellAt(0)->model()->isCurrent(); }, 5000));
    EXPECT_EQ(ratingOf(0), 2);
    EXPECT_EQ(undoAndRedo(), (QStringList { "Undo Rating Change", "Redo Selection" }));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return ratingOf(0) == stars; }, 5000));
    EXPECT_EQ(undoAndRedo().value(1), QStringLiteral("Redo Rating Change"));

    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return ratingOf(0) == 2; }, 5000));
    EXPECT_EQ(undoAndRedo(), (QStringList { "Undo Rating Change", "Redo Selection" }));
}
