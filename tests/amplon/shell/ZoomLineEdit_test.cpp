#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ZoomLineEdit.h"

using amplon::ZoomLineEdit;

// Typed text, then leaving the field: what stays on screen and what zoom is
// asked for (clamped to 0.01 .. 1.0; the typed number is kept on screen
// unless the clamp moved it by more than 0.01).
TEST(ZoomLineEdit, TypedPercentagesBecomeClampedZoomFactors)
{
    struct Case
    {
        char const* typed;
        char const* shown;
        double asked;
    } const cases[] = {
        {"200", "100%", 1.0}, {"-5", "1%", 0.01},     {"0.5", "0.5%", 0.01}, {"100.5", "100.5%", 1.0},
        {"50%", "50%", 0.5},  {"50 %", "50%", 0.5},   {"75", "75%", 0.75},   {"12.5", "12.5%", 0.125},
    };
    for (auto const& c : cases)
    {
        ZoomLineEdit field;
        field.newZoomValue(0.25);
        QSignalSpy asked(&field, &ZoomLineEdit::NewZoomLevel);
        field.setText(QString::fromLatin1(c.typed));
        field.textModified();
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown)) << c.typed;
        ASSERT_EQ(asked.size(), 1) << c.typed;
        EXPECT_DOUBLE_EQ(asked[0][0].toDouble(), c.asked) << c.typed;
    }
}

TEST(ZoomLineEdit, LettersAskForTheCurrentZoomAndAnUnchangedFieldAsksNothing)
{
    ZoomLineEdit field;
    field.newZoomValue(0.4);
    QSignalSpy asked(&field, &ZoomLineEdit::NewZoomLevel);
    field.textModified();
    EXPECT_EQ(asked.size(), 0);
    field.setText(QStringLiteral("abc"));
    field.textModified();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_DOUBLE_EQ(asked[0][0].toDouble(), 0.4);
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
}

// Showing a zoom: two decimals below 1, the integer part from 1 up; never
// announced as asked for.
TEST(ZoomLineEdit, ShownZoomsAndTheirText)
{
    ZoomLineEdit field;
    QSignalSpy asked(&field, &ZoomLineEdit::NewZoomLevel);
    for (auto const& c : {std::make_pair(0.333, "33.30%"), std::make_pair(0.5, "50.00%"), std::make_pair(1.0, "100%"),
                          std::make_pair(1.5, "150%"), std::make_pair(2.345, "234%")})
    {
        field.newZoomValue(c.first);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.second));
    }
    EXPECT_EQ(asked.size(), 0);
}

// Typing into the field for real: letters are not let in, digits are, and
// leaving the field asks for the typed zoom.
TEST(ZoomLineEdit, KeysAndFocusOut)
{
    QWidget window;
    auto* field = new ZoomLineEdit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->newZoomValue(1.0);
    QSignalSpy asked(field, &ZoomLineEdit::NewZoomLevel);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("x25y"));
    EXPECT_EQ(field->text(), QStringLiteral("25"));
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_DOUBLE_EQ(asked[0][0].toDouble(), 0.25);
    EXPECT_EQ(field->text(), QStringLiteral("25%"));
}

// Under a comma locale the field reads a typed comma as the decimal point
// and still shows a point, as it reads and shows everywhere.
TEST(ZoomLineEdit, CommaLocaleReadsBothSeparatorsAndShowsAPoint)
{
    QLocale const before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (char const* typed : {"12,5", "12.5"})
    {
        ZoomLineEdit field;
        QSignalSpy asked(&field, &ZoomLineEdit::NewZoomLevel);
        field.setText(QString::fromLatin1(typed));
        field.textModified();
        ASSERT_EQ(asked.size(), 1) << typed;
        EXPECT_DOUBLE_EQ(asked[0][0].toDouble(), 0.125) << typed;
        EXPECT_EQ(field.text(), QStringLiteral("12.5%")) << typed;
        field.newZoomValue(0.333333);
        EXPECT_EQ(field.text(), QStringLiteral("33.33%"));
    }
    QLocale::setDefault(before);
}
