// Picklists: the index rules of the widget, captions and their widths, the
// action-bound forms.
#include "ActionCheckBox.h"
#include "ActionPicklist.h"
#include "MediaItemsModel.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include "SortFieldPicklist.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(PicklistWidget, IndexesCountSeparatorsAndProgramChangesAreNoEdits)
{
    PicklistWidget picklist;
    EXPECT_EQ(picklist.currentIndex(), -1);
    EXPECT_EQ(picklist.count(), 0);
    EXPECT_TRUE(picklist.currentText().isEmpty());
    EXPECT_FALSE(picklist.currentData().isValid());

    QSignalSpy changed(&picklist, &PicklistWidget::currentIndexChanged);
    QSignalSpy edited(&picklist, &PicklistWidget::currentIndexEdited);
    picklist.addItem(QStringLiteral("Test"));
    EXPECT_EQ(picklist.currentIndex(), 0);
    EXPECT_EQ(picklist.currentText(), QStringLiteral("Test"));
    EXPECT_FALSE(picklist.currentData().isValid());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0), QVariant(0));
    picklist.addSeparator();
    picklist.addItem(QStringLiteral("Test2"), QStringLiteral("Data"));
    EXPECT_EQ(picklist.currentIndex(), 0);
    EXPECT_EQ(picklist.count(), 3);
    EXPECT_TRUE(picklist.itemText(1).isEmpty());
    EXPECT_EQ(picklist.itemData(2), QVariant(QStringLiteral("Data")));
    EXPECT_EQ(picklist.findData(QStringLiteral("Data")), 2);
    EXPECT_EQ(picklist.findText(QStringLiteral("test2")), -1);
    picklist.setCurrentIndex(2);
    EXPECT_EQ(picklist.currentText(), QStringLiteral("Test2"));
    EXPECT_EQ(picklist.currentData(), QVariant(QStringLiteral("Data")));
    EXPECT_EQ(changed.last().at(0), QVariant(2));
    const int changes = changed.count();
    for (int index : {2, -1, 3, 1})
        picklist.setCurrentIndex(index);
    EXPECT_EQ(changed.count(), changes);
    EXPECT_EQ(edited.count(), 0);

    // A pick, also of the current item, is a change and an edit.
    picklist.menu()->actions().at(2)->trigger();
    EXPECT_EQ(changed.last().at(0), QVariant(2));
    EXPECT_EQ(edited.last().at(0), QVariant(2));
    picklist.editCurrentIndex(0);
    EXPECT_EQ(edited.last().at(0), QVariant(0));
    EXPECT_EQ(picklist.text(), QStringLiteral("Test"));

    QSignalSpy hovered(&picklist, &PicklistWidget::indexHovered);
    emit picklist.menu()->hovered(picklist.menu()->actions().at(2));
    EXPECT_EQ(hovered.last().at(0), QVariant(2));

    picklist.setItemText(0, QStringLiteral("Renamed"));
    EXPECT_EQ(picklist.text(), QStringLiteral("Renamed"));
    picklist.clear();
    EXPECT_EQ(picklist.count(), 0);
    EXPECT_EQ(picklist.text(), QStringLiteral("Renamed")); // until the next refresh
    picklist.setObjectName(QStringLiteral("modePicklist"));
    EXPECT_EQ(picklist.menu()->objectName(), QStringLiteral("modePicklistMenu"));
}

