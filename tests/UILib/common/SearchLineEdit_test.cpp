// The search field reports its text when typing pauses (a lone character
// waits longer), when editing finishes and when it is cleared.
#include "SearchLineEdit.h"
#include "UiTestApplication.h"

#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SearchLineEdit, ReportsWhenTypingPausesLongerAfterALoneCharacter)
{
    SearchLineEdit field;
    field.show();
    auto* pause = field.findChild<QTimer*>();
    ASSERT_NE(pause, nullptr);
    QSignalSpy reported(&field, &SearchLineEdit::searchTextChanged);
    QTest::keyClicks(&field, "q");
    EXPECT_TRUE(pause->isActive());
    EXPECT_EQ(pause->interval(), SearchLineEdit::kSingleCharacterDelayMs);
    EXPECT_TRUE(reported.isEmpty());
    QTest::keyClicks(&field, "ui");
    EXPECT_EQ(pause->interval(), SearchLineEdit::kDelayMs);
    ASSERT_TRUE(reported.wait(10000));
    EXPECT_EQ(reported.takeFirst().first().toString(), "qui");

    // Return finishes the edit at once; emptying reports the empty text.
    QTest::keyClicks(&field, "t");
    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_GE(reported.count(), 1);
    EXPECT_EQ(reported.takeFirst().first().toString(), "quit");
    EXPECT_FALSE(pause->isActive());
    field.clear();
    ASSERT_GE(reported.count(), 1);
    EXPECT_EQ(reported.last().first().toString(), QString());
}

TEST(SearchLineEdit, ShorterPausesAndATextPutInFromOutsideAreNotReported)
{
    SearchLineEdit field;
    field.show();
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
    EXPECT_FALSE(pause->isActive());
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(field.text().isEmpty());
}

} // namespace
