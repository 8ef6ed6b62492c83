// The search field reports its text when typing pauses (a lone character
// waits longer), when editing finishes and when it is cleared.
#include "SearchLineEdit.h"
#include "UiGrab.h"
#include "UiTestApplication.h"
#include "HiDpiPixmap.h"

#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SearchLineEdit, ReportsWhenTypingPausesLongerAfterALoneCharacter)
{
    SearchLineEdit field;
    field.show();
    // The pause timer is a child object of the field, which lets the test read its interval and
    // state directly instead of measuring time.
    auto* pause = field.findChild<QTimer*>();
    ASSERT_NE(pause, nullptr);
    QSignalSpy reported(&field, &SearchLineEdit::searchTextChanged);
    QTest::keyClicks(&field, "q");
    EXPECT_TRUE(pause->isActive());
    EXPECT_EQ(pause->interval(), SearchLineEdit::kSingleCharacterDelayMs);
    EXPECT_TRUE(reported.isEmpty());
    QTest::keyClicks(&field, "ui");
    EXPECT_EQ(pause->interval(), SearchLineEdit::kDelayMs);
    // The 10000 ms are an upper limit, not a delay: wait returns at the first signal. Taking the
    // entry out afterwards empties the spy, so later counts start from zero.
    ASSERT_TRUE(reported.wait(10000));
    EXPECT_EQ(reported.takeFirst().first().toString(), "qui");

    // Return finishes the edit at once, and the pause still reports when it
    // ends.
    QTest::keyClicks(&field, "t");
    QTest::keyClick(&field, Qt::Key_Return);
    // Return reports without stopping the timer, so the same text "quit" arrives twice: once now
    // and once when the pause ends.
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.takeFirst().first().toString(), "quit");
    EXPECT_TRUE(pause->isActive());
    ASSERT_TRUE(reported.wait(10000));
    EXPECT_EQ(reported.takeFirst().first().toString(), "quit");

    // Deleting the last character waits for the pause like any other edit.
    field.setSearchText("q");
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_TRUE(reported.isEmpty());
    // The longer delay is for a text of exactly one character. An empty text gets the normal one,
    // although it came from deleting a lone character.
    EXPECT_EQ(pause->interval(), SearchLineEdit::kDelayMs);
    ASSERT_TRUE(reported.wait(10000));
    EXPECT_EQ(reported.takeFirst().first().toString(), QString());
}

// The button shows the magnifier on an empty field (brighter with the focus)
// and the cross over text; a click clears the field and reports at once,
// also on an empty field.
TEST(SearchLineEdit, TheButtonShowsWhatAClickDoesAndAClickReportsAtOnce)
{
    QWidget window;
    auto* field = new SearchLineEdit(&window);
    // A second field gives the focus somewhere to go, so the search field can be shown without it.
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.resize(240, 80);
    field->resize(200, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QToolButton* button = field->findChild<QToolButton*>(QStringLiteral("clearButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->iconSize(), QSize(17, 17));
    EXPECT_GT(button->x(), field->width() / 2);
    // Compares the pixels of the button's icon with those of the named picture, both in the same
    // format. The icon is asked for in logical pixels, so a picture 34 pixels wide at a ratio of 2
    // is requested as 17.
    const auto shows = [button](const char* picture) {
        const QImage expected = loadHiDpiPixmap(QLatin1String(picture)).toImage().convertToFormat(QImage::Format_ARGB32);
        return button->icon().pixmap(expected.size() / expected.devicePixelRatio()).toImage().convertToFormat(
                   QImage::Format_ARGB32) == expected;
    };
    // The steps build on each other and must stay in this order: the first two need the field
    // still empty, and the text typed by the third is what the click below clears.
    struct {
        const char* name;
        std::function<void()> step;
        const char* picture;
    } rows[] = {
        {"empty without the focus", [&] { other->setFocus(); }, "res:search.png"},
        {"empty with the focus", [&] { field->setFocus(); }, "res:search-active.png"},
        {"holding text", [&] { QTest::keyClicks(field, "sky"); }, "res:clear.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.step();
        // Lets events still queued after the step be handled before the icon is compared.
        QCoreApplication::processEvents();
        EXPECT_TRUE(shows(row.picture));
    }
    QSignalSpy reported(field, &SearchLineEdit::searchTextChanged);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.takeFirst().first().toString(), QString());
    EXPECT_TRUE(field->text().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    // The first report was taken out of the spy, so a count of 1 is a new report, sent although
    // the field was already empty.
    EXPECT_EQ(reported.count(), 1);
    window.grab().save(UiGrab::keptPath(QStringLiteral("search-line-edit")));
}

TEST(SearchLineEdit, ShorterPausesAndATextPutInFromOutsideAreNotReported)
{
    SearchLineEdit field;
    field.show();
    // The first delay is for a lone character and the second for any other text, as the two
    // intervals below show.
    field.setSearchDelays(100, 50);
    auto* pause = field.findChild<QTimer*>();
    ASSERT_NE(pause, nullptr);
    QSignalSpy reported(&field, &SearchLineEdit::searchTextChanged);
    QTest::keyClicks(&field, "a");
    EXPECT_EQ(pause->interval(), 100);
    QTest::keyClicks(&field, "b");
    EXPECT_EQ(pause->interval(), 50);
    ASSERT_TRUE(reported.wait(2000));
    EXPECT_EQ(reported.takeFirst().first().toString(), "ab");

    field.setSearchText("ab");
    field.setSearchText("sky");
    field.setSearchText(QString());
    // Neither the same text, a new one nor an empty one starts the pause, so no report can follow
    // later either.
    EXPECT_FALSE(pause->isActive());
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(field.text().isEmpty());
}

} // namespace