TEST(Picklist, CaptionsFixedTextsAndWidths)
{
    PicklistWidget picklist;
    picklist.addItem(QStringLiteral("Black && White"));
    picklist.addItem(QStringLiteral("Color"));
    EXPECT_EQ(picklist.property("Picklist"), QVariant(true));
    const QFontMetrics metrics(picklist.font());
    EXPECT_EQ(picklist.width(), metrics.boundingRect(QStringLiteral("Black & White")).width() + 16);
    picklist.setFixedText(QStringLiteral("Mode"));
    EXPECT_EQ(picklist.text(), QStringLiteral("Mode"));
    EXPECT_EQ(picklist.property("FixedText"), QVariant(true));
    picklist.menu()->actions().at(1)->trigger();
    EXPECT_EQ(picklist.text(), QStringLiteral("Mode"));
    picklist.setFixedText(QString());
    EXPECT_EQ(picklist.text(), QStringLiteral("Color"));
    EXPECT_EQ(picklist.property("FixedText"), QVariant(false));

    picklist.setFlexibleWidth(true);
    EXPECT_EQ(picklist.sizeHint(), QSize(26, 22));
    EXPECT_EQ(picklist.minimumSizeHint(), QSize(26, 22));
    EXPECT_EQ(picklist.minimumWidth(), 26);
    EXPECT_EQ(picklist.maximumWidth(), metrics.boundingRect(QStringLiteral("Color")).width() + 16);

    // Actions marked "ignore", and unchecked ones, leave the caption alone.
    auto* ignored = new QAction(QStringLiteral("Group By Day"), &picklist);
    ignored->setCheckable(true);
    ignored->setProperty("ignore", true);
    picklist.menu()->addAction(ignored);
    ignored->trigger();
    EXPECT_EQ(picklist.text(), QStringLiteral("Color"));
    auto* plain = picklist.menu()->addAction(QStringLiteral("Reset"));
    plain->trigger();
    EXPECT_EQ(picklist.text(), QStringLiteral("Color"));
}

// Drawn by the program's style sheet: a 1 px clear border, no left padding,
// the 9 px arrow at the right 2 px below the border, clear of the caption.
TEST(Picklist, TheArrowStandsAtTheTopRightClearOfTheCaption)
{
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* bare = new PicklistWidget(&host);
    auto* named = new PicklistWidget(&host);
    named->addItem(QStringLiteral("Highlights"));
    named->addItem(QStringLiteral("Shadows"));
    row->addWidget(bare);
    row->addWidget(named);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::processEvents();

    const UiGrab arrowOnly = UiGrab::of(*bare, QStringLiteral("bare"));
    const QColor ground = arrowOnly.colorAt(QPoint(0, arrowOnly.size().height() - 1));
    const QRect arrow = arrowOnly.drawnBounds(ground);
    ASSERT_FALSE(arrow.isNull());
    EXPECT_EQ(arrow.right(), arrowOnly.device(QRect(bare->width() - 2, 0, 1, 1)).right());
    EXPECT_EQ(arrow.top(), arrowOnly.device(QRect(0, 3, 1, 1)).top());
    EXPECT_LE(arrow.width(), arrowOnly.device(QRect(0, 0, 9, 1)).width());

    const UiGrab captioned = UiGrab::of(*named, QStringLiteral("captioned"));
    const int width = captioned.size().width();
    const int arrowLeft = width - (arrowOnly.size().width() - arrow.left());
    const QRect caption = captioned.drawnBounds(ground, 8, QRect(0, 0, arrowLeft - 1, captioned.size().height()));
    ASSERT_FALSE(caption.isNull());
    EXPECT_LT(caption.right(), arrowLeft - 1);
    EXPECT_GE(caption.left(), captioned.device(QRect(1, 0, 1, 1)).left());
    // Only the arrow in the arrow's columns.
    const QRect right = captioned.drawnBounds(ground, 8, QRect(arrowLeft - 1, 0, width, captioned.size().height()));
    EXPECT_EQ(right.size(), arrow.size());
    EXPECT_EQ(right.top(), arrow.top());
}

TEST(Picklist, SearchesGoDepthFirstThroughSubMenus)
{
    Picklist picklist;
    QMenu menu;
    QMenu* sub = menu.addMenu(QStringLiteral("More"));
    QAction* deep = sub->addAction(QStringLiteral("Deep"));
    deep->setData(7);
    deep->setCheckable(true);
    QAction* top = menu.addAction(QStringLiteral("Top"));
    top->setData(7);
    top->setCheckable(true);
    picklist.setMenu(&menu);
    EXPECT_EQ(picklist.actionWithData(7), deep);
    EXPECT_EQ(picklist.checkedAction(), nullptr);
    picklist.checkActionsWithData(7);
    EXPECT_TRUE(deep->isChecked() && top->isChecked());
    EXPECT_EQ(picklist.checkedAction(), deep);
    EXPECT_EQ(Picklist::checkedAction(nullptr), nullptr);
}

