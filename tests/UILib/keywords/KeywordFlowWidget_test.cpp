/*
 * Drives a keyword flow as its host and user would: keywords are set, filtered, moved and removed
 * through calls, while picking, checking, dragging and menus go through events sent to the chips.
 * The flow keeps its full list of keywords apart from the chips, which exist just for what is on
 * show. User actions such as Remove do not alter that list; they come out as signals, and the
 * tests read them with spies. Menus and dialogs block, so their answers are set up before the
 * event that opens them.
 */
#include "ContextGrabber.h"
#include "ContextGrabberTable.h"
#include "KeywordFlowWidget.h"
#include "KeywordTestPaths.h"
#include "KeywordWidget.h"
#include "LvInputDialog.h"
#include "SampleKeywordLibrary.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <QDrag>
#include <QMouseEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Numbers are padded to three digits (k000, k001, ...), so a filter such as "k14" matches k140 to
// k149 and not k014.
QList<VirtualPath> numbered(int count)
{
    QList<VirtualPath> out;
    for (int i = 0; i < count; ++i)
        out << kw({ QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')) });
    return out;
}

// Compares the last level alone, so parents play no part in the order.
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
        // The limit counts matches and not keywords looked at, so a match far down the list still
        // shows while fewer than a hundred came before it.
        if (expected.size() == KeywordFlowWidget::ResultsLimit)
            break;
        // An empty filter is contained in any text, so without a filter every keyword matches.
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
    // After the removal, index 99 holds what was at index 100, the keyword k100.
    EXPECT_EQ(flow.displayedKeywords().last(), order.at(99));
    // A moved keyword goes to the end in insertion order.
    flow.moveKeyword(order.at(0), kw({ "moved" }));
    order.removeAt(0);
    order << kw({ "moved" });
    // 149 keywords remain and the moved one is the last of them, past the limit, so it is held
    // without being on show.
    expectInvariants(flow, order);
    flow.setFilter(QStringLiteral("K14"));
    expectInvariants(flow, order);
    // k140 to k149 all lie beyond the first hundred, so the filter must search the whole list and
    // not just the chips on show.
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
    // One fewer leaves 99, and the notice goes although nothing was hidden before either.
    flow.removeKeyword(numbered(1).first());
    EXPECT_FALSE(flow.isLimited());
}

TEST(KeywordFlowWidget, TheFilterReadsTheLevelsJoinedAndIgnoresCase)
{
    KeywordFlowWidget flow;
    flow.show();
    flow.setOrderedKeywords({ kw({ "Places", "Europe", "Rome" }), kw({ "Promotion" }), kw({ "Sea" }) });
    flow.setFilter(QStringLiteral("rom"));
    // "rom" is found in Rome and in the middle of Promotion, so a match need not start a word.
    EXPECT_EQ(flow.displayedKeywords(), (QList<VirtualPath>{ kw({ "Places", "Europe", "Rome" }), kw({ "Promotion" }) }));
    // This text exists only across the joint of "Europe > Rome", which shows that the separator is
    // part of what is searched.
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
    // The keyword about to move is the checked one and its target is not, so a check found on the
    // target afterwards has come from the move.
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
    // Rome goes with its parent, so one call takes the count from four to two.
    EXPECT_EQ(flow.keywords(), (QSet<VirtualPath>{ kw({ "Places" }), kw({ "Sea" }) }));
}

TEST(KeywordFlowWidget, AHiddenSortedFlowHoldsNoChipsAndShowsInOrder)
{
    KeywordFlowWidget flow;
    flow.setSortFunction(lastLevelLess);
    flow.addKeywords({ kw({ "b" }), kw({ "c" }), kw({ "a" }) });
    // The keywords are held, but chips are not made until the flow is shown.
    EXPECT_EQ(flow.chipCount(), 0);
    flow.show();
    EXPECT_EQ(flow.displayedKeywords(), (QList<VirtualPath>{ kw({ "a" }), kw({ "b" }), kw({ "c" }) }));
    flow.hide();
    EXPECT_EQ(flow.chipCount(), 0);
    // A sort function comes only before the first keyword.
    flow.setSortFunction(nullptr);
    flow.show();
    flow.addKeyword(kw({ "aa" }));
    // The call with nullptr had no effect: "aa" is sorted in between "a" and "b". In insertion
    // order it would stand last, at index 3.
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
    // The plain click on 1 set the anchor, and the range includes both ends.
    EXPECT_EQ(flow.selection(), (QSet<VirtualPath>{ keywords.at(1), keywords.at(2), keywords.at(3) }));
    click(2, Qt::ControlModifier);
    // A control click on a selected chip takes out that chip alone.
    EXPECT_EQ(flow.selection(), (QSet<VirtualPath>{ keywords.at(1), keywords.at(3) }));
    EXPECT_TRUE(flow.chipFor(keywords.at(3))->isSelected());
    EXPECT_FALSE(flow.chipFor(keywords.at(2))->isSelected());
}

// A range click runs from the anchor over the chips on show: with no
// anchor from the first chip, with the anchor hidden from the clicked chip
// to the end; selected keywords not on show keep their state. The anchor
// passes to the next selected chip when its keyword goes, and follows its
// keyword when it moves.
TEST(KeywordFlowWidget, RangeClicksRunFromTheAnchorWhereverItWent)
{
    KeywordFlowWidget flow;
    const QList<VirtualPath> keywords{ kw({ "a0" }), kw({ "a1" }), kw({ "a2" }), kw({ "a3" }), kw({ "a4" }), kw({ "b0" }) };
    flow.resize(600, 200);
    flow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&flow));
    const auto click = [&](const char* name, Qt::KeyboardModifiers modifiers) {
        KeywordWidget* chip = flow.chipFor(kw({ name }));
        // A failed assertion leaves this lambda and not the test, which then goes on to its next
        // comparison with the failure recorded.
        ASSERT_NE(chip, nullptr) << name;
        QTest::mouseClick(chip, Qt::LeftButton, modifiers, QPoint(5, 5));
    };
    const auto set = [](std::initializer_list<const char*> names) {
        QSet<VirtualPath> out;
        for (const char* name : names)
            out.insert(kw({ name }));
        return out;
    };

    flow.setOrderedKeywords(keywords);
    click("a2", Qt::ShiftModifier);
    // Nothing was clicked before, so there is no anchor and the range starts at a0.
    EXPECT_EQ(flow.selection(), set({ "a0", "a1", "a2" }));

    flow.clear();
    flow.setOrderedKeywords(keywords);
    click("b0", Qt::NoModifier);
    // Hides b0, the anchor, while it stays selected.
    flow.setFilter(QStringLiteral("a"));
    click("a3", Qt::ShiftModifier);
    // The range runs from a3 to the last chip on show, a4; b0 is out of sight and keeps its state.
    EXPECT_EQ(flow.selection(), set({ "a3", "a4", "b0" }));
    flow.setFilter(QString());

    flow.clear();
    flow.setOrderedKeywords(keywords);
    click("a1", Qt::NoModifier);
    click("a4", Qt::ControlModifier);
    // The selection is now a1, a2 and a4, with a2 as the anchor because it was clicked last.
    click("a2", Qt::ControlModifier);
    flow.removeKeyword(kw({ "a2" }));
    // The anchor is now a4, the next selected chip after a2.
    click("a3", Qt::ShiftModifier);
    // a1 is on show but outside the new range, so it loses its selection.
    EXPECT_EQ(flow.selection(), set({ "a3", "a4" }));

    flow.clear();
    flow.setOrderedKeywords(keywords);
    click("a1", Qt::NoModifier);
    // Renaming also puts the keyword at the end, so the order becomes a0, a2, a3, a4, b0, z with
    // the anchor on z.
    flow.moveKeyword(kw({ "a1" }), kw({ "z" }));
    click("a4", Qt::ShiftModifier);
    EXPECT_EQ(flow.selection(), set({ "a4", "b0", "z" }));
}

