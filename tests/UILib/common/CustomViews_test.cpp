// The list, tree and line-edit variants of the preference pages.
#include "CustomLineEdit.h"
#include "CustomListCoordinator.h"
#include "CustomListWidget.h"
#include "CustomTreeView.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Changes in the views are gathered for a moment and reported once. The test first makes a change
// while notifying is off, then a burst of three with it on.
TEST(CustomListCoordinator, MovesInOneBurstGiveOneUpdateAndNoneWhileQuiet)
{
    CustomListCoordinator coordinator;
    CustomListWidget first;
    CustomListWidget second;
    coordinator.addView(&first);
    coordinator.addView(&second);
    // A null view must be accepted and ignored.
    coordinator.addView(nullptr);
    // Adding a view also sets it up: dragged items are moved and not copied, and the list gets a
    // minimum height.
    EXPECT_EQ(first.defaultDropAction(), Qt::MoveAction);
    EXPECT_EQ(first.minimumHeight(), 150);
    QSignalSpy updated(&coordinator, &CustomListCoordinator::updated);
    first.addItem(QStringLiteral("quiet"));
    QTest::qWait(80);
    EXPECT_EQ(updated.count(), 0);
    coordinator.setNotifying(true);
    for (int i = 0; i < 3; ++i)
        second.addItem(QStringLiteral("moved %1").arg(i));
    // Nothing is sent during the burst itself. The signal comes later from the event loop, which
    // the wait below lets run.
    EXPECT_EQ(updated.count(), 0);
    QTest::qWait(80);
    // One signal for three items, and the earlier quiet item is not reported late either.
    EXPECT_EQ(updated.count(), 1);
}

TEST(CustomTreeView, ReturnActivatesAndEmptySpaceIsNoPress)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("one")));
    model.appendRow(new QStandardItem(QStringLiteral("two")));
    CustomTreeView tree;
    tree.setModel(&model);
    tree.resize(200, 300);
    tree.show();
    // The second row is made current, so the checks cannot pass by simply finding the first one.
    tree.setCurrentIndex(model.index(1, 0));
    QSignalSpy activated(&tree, &QAbstractItemView::activated);
    QTest::keyClick(&tree, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toModelIndex(), model.index(1, 0));
    // Two rows end far above y 280, so this hits empty space. It goes to the viewport, which is
    // what receives the mouse in an item view. A plain tree view would clear the selection here.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 280));
    EXPECT_EQ(tree.currentIndex(), model.index(1, 0));
    EXPECT_EQ(tree.selectionModel()->selectedIndexes().size(), 1);
}

TEST(CustomLineEdit, ReportsEscapeAndItsOwnSize)
{
    CustomLineEdit edit;
    // A plain QLineEdit gives the reference, because the natural size depends on font and style.
    const QSize natural = QLineEdit().sizeHint();
    EXPECT_EQ(edit.sizeHint(), natural);
    // Once set, the given size replaces the natural one completely, even where it is smaller.
    edit.setSizeHintOverride(QSize(40, 12));
    EXPECT_EQ(edit.sizeHint(), QSize(40, 12));
    QSignalSpy cancelled(&edit, &CustomLineEdit::cancelled);
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
}

} // namespace
