/*
 * Checks how colours are read from and written as text, and how a colour control reports picked,
 * menu and assigned values. Control tests install a scripted host in place of a real picker, act
 * on the swatch or menu, then look at the signals and the stored history. The history is shared by
 * the live controls and reaches QSettings when the last of them is destroyed or the application
 * quits, so the order in which controls are destroyed matters.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

#include "ColorControl.h"
#include "ColorControlSwatch.h"
#include "ColorHistory.h"
#include "ColourHost.h"

using namespace amplon;

namespace {

// The host's colours and a picker that answers as told.
class ScriptedHost : public ColourHost
{
public:
    bool pick(ParameterColour& colour) override
    {
        if (!answer)
            return false;
        colour = *answer;
        return true;
    }
    ParameterColour foreground() override { return ParameterColour(QColor(10, 20, 30)); }
    ParameterColour background() override { return ParameterColour(QColor(200, 210, 220)); }
    // Empty stands for a cancelled picker: pick() then returns false and leaves the colour it was
    // given alone.
    std::optional<ParameterColour> answer;
};

class ColorControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The history outlives a test in QSettings. Removing it before a control is made lets each
        // test start with grey, 192 192 192, in its slots.
        QSettings().remove(QStringLiteral("ColorHistory"));
        host = std::make_shared<ScriptedHost>();
        ColourHost::install(host);
    }
    // Runs after the test's own controls are gone, so they have the scripted host for their whole
    // life.
    void TearDown() override { ColourHost::install(nullptr); }
    // Gives an empty string for a slot that has not been written, which is how the tests see that
    // nothing was saved yet.
    QString stored(int i) const { return QSettings().value(QStringLiteral("ColorHistory/%1").arg(i)).toString(); }

    std::shared_ptr<ScriptedHost> host;
};

// Matches the whole text and returns null if there is no such item, which the tests also use to
// check that an item is absent.
QAction* Item(ColorControl& control, QString const& text)
{
    for (QAction* a : control.menu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

TEST(ParameterColour, TextForms)
{
    // Text that can't be read, including an unknown model, falls back to grey 192 and is written
    // as such. Written text ends in one space, so "RGB: 255 255 255" followed by two spaces comes
    // back with one.
    struct Case
    {
        char const* text;
        QColor shown;
        char const* written;
    } const cases[] = {
        {"RGB: 255 0 0 ", QColor(255, 0, 0), "RGB: 255 0 0 "},
        {"RGB: 255 255 255  ", QColor(255, 255, 255), "RGB: 255 255 255 "},
        {"Gray: 100 ", QColor(100, 100, 100), "Gray: 100 "},
        {"CMYK: 0 255 255 0 ", QColor::fromCmyk(0, 255, 255, 0), "CMYK: 0 255 255 0 "},
        {"", QColor(192, 192, 192), "RGB: 192 192 192 "},
        {"RGB: red", QColor(192, 192, 192), "RGB: 192 192 192 "},
        {"Purple: 1 2 3 ", QColor(192, 192, 192), "RGB: 192 192 192 "},
    };
    for (auto const& c : cases)
    {
        ParameterColour const colour = ParameterColour::fromText(QString::fromLatin1(c.text));
        // QColor's comparison includes the colour model, so the CMYK row also proves that the
        // colour is not turned into RGB on the way.
        EXPECT_EQ(colour.toQColor(), c.shown) << c.text;
        EXPECT_EQ(colour.text(), QString::fromLatin1(c.written)) << c.text;
    }
}

// Reading into a colour keeps it where the text is empty or unreadable, as
// a preference's default stays; a readable text in any model replaces it.
TEST(ParameterColour, AnUnreadableTextLeavesTheColourAsItWas)
{
    struct Case
    {
        char const* text;
        bool read;
        QColor shown;
    } const cases[] = {
        {"Gray: 128 ", true, QColor(128, 128, 128)},
        {"CMYK: 255 0 0 0 ", true, QColor::fromCmyk(255, 0, 0, 0)},
        {"HSB: 0 255 255 ", true, QColor(255, 0, 0)},
        {"RGB: 1 2 3 ", true, QColor(1, 2, 3)},
        {"", false, QColor(0, 255, 255)},
        {"   ", false, QColor(0, 255, 255)},
        {"RGB: 1 2", false, QColor(0, 255, 255)},
        {"Gray: light ", false, QColor(0, 255, 255)},
        {"Purple: 1 2 3 ", false, QColor(0, 255, 255)},
    };
    for (auto const& c : cases)
    {
        // Starts from cyan, not from the grey that fromText() falls back to, so a colour that was
        // kept can be told from one that was reset.
        ParameterColour colour(QColor(0, 255, 255));
        EXPECT_EQ(colour.read(QString::fromLatin1(c.text)), c.read) << c.text;
        // Compares the RGB values alone, because equal colours held in different models, such as
        // the HSB red and QColor(255, 0, 0), need not compare equal as QColor.
        EXPECT_EQ(colour.toQColor().rgb(), c.shown.rgb()) << c.text;
    }
}

// Red from the picker heads the history, the others move down; the
// history is written when the last control goes.
TEST_F(ColorControlTest, PickedColourHeadsTheHistoryWhichIsSavedWhenTheLastControlGoes)
{
    auto first = std::make_unique<ColorControl>(1, "Matte", "", true);
    auto second = std::make_unique<ColorControl>(2, "Board", "", false);
    QSignalSpy changed(first.get(), &ColorControl::ValueChanged);
    QSignalSpy undo(first.get(), &ColorControl::AddUndoStep);
    host->answer = ParameterColour(QColor(255, 0, 0));
    QTest::mouseClick(first->swatch(), Qt::LeftButton);
    ASSERT_EQ(changed.size(), 1);
    // The signal carries the control's key first and the colour's text second.
    EXPECT_EQ(changed[0][1].toString(), QStringLiteral("RGB: 255 0 0 "));
    EXPECT_EQ(undo.size(), 1);
    // Cancelling the picker reports nothing.
    host->answer.reset();
    QTest::mouseClick(first->swatch(), Qt::LeftButton);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(first->color().toQColor(), QColor(255, 0, 0));

    // The second control still holds the history, so nothing is written yet. Destroying it as well
    // triggers the save, with red in slot 0 and the former grey moved to slot 1.
    first.reset();
    EXPECT_EQ(stored(0), QString());
    second.reset();
    EXPECT_EQ(stored(0), QStringLiteral("RGB: 255 0 0 "));
    EXPECT_EQ(stored(1), QStringLiteral("RGB: 192 192 192 "));
    // A control made later reads it again.
    ColorControl again(1, "Matte", "", false);
    EXPECT_EQ(ColorHistory::acquire()->at(0).toQColor(), QColor(255, 0, 0));
}

// The application quitting saves the history of controls still alive.
TEST_F(ColorControlTest, QuittingSavesTheHistory)
{
    ColorControl control(1, "Matte", "", false);
    host->answer = ParameterColour(QColor(0, 0, 255));
    QTest::mouseClick(control.swatch(), Qt::LeftButton);
    EXPECT_EQ(stored(0), QString());
    // Emits the signal by name, since aboutToQuit is private to Qt and can't be emitted directly.
    // The direct connection runs it at once, so the history must be stored while the control is
    // alive and the application goes on.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(stored(0), QStringLiteral("RGB: 0 0 255 "));
}

// The menu's colours report a value and an undo step; only picking adds
// to the history.
TEST_F(ColorControlTest, MenuColoursReportButLeaveTheHistory)
{
    ColorControl control(3, "Matte", "", true);
    struct Case
    {
        char const* item;
        char const* value;
    } const cases[] = {
        {"Foreground Color", "RGB: 10 20 30 "}, {"Background Color", "RGB: 200 210 220 "},
        {"Black", "RGB: 0 0 0 "},              {"White", "RGB: 255 255 255 "},
        {"History 0", "RGB: 192 192 192 "},
    };
    for (auto const& c : cases)
    {
        // New spies for each item make the counts start at zero, so each trigger has to give
        // exactly one value and one undo step.
        QSignalSpy changed(&control, &ColorControl::ValueChanged);
        QSignalSpy undo(&control, &ColorControl::AddUndoStep);
        QAction* item = Item(control, QString::fromLatin1(c.item));
        ASSERT_TRUE(item) << c.item;
        item->trigger();
        ASSERT_EQ(changed.size(), 1) << c.item;
        EXPECT_EQ(changed[0][0].toInt(), 3);
        EXPECT_EQ(changed[0][1].toString(), QString::fromLatin1(c.value)) << c.item;
        EXPECT_EQ(undo.size(), 1);
    }
    // The control is still alive, so this looks at the history it uses, not one read again from
    // the settings.
    for (int i = 0; i < ColorHistory::kSize; ++i)
        EXPECT_EQ(ColorHistory::acquire()->at(i).toQColor(), QColor(192, 192, 192));
}

TEST_F(ColorControlTest, ShownValuesAndTheEyedroppersPlatforms)
{
    ColorControl control(5, "Matte", "", true);
    QSignalSpy changed(&control, &ColorControl::ValueChanged);
    control.SetValueWithKey(5, QStringLiteral("Gray: 50 "));
    EXPECT_EQ(control.color().toQColor(), QColor(50, 50, 50));
    // The control has key 5, so a value for key 6 is ignored and the grey 50 stays.
    control.SetValueWithKey(6, QStringLiteral("RGB: 1 2 3 "));
    EXPECT_EQ(control.color().toQColor(), QColor(50, 50, 50));
    // An empty text sets the control back to grey 192, unlike ParameterColour::read(), which would
    // keep the colour. None of these three calls emits ValueChanged, so values set from outside
    // don't come back as edits.
    control.SetValueWithKey(5, QString());
    EXPECT_EQ(control.color().toQColor(), QColor(192, 192, 192));
    EXPECT_EQ(changed.size(), 0);

    EXPECT_TRUE(ColorControl::eyedropperAvailable("xcb"));
    EXPECT_FALSE(ColorControl::eyedropperAvailable("wayland"));
    EXPECT_FALSE(ColorControl::eyedropperAvailable("wayland-egl"));
    EXPECT_TRUE(Item(control, "Eyedropper"));
    // The last constructor argument decides whether the menu offers the eyedropper; without it the
    // menu is shorter by exactly that one entry.
    ColorControl without(5, "Matte", "", false);
    EXPECT_FALSE(Item(without, "Eyedropper"));
    EXPECT_EQ(without.menu()->actions().size(), control.menu()->actions().size() - 1);
    // Outside every screen the eyedropper reads black and nothing else.
    EXPECT_EQ(ColorControl::screenColorAt(QPoint(-100000, -100000)), qRgb(0, 0, 0));
}