TEST(KeywordFlowWidget, ChecksAskToAddOrRemoveAndADragCarriesThePayload)
{
    KeywordFlowWidget flow;
    flow.setCheckable(true);
    // These two values come back in the drag payload below as setType 1 and setName "Recent".
    flow.setAncestor(1, QStringLiteral("Recent"));
    flow.setOrderedKeywords({ kw({ "Sky", "Blue" }), kw({ "Sea" }) });
    flow.setCheckedKeywords({ kw({ "Sea" }) });
    QByteArray dragged;
    Qt::DropActions offered;
    // The runner stands in for running the drag, which would otherwise block in an event loop of
    // its own. The payload is copied out here, while the drag is at hand.
    flow.setDragRunner([&](QDrag* drag, Qt::DropActions actions) {
        dragged = drag->mimeData()->data(QStringLiteral("application/json"));
        offered = actions;
    });
    flow.resize(600, 200);
    flow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&flow));
    QSignalSpy added(&flow, &KeywordFlowWidget::addKeywordsRequested);
    QSignalSpy removed(&flow, &KeywordFlowWidget::removeKeywordsRequested);
    // The click on an unchecked chip asks to add its keyword, and the one on a checked chip asks
    // to remove it.
    QTest::mouseClick(flow.chipFor(kw({ "Sky", "Blue" })), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(flow.chipFor(kw({ "Sea" })), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().value<QSet<VirtualPath>>(), (QSet<VirtualPath>{ kw({ "Sky", "Blue" }) }));
    ASSERT_EQ(removed.count(), 1);
    // Offscreen moves carry no buttons: the drag start is sent by hand.
    KeywordWidget* chip = flow.chipFor(kw({ "Sky", "Blue" }));
    QTest::mousePress(chip, Qt::LeftButton, {}, QPoint(5, 5));
    // The pointer goes from x = 5 to x = 40. These 35 px exceed Qt's default drag distance of 10,
    // below which a press still counts as a click.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chip, &move);
    EXPECT_EQ(dragged, QByteArray(R"({"dragType":"keyword","keyword":["Sky","Blue"],"setName":"Recent","setType":1})"));
    // A move is the one action offered.
    EXPECT_EQ(offered, Qt::DropActions(Qt::MoveAction));
}

