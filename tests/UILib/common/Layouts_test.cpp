// The square and flow layouts, the group box pairing, and the scroll-bar
// linker.
#include "FlowLayout.h"
#include "ScrollBarLinker.h"
#include "SquareLayout.h"
#include "StandardGroupBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

TEST(SquareLayout, EveryItemGetsTheCentredSquare)
{
    EXPECT_EQ(SquareLayout::squareIn(QRect(0, 0, 200, 100)), QRect(QPoint(50, 0), QPoint(149, 99)));
    EXPECT_EQ(SquareLayout::squareIn(QRect(10, 10, 64, 64)), QRect(10, 10, 64, 64));
    EXPECT_EQ(SquareLayout::squareIn(QRect(0, 0, 100, 201)), QRect(QPoint(0, 51), QPoint(99, 150)));

    QWidget holder;
    auto* layout = new SquareLayout(&holder);
    EXPECT_EQ(layout->minimumSize(), QSize(-1, -1));
    auto* a = new QLabel(QStringLiteral("a"));
    auto* b = new QLabel(QStringLiteral("b"));
    a->setMinimumSize(30, 10);
    b->setMinimumSize(10, 40);
    layout->addWidget(a);
    layout->addWidget(b);
    EXPECT_EQ(layout->minimumSize(), QSize(30, 40));
    EXPECT_EQ(layout->heightForWidth(77), 77);
    EXPECT_EQ(layout->itemAt(2), nullptr);
    EXPECT_EQ(layout->takeAt(-1), nullptr);
    layout->setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(a->geometry(), QRect(50, 0, 100, 100));
    EXPECT_EQ(b->geometry(), QRect(50, 0, 100, 100));
}

// Asks for a width but takes less.
class Stretchy : public QWidget
{
public:
    QSize sizeHint() const override { return QSize(150, 20); }
};

QLabel* chip(int width, int height = 20)
{
    auto* label = new QLabel;
    label->setFixedSize(width, height);
    return label;
}

TEST(FlowLayout, ItemsRunLeftToRightAndWrapUnderTheTallestOfTheRow)
{
    QWidget holder;
    auto* layout = new FlowLayout(&holder, 0, 2, 2);
    QList<QLabel*> chips;
    for (int index = 0; index < 4; ++index) {
        chips << chip(30, index == 1 ? 26 : 20);
        layout->addWidget(chips.last());
    }
    layout->setGeometry(QRect(0, 0, 100, 300));
    EXPECT_EQ(chips.at(0)->pos(), QPoint(0, 0));
    EXPECT_EQ(chips.at(1)->pos(), QPoint(32, 0));
    EXPECT_EQ(chips.at(2)->pos(), QPoint(64, 0));
    EXPECT_EQ(chips.at(3)->pos(), QPoint(0, 28));
    EXPECT_EQ(layout->heightForWidth(100), 48);
    EXPECT_EQ(layout->minimumSize(), QSize(-1, -1));

    // A widget wider than the row is still placed, clipped to it; the first
    // of a row never wraps.
    auto* wide = new Stretchy;
    layout->insertWidget(0, wide);
    layout->setGeometry(QRect(0, 0, 100, 300));
    EXPECT_EQ(wide->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(chips.at(0)->pos(), QPoint(0, 22));
}

TEST(FlowLayout, AHiddenWidgetLeavesNoGapButRaisesItsRow)
{
    QWidget holder;
    auto* layout = new FlowLayout(&holder, 0, 2, 2);
    QLabel* first = chip(30);
    QLabel* hidden = chip(30, 50);
    QLabel* last = chip(30);
    layout->addWidget(first);
    layout->addWidget(hidden);
    layout->addWidget(last);
    hidden->hide();
    EXPECT_EQ(layout->heightForWidth(100), 50);
    layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(last->pos(), QPoint(32, 0));
}

TEST(StandardGroupBox, ShowsAndHidesItsTwoWidgetsTogether)
{
    QWidget holder;
    auto* header = new QLabel(QStringLiteral("Tone"), &holder);
    auto* content = new QGroupBox(&holder);
    auto* rows = new QVBoxLayout(content);
    rows->setSpacing(5);
    StandardGroupBox box(header, content);
    holder.show();
    box.hide();
    EXPECT_FALSE(header->isVisible() || content->isVisible());
    box.setVisible(true);
    EXPECT_TRUE(header->isVisible() && content->isVisible());
    box.clearContentSpacing();
    EXPECT_EQ(rows->spacing(), 0);
    StandardGroupBox headless(nullptr, content);
    headless.hide();
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(headless.contentWidget(), content);
}

TEST(ScrollBarLinker, AnOutsideBarDrivesAndFollowsTheArea)
{
    QListWidget list;
    for (int row = 0; row < 200; ++row)
        list.addItem(QStringLiteral("row %1").arg(row));
    list.resize(200, 150);
    list.show();
    QScrollBar outside(Qt::Vertical);
    auto* linker = new ScrollBarLinker(&list);
    linker->addScrollBar(&outside);
    linker->addScrollBar(nullptr);
    EXPECT_EQ(linker->parent(), &list);
    QScrollBar* own = list.verticalScrollBar();
    EXPECT_EQ(outside.maximum(), own->maximum());
    EXPECT_EQ(outside.singleStep(), own->singleStep());
    outside.setValue(40);
    EXPECT_EQ(own->value(), 40);
    own->setValue(12);
    EXPECT_EQ(outside.value(), 12);
    list.resize(200, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(outside.pageStep(), 300);

    // A graphics view scrolls 30 of its own steps per step of the bar.
    QGraphicsView view;
    QScrollBar sideways(Qt::Horizontal);
    auto* viewLinker = new ScrollBarLinker(&view);
    viewLinker->addScrollBar(&sideways);
    EXPECT_EQ(sideways.singleStep(), view.horizontalScrollBar()->singleStep() * 30);
}

} // namespace
