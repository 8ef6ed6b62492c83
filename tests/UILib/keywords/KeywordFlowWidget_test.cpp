#include "KeywordFlowWidget.h"
#include "KeywordTestPaths.h"
#include "KeywordWidget.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QList<VirtualPath> numbered(int count)
{
    QList<VirtualPath> out;
    for (int i = 0; i < count; ++i)
        out << kw({ QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')) });
    return out;
}

bool lastLevelLess(const VirtualPath& a, const VirtualPath& b)
{
    return a.fragments().last().localeAwareCompare(b.fragments().last()) < 0;
}

// The flow's invariants: what is on show is the first (at most) 100 of its
// keywords that match the filter, in order, each with one chip, and the
// limit notice is up exactly when 100 are on show.
void expectInvariants(const KeywordFlowWidget& flow, const QList<VirtualPath>& order)
{
    QList<VirtualPath> expected;
    for (const VirtualPath& keyword : order) {
        if (expected.size() == KeywordFlowWidget::ResultsLimit)
            break;
        if (keyword.fragments().join(QStringLiteral(" > ")).contains(flow.filter(), Qt::CaseInsensitive))
            expected << keyword;
    }
    EXPECT_EQ(flow.displayedKeywords(), expected);
    EXPECT_EQ(flow.chipCount(), expected.size());
    for (const VirtualPath& keyword : expected)
        EXPECT_NE(flow.chipFor(keyword), nullptr);
    EXPECT_EQ(flow.isLimited(), expected.size() >= KeywordFlowWidget::ResultsLimit);
}

} // namespace

TEST(KeywordFlowWidget, PastTheLimitTheFirstHundredShowUnderAddRemoveMoveAndFilter)
{
    KeywordFlowWidget flow;
    flow.show();
    QList<VirtualPath> order = numbered(150);
    flow.setOrderedKeywords(order);
    expectInvariants(flow, order);
    EXPECT_EQ(flow.keywords().size(), 150);
    // Removing a shown chip pulls the 101st in at the end.
    flow.removeKeyword(order.at(10));
    order.removeAt(10);
    expectInvariants(flow, order);
    EXPECT_EQ(flow.displayedKeywords().last(), order.at(99));
    // A moved keyword goes to the end in insertion order.
    flow.moveKeyword(order.at(0), kw({ "moved" }));
    order.removeAt(0);
    order << kw({ "moved" });
    expectInvariants(flow, order);
    flow.setFilter(QStringLiteral("K14"));
    expectInvariants(flow, order);
    EXPECT_EQ(flow.displayedKeywords().size(), 10);
    flow.setFilter(QString());
    expectInvariants(flow, order);
}

TEST(KeywordFlowWidget, ExactlyAHundredShowTheNotice)
{
    KeywordFlowWidget flow;
    flow.show();
    flow.setOrderedKeywords(numbered(100));
    EXPECT_TRUE(flow.isLimited());
    flow.removeKeyword(numbered(1).first());
    EXPECT_FALSE(flow.isLimited());
}

TEST(KeywordFlowWidget, TheFilterReadsTheLevelsJoinedAndIgnoresCase)
{
    KeywordFlowWidget flow;
    flow.show();
    flow.setOrderedKeywords({ kw({ "Places", "Europe", "Rome" }), kw({ "Promotion" }), kw({ "Sea" }) });
    flow.setFilter(QStringLiteral("rom"));
    EXPECT_EQ(flow.displayedKeywords(), (QList<VirtualPath>{ kw({ "Places", "Europe", "Rome" }), kw({ "Promotion" }) }));
    flow.setFilter(QStringLiteral("e > r"));
    EXPECT_EQ(flow.displayedKeywords(), (QList<VirtualPath>{ kw({ "Places", "Europe", "Rome" }) }));
}

TEST(KeywordFlowWidget, RemovingAndMovingCarryTheKeywordsBelow)
{
    KeywordFlowWidget flow;
    flow.show();
    flow.setCheckable(true);
    flow.setOrderedKeywords({ kw({ "Places" }), kw({ "Places", "Europe" }), kw({ "Places", "Europe", "Rome" }),
                              kw({ "Travel", "Europe" }), kw({ "Sea" }) });
    flow.setCheckedKeywords({ kw({ "Places", "Europe" }) });
    flow.moveKeyword(kw({ "Places", "Europe" }), kw({ "Travel", "Europe" }));
    EXPECT_TRUE(flow.keywords().contains(kw({ "Travel", "Europe", "Rome" })));
    EXPECT_FALSE(flow.keywords().contains(kw({ "Places", "Europe", "Rome" })));
    // Merged into the present one, which keeps the checked state.
    EXPECT_EQ(flow.keywords().size(), 4);
    ASSERT_NE(flow.chipFor(kw({ "Travel", "Europe" })), nullptr);
    EXPECT_TRUE(flow.chipFor(kw({ "Travel", "Europe" }))->isChecked());
    // A keyword the flow does not hold removes nothing, even above others.
    flow.removeKeyword(kw({ "Travel" }));
    EXPECT_EQ(flow.keywords().size(), 4);
    flow.removeKeyword(kw({ "Travel", "Europe" }));
    EXPECT_EQ(flow.keywords(), (QSet<VirtualPath>{ kw({ "Places" }), kw({ "Sea" }) }));
}

TEST(KeywordFlowWidget, AHiddenSortedFlowHoldsNoChipsAndShowsInOrder)
{
    KeywordFlowWidget flow;
    flow.setSortFunction(lastLevelLess);
    flow.addKeywords({ kw({ "b" }), kw({ "c" }), kw({ "a" }) });
    EXPECT_EQ(flow.chipCount(), 0);
    flow.show();
    EXPECT_EQ(flow.displayedKeywords(), (QList<VirtualPath>{ kw({ "a" }), kw({ "b" }), kw({ "c" }) }));
    flow.hide();
    EXPECT_EQ(flow.chipCount(), 0);
    // A sort function comes only before the first keyword.
    flow.setSortFunction(nullptr);
    flow.show();
    flow.addKeyword(kw({ "aa" }));
    EXPECT_EQ(flow.displayedKeywords().at(1), kw({ "aa" }));
}

TEST(KeywordFlowWidget, ClicksWithModifiersSelectToggleAndExtend)
{
    KeywordFlowWidget flow;
    const QList<VirtualPath> keywords = numbered(5);
    flow.setOrderedKeywords(keywords);
    flow.resize(600, 200);
    flow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&flow));
    const auto click = [&](int i, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(flow.chipFor(keywords.at(i)), Qt::LeftButton, modifiers, QPoint(5, 5));
    };
    click(1, Qt::NoModifier);
    EXPECT_EQ(flow.selection(), (QSet<VirtualPath>{ keywords.at(1) }));
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(flow.selection(), (QSet<VirtualPath>{ keywords.at(1), keywords.at(2), keywords.at(3) }));
    click(2, Qt::ControlModifier);
    EXPECT_EQ(flow.selection(), (QSet<VirtualPath>{ keywords.at(1), keywords.at(3) }));
    EXPECT_TRUE(flow.chipFor(keywords.at(3))->isSelected());
    EXPECT_FALSE(flow.chipFor(keywords.at(2))->isSelected());
}

