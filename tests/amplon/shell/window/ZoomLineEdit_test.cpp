#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QComboBox>
#include <QShortcut>
#include <QTest>

#include "ZoomLineEdit.h"
#include "ZoomValidator.h"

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

// A comma is no decimal point, whatever the desktop's locale: "12,5" is no
// number, so the zoom in use is asked for again and the text stays; "12.5"
// reads as 12.5 %.
TEST(ZoomLineEdit, OnlyTheFullStopSeparatesDecimalsUnderACommaLocale)
{
    QLocale const before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ZoomLineEdit field;
    field.newZoomValue(0.4);
    QSignalSpy asked(&field, &ZoomLineEdit::NewZoomLevel);
    field.setText(QStringLiteral("12,5"));
    field.textModified();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_DOUBLE_EQ(asked[0][0].toDouble(), 0.4);
    EXPECT_EQ(field.text(), QStringLiteral("12,5"));
    field.setText(QStringLiteral("12.5"));
    field.textModified();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_DOUBLE_EQ(asked[1][0].toDouble(), 0.125);
    EXPECT_EQ(field.text(), QStringLiteral("12.5%"));
    field.newZoomValue(0.333333);
    EXPECT_EQ(field.text(), QStringLiteral("33.33%"));
    QLocale::setDefault(before);
}

// The text handled is the one typed, not the one the field rewrites it to:
// leaving the field after "50" became "50%" asks once more (the view's
// answer through newZoomValue is what settles the text).
TEST(ZoomLineEdit, TheLastTextIsTheTypedOne)
{
    ZoomLineEdit field;
    field.newZoomValue(1.0);
    QSignalSpy asked(&field, &ZoomLineEdit::NewZoomLevel);
    field.setText(QStringLiteral("50"));
    field.textModified();
    EXPECT_EQ(field.text(), QStringLiteral("50%"));
    EXPECT_EQ(field.lastText, QStringLiteral("50"));
    field.textModified();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_DOUBLE_EQ(asked[1][0].toDouble(), 0.5);
    field.newZoomValue(0.5);
    field.textModified();
    EXPECT_EQ(asked.size(), 2);
}

namespace {

// A shown window holding the field in a combo box, as the tool bar has it,
// with the text 5 and the cursor at its end.
struct FieldInWindow
{
    FieldInWindow()
    {
        auto* box = new QComboBox(&window);
        box->setEditable(true);
        field = new ZoomLineEdit(box);
        box->setLineEdit(field);
        box->setInsertPolicy(QComboBox::NoInsert);
        // The field's own keys, without the box completing what is typed.
        box->setCompleter(nullptr);
        box->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("100%")});
        QObject::connect(box, QOverload<int>::of(&QComboBox::activated), field, &ZoomLineEdit::textModified);
        window.resize(200, 80);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            ADD_FAILURE() << "the window did not become active";
        field->setFocus();
        field->setText(QStringLiteral("5"));
        field->end(false);
    }
    QWidget window;
    ZoomLineEdit* field = nullptr;
};

} // namespace

// Real key presses: digits and the full stop are typed; "%", ",", "-",
// space, "+" and letters are not; Backspace edits, Left moves the cursor,
// and Up and Down step the box's own zoom levels.
TEST(ZoomLineEdit, OnlyDigitsAndTheFullStopAreTyped)
{
    struct Case
    {
        char typed;
        char const* after;
    } const cases[] = {{'7', "57"}, {'.', "5."}, {'%', "5"}, {',', "5"}, {'-', "5"},
                       {' ', "5"},  {'a', "5"},  {'+', "5"}, {'e', "5"}};
    for (auto const& c : cases)
    {
        FieldInWindow w;
        QTest::keyClick(w.field, c.typed);
        EXPECT_EQ(w.field->text(), QString::fromLatin1(c.after)) << c.typed;
    }
    FieldInWindow w;
    QTest::keyClick(w.field, Qt::Key_Backspace);
    EXPECT_EQ(w.field->text(), QString());
    QTest::keyClicks(w.field, QStringLiteral("5"));
    QTest::keyClick(w.field, Qt::Key_Left);
    QTest::keyClick(w.field, '2');
    EXPECT_EQ(w.field->text(), QStringLiteral("25"));
    QSignalSpy asked(w.field, &ZoomLineEdit::NewZoomLevel);
    QTest::keyClick(w.field, Qt::Key_Down);
    EXPECT_EQ(asked.size(), 1);
}

// Ctrl+Z and Ctrl+Y are the window's undo and redo, also while the field has
// the focus: the window's shortcuts run and the field's text stays.
TEST(ZoomLineEdit, UndoAndRedoKeysGoToTheWindow)
{
    FieldInWindow w;
    int undone = 0, redone = 0;
    auto* undo = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Z")), &w.window);
    undo->setContext(Qt::ApplicationShortcut);
    QObject::connect(undo, &QShortcut::activated, [&] { ++undone; });
    auto* redo = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Y")), &w.window);
    redo->setContext(Qt::ApplicationShortcut);
    QObject::connect(redo, &QShortcut::activated, [&] { ++redone; });
    QTest::keyClicks(w.field, QStringLiteral("0"));
    ASSERT_EQ(w.field->text(), QStringLiteral("50"));
    QTest::keyClick(w.field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(w.field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(redone, 1);
    EXPECT_EQ(w.field->text(), QStringLiteral("50"));
}

// The zoom field's typed text: 12.5 to 100 with two decimals at most, its
// "%" kept; what may still grow into a zoom is left for the field.
TEST(ZoomValidator, PercentagesFromTwelveAndAHalfToAHundred)
{
    struct Case
    {
        char const* text;
        QValidator::State state;
    } const cases[] = {
        {"12.5", QValidator::Acceptable},  {"100", QValidator::Acceptable},   {"50.25%", QValidator::Acceptable},
        {"100.00", QValidator::Acceptable}, {"", QValidator::Intermediate},   {".", QValidator::Intermediate},
        {"5", QValidator::Intermediate},    {"12.4", QValidator::Intermediate}, {"200", QValidator::Invalid},
        {"100.01", QValidator::Invalid},    {"33.333", QValidator::Invalid},  {"5,5", QValidator::Invalid},
        {"-5", QValidator::Invalid},        {"50%%", QValidator::Invalid},    {"1e2", QValidator::Invalid},
    };
    amplon::ZoomValidator validator;
    for (auto const& c : cases)
    {
        QString text = QString::fromLatin1(c.text);
        int pos = text.size();
        EXPECT_EQ(validator.validate(text, pos), c.state) << c.text;
    }
}