namespace {

// Gives one text per entry: "-" for a separator, " >" after an entry with a submenu and " (off)"
// after a disabled one, so a single list comparison covers order, nesting and state.
QStringList menuTexts(const QMenu& menu)
{
    QStringList out;
    for (QAction* action : menu.actions())
        out << (action->isSeparator() ? QStringLiteral("-")
                                      : action->text() + (action->menu() ? QStringLiteral(" >") : QString())
                                            + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return out;
}

// Right-clicks the chip; the menu that opens is read, then answer runs on it
// (which closes it).
QStringList rightClick(KeywordWidget* chip, std::function<void(QMenu*)> answer)
{
    QStringList shown;
    // Must be set up before the event is sent, since the menu is expected to open and close within
    // sendEvent(). That is also why shown may be captured by reference and returned afterwards.
    UiTestApplication::answerNextPopup<QMenu>([&shown, answer](QMenu* menu) {
        shown = menuTexts(*menu);
        answer(menu);
    });
    const QPoint at = chip->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, chip->mapToGlobal(at));
    QApplication::sendEvent(chip, &event);
    return shown;
}

// The text must match exactly; nullptr comes back when no entry has it.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

void clickEntry(QMenu* menu, const QString& text)
{
    QAction* action = entry(menu, text);
    ASSERT_NE(action, nullptr) << text.toStdString();
    // Clicks the middle of the entry's rectangle, so the menu picks and closes as it does for a
    // user.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

} // namespace

// A flow in select mode has its own chip menu: on the chip, or on the
// selection when the chip is one of several selected; Delete removes the
// selection of the flow last picked in.
TEST(KeywordFlowWidget, TheChipMenuActsOnTheChipOrTheSelection)
{
    SampleKeywordLibrary sample;
    ASSERT_TRUE(sample.filled);
    const VirtualPath rome = kw({ "Places", "Europe", "Rome" });
    const QList<VirtualPath> keywords{ rome, kw({ "Sea" }), kw({ "Sky" }), kw({ "Sun" }) };
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The window is the parent and deletes both flows; the references just spare the pointer
    // syntax.
    KeywordFlowWidget& flow = *new KeywordFlowWidget(&window);
    flow.setKeywordManager(sample.manager.get());
    flow.setOrderedKeywords(keywords);
    KeywordFlowWidget& other = *new KeywordFlowWidget(&window);
    other.setOrderedKeywords({ kw({ "Moon" }) });
    layout->addWidget(&flow);
    layout->addWidget(&other);
    window.resize(600, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy removed(&flow, &KeywordFlowWidget::removeKeywordsRequested);
    QSignalSpy collection(&flow, &KeywordFlowWidget::createKeywordCollectionRequested);
    QSignalSpy filtered(&flow, &KeywordFlowWidget::filterByKeywordsRequested);
    const QSet<VirtualPath> three{ kw({ "Sea" }), kw({ "Sky" }), kw({ "Sun" }) };

    // Rome is not selected, so the menu is for this one keyword: its title is the full path, and
    // it offers the collection entry that the menu for several leaves out.
    EXPECT_EQ(rightClick(flow.chipFor(rome), [](QMenu* menu) { clickEntry(menu, QStringLiteral("Create Keyword Collection")); }),
              (QStringList{ "Places > Europe > Rome (off)", "-", "Remove", "Create Keyword Collection", "Filter By",
                            "Add to Set... >" }));
    ASSERT_EQ(collection.count(), 1);
    EXPECT_EQ(collection.first().first().value<VirtualPath>(), rome);

    QTest::mouseClick(flow.chipFor(kw({ "Sea" })), Qt::LeftButton, {}, QPoint(5, 5));
    // The range from Sea to Sun takes in Sky, which was never clicked itself.
    QTest::mouseClick(flow.chipFor(kw({ "Sun" })), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    ASSERT_EQ(flow.selection(), three);
    EXPECT_EQ(rightClick(flow.chipFor(kw({ "Sky" })), [](QMenu* menu) { clickEntry(menu, QStringLiteral("Filter By")); }),
              (QStringList{ "3 keywords (off)", "-", "Remove", "Filter By", "Add to Set... >" }));
    ASSERT_EQ(filtered.count(), 1);
    EXPECT_EQ(filtered.first().first().value<QSet<VirtualPath>>(), three);
    // An unselected chip's menu is its own, whatever is selected.
    rightClick(flow.chipFor(rome), [](QMenu* menu) { clickEntry(menu, QStringLiteral("Remove")); });
    ASSERT_EQ(removed.count(), 1);
    // takeFirst() empties the spy, so a later count of one means a new request. The flow still
    // shows the Rome chip, because removal is only asked for.
    EXPECT_EQ(removed.takeFirst().first().value<QSet<VirtualPath>>(), QSet<VirtualPath>{ rome });

    // The sets, sorted, then "New Set..."; a set picked takes the selection.
    QStringList sets;
    rightClick(flow.chipFor(kw({ "Sea" })), [&sets](QMenu* menu) {
        QMenu* add = entry(menu, QStringLiteral("Add to Set..."))->menu();
        // The submenu is never opened on screen, so the signal that has it filled is sent by hand;
        // its entries are looked up after that.
        QMetaObject::invokeMethod(add, "aboutToShow");
        sets = menuTexts(*add);
        entry(add, QStringLiteral("Colors"))->trigger();
        // Triggering the action directly does not close the menu as a click would, and the right
        // click would not return while it is open.
        menu->close();
    });
    EXPECT_EQ(sets, (QStringList{ "Colors", "Default", "Travel", "-", "New Set..." }));
    // The clicked chip, Sea, is part of the selection, so all three keywords go into the set.
    EXPECT_TRUE(sample.manager->keywordsOfSet(QStringLiteral("Colors")).contains(three));
    // Sets the answer before the dialog opens and keeps the earlier answerer, which is put back
    // below so that other tests are not affected.
    const auto previous = LvInputDialog::setAnswerer([](LvInputDialog& dialog) {
        EXPECT_EQ(dialog.labelText(), QStringLiteral("Set Name:"));
        dialog.setTextValue(QStringLiteral("Beach"));
        dialog.accept();
    });
    rightClick(flow.chipFor(rome), [](QMenu* menu) {
        QMenu* add = entry(menu, QStringLiteral("Add to Set..."))->menu();
        QMetaObject::invokeMethod(add, "aboutToShow");
        entry(add, QStringLiteral("New Set..."))->trigger();
        menu->close();
    });
    LvInputDialog::setAnswerer(previous);
    EXPECT_TRUE(sample.manager->keywordsOfSet(QStringLiteral("Beach")).contains(rome));
    // Rome lies outside the selection, so the new set receives Rome alone and none of the three
    // selected.
    EXPECT_FALSE(sample.manager->keywordsOfSet(QStringLiteral("Beach")).contains(kw({ "Sea" })));

    // Delete goes to the flow picked in last.
    QSignalSpy otherRemoved(&other, &KeywordFlowWidget::removeKeywordsRequested);
    ContextGrabber* grabber = ContextGrabberTable::instance().grabber(QStringLiteral("Delete"));
    ASSERT_NE(grabber, nullptr);
    grabber->requestAction(-1, Qt::NoModifier);
    ASSERT_EQ(removed.count(), 1);
    // The menus opened in the meantime have not changed the selection.
    EXPECT_EQ(removed.takeFirst().first().value<QSet<VirtualPath>>(), three);
    QTest::mouseClick(other.chipFor(kw({ "Moon" })), Qt::LeftButton, {}, QPoint(5, 5));
    ContextGrabberTable::instance().grabber(QStringLiteral("Delete"))->requestAction(-1, Qt::NoModifier);
    // The click in the other flow moved Delete over to it, so the first flow must stay silent
    // although its three keywords are still selected.
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(otherRemoved.count(), 1);

    // One image's chips, and collections, offer less.
    flow.setSingleImage(true);
    EXPECT_EQ(rightClick(flow.chipFor(rome), [](QMenu* menu) { menu->close(); }),
              (QStringList{ "Places > Europe > Rome (off)", "-", "Remove" }));
    flow.setSingleImage(false);
    flow.setCollection(true);
    // With nothing to show a collection (a dialog's editor), no jump.
    EXPECT_EQ(rightClick(flow.chipFor(rome), [](QMenu* menu) { menu->close(); }),
              (QStringList{ "Places > Europe > Rome (off)", "-", "Remove" }));
    // The spy connects to the signal and so acts as the host that can show a collection; with it
    // in place the jump is offered.
    QSignalSpy jumped(&flow, &KeywordFlowWidget::jumpToCollectionRequested);
    EXPECT_EQ(rightClick(flow.chipFor(kw({ "Sea" })), [](QMenu* menu) { clickEntry(menu, QStringLiteral("Jump to Collection")); }),
              (QStringList{ "3 collections (off)", "-", "Remove", "Jump to Collection" }));
    ASSERT_EQ(jumped.count(), 1);
    // The title counts three collections, but the jump carries just the one that was clicked.
    EXPECT_EQ(jumped.first().first().value<VirtualPath>(), kw({ "Sea" }));

    // In check mode the host shows the menu.
    flow.setCheckable(true);
    QSignalSpy asked(&flow, &KeywordFlowWidget::contextKeywordMenuRequested);
    const QPoint at = flow.chipFor(rome)->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, flow.chipFor(rome)->mapToGlobal(at));
    QApplication::sendEvent(flow.chipFor(rome), &event);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.first().first().value<VirtualPath>(), rome);
    // The flow has passed the request on and opened no menu of its own.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

namespace {

// The summed brightness of the visible pixels.
qint64 lightness(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // A pixel adds up to 255 x 255 = 65025, so a 32-bit sum could overflow after some 33,000
    // pixels. The weight by alpha keeps transparent pixels out, whatever colour they carry.
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y)) * qAlpha(image.pixel(x, y));
    return sum;
}

} // namespace