TEST(KeywordFlowWidget, ChecksAskToAddOrRemoveAndADragCarriesThePayload)
{
    KeywordFlowWidget flow;
    flow.setCheckable(true);
    flow.setAncestor(1, QStringLiteral("Recent"));
    flow.setOrderedKeywords({ kw({ "Sky", "Blue" }), kw({ "Sea" }) });
    flow.setCheckedKeywords({ kw({ "Sea" }) });
    QByteArray dragged;
    flow.setDragRunner([&](QDrag* drag) { dragged = drag->mimeData()->data(QStringLiteral("application/json")); });
    flow.resize(600, 200);
    flow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&flow));
    QSignalSpy added(&flow, &KeywordFlowWidget::addKeywordsRequested);
    QSignalSpy removed(&flow, &KeywordFlowWidget::removeKeywordsRequested);
    QTest::mouseClick(flow.chipFor(kw({ "Sky", "Blue" })), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(flow.chipFor(kw({ "Sea" })), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().value<QSet<VirtualPath>>(), (QSet<VirtualPath>{ kw({ "Sky", "Blue" }) }));
    ASSERT_EQ(removed.count(), 1);
    // Offscreen moves carry no buttons: the drag start is sent by hand.
    KeywordWidget* chip = flow.chipFor(kw({ "Sky", "Blue" }));
    QTest::mousePress(chip, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chip, &move);
    EXPECT_EQ(dragged, QByteArray(R"({"dragType":"keyword","keyword":["Sky","Blue"],"setName":"Recent","setType":1})"));
}