TEST(ActionPicklist, FollowsItsActionAndTriggersItOnlyForAPick)
{
    QAction action(QStringLiteral("Show Original"));
    action.setCheckable(true);
    action.setToolTip(QStringLiteral("Original"));
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&triggered] { ++triggered; });
    ActionPicklist picklist;
    picklist.setAction(&action, QStringLiteral("Edited"), QStringLiteral("Original"));
    EXPECT_EQ(picklist.currentText(), QStringLiteral("Edited"));
    EXPECT_EQ(picklist.toolTip(), QStringLiteral("Original"));
    action.setChecked(true);
    EXPECT_EQ(picklist.currentText(), QStringLiteral("Original"));
    EXPECT_EQ(triggered, 0);
    picklist.menu()->actions().at(0)->trigger();
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(action.isChecked());
    action.setEnabled(false);
    EXPECT_FALSE(picklist.isEnabled());

    // Refused: a second action, a plain one, none.
    QAction other(QStringLiteral("Other"));
    other.setCheckable(true);
    picklist.setAction(&other, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(picklist.action(), &action);
    ActionPicklist plain;
    QAction uncheckable(QStringLiteral("Plain"));
    plain.setAction(&uncheckable, QStringLiteral("a"), QStringLiteral("b"));
    plain.setAction(nullptr, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(plain.count(), 0);
}

TEST(ActionCheckBox, ShowsItsActionAndTriggersIt)
{
    QAction action(QStringLiteral("Auto Enhance"));
    action.setCheckable(true);
    ActionCheckBox box;
    box.setAction(&action);
    EXPECT_EQ(box.text(), QStringLiteral("Auto Enhance"));
    box.click();
    EXPECT_TRUE(action.isChecked());
    action.setChecked(false);
    EXPECT_FALSE(box.isChecked());
    action.setEnabled(false);
    EXPECT_FALSE(box.isEnabled());
}

} // namespace

namespace {

TEST(SortFieldPicklist, ChangesFollowEveryCheckAndClicksOnlyThePicks)
{
    SortFieldPicklist picklist;
    EXPECT_EQ(picklist.sortField(), 260);
    EXPECT_EQ(picklist.groupBy(), 0);
    EXPECT_EQ(picklist.text(), MediaItemsModel::roleDisplayName(258));
    QSignalSpy changed(&picklist, &SortFieldPicklist::sortFieldChanged);
    QSignalSpy clicked(&picklist, &SortFieldPicklist::sortFieldClicked);
    QSignalSpy grouping(&picklist, &SortFieldPicklist::groupByChanged);
    QSignalSpy groupClicks(&picklist, &SortFieldPicklist::groupByClicked);
    picklist.setSortField(281);
    picklist.setSortField(281);
    picklist.setSortField(258); // no entry sorts by it
    EXPECT_EQ(picklist.sortField(), 281);
    EXPECT_EQ(picklist.text(), MediaItemsModel::roleDisplayName(281));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(clicked.count(), 0);

    // A pick of the current field clicks without a change.
    QAction* capture = Picklist::actionWithData(picklist.menu(), QVariant(281));
    ASSERT_NE(capture, nullptr);
    capture->trigger();
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 281);

    QAction* month = picklist.groupByMenu()->actions().at(1);
    month->trigger();
    month->trigger();
    EXPECT_EQ(picklist.groupBy(), 1);
    EXPECT_EQ(grouping.count(), 1);
    EXPECT_EQ(groupClicks.count(), 2);
    EXPECT_EQ(picklist.text(), MediaItemsModel::roleDisplayName(281));
}

} // namespace