// A chip's remove button lightens while the pointer is over it.
TEST(KeywordFlowWidget, TheRemoveButtonLightensUnderThePointer)
{
    KeywordFlowWidget flow;
    flow.setOrderedKeywords({ kw({ "Sea" }) });
    flow.resize(300, 80);
    flow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&flow));
    auto* button = flow.chipFor(kw({ "Sea" }))->findChild<QToolButton*>(QStringLiteral("removeButton"));
    ASSERT_TRUE(button && button->isVisible());
    const QSize size = button->iconSize();
    // The icon itself must hold a brighter picture for the active state, by more than half, before
    // the painted button is compared.
    EXPECT_GT(lightness(button->icon().pixmap(size, QIcon::Active).toImage()),
              lightness(button->icon().pixmap(size, QIcon::Normal).toImage()) * 3 / 2);
    // Taken before the pointer comes near, as the measure for the last line.
    const qint64 away = lightness(button->grab().toImage());
    // Starts from a spot away from the button, so the next move truly enters it. The moves go to
    // the window, and Qt then works out which widget the pointer is over, as underMouse() needs.
    QTest::mouseMove(flow.windowHandle(), QPoint(1, 70));
    QTest::mouseMove(flow.windowHandle(), button->mapTo(&flow, button->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->underMouse(); }, 2000));
    // Paints at once, so the grab does not depend on a pending update.
    button->repaint();
    EXPECT_GT(lightness(button->grab().toImage()), away);
}
