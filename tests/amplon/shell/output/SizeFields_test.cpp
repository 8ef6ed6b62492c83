// One output dimension in its seven units, and the fields the size is typed
// into: the key filter, the range validator and the wheel-less presets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include "AmplonComboNoWheel.h"
#include "AmplonDoubleValidator.h"
#include "ResolutionComboBox.h"
#include "ImageSize.h"
#include "ParameterKeys.h"
#include "SizeChoice.h"
#include "SizeLineEdit.h"

using namespace amplon;

// Each row makes one side and asks it three ways: the value it shows, the pixels behind it, and
// the pixels for the expected value handed in from outside. A wrong factor used in both directions
// would cancel out in a plain round trip, so the expected values stand in the table: 3000 / 300 =
// 10 inches, and 10 * 2.54 = 25.4 centimetres.
TEST(ImageSize, ASideShownInEachUnitAndBack)
{
    // 3000 pixels of a 3000-pixel source at 300 pixels per inch.
    struct Case
    {
        int unit;
        double shown;
    } const cases[] = {
        {ImageSize::InPixels, 3000.0},   {ImageSize::InPercent, 100.0},        {ImageSize::InInches, 10.0},
        {ImageSize::InCentimetres, 25.4}, {ImageSize::InMillimetres, 254.0},   {ImageSize::InPoints, 720.0},
        {ImageSize::InPicas, 60.0},
    };
    for (Case const& c : cases)
    {
        // The inner side holds 3000 pixels and converts them to the row's unit, because the
        // constructor takes its fourth argument in the unit given first, not in pixels.
        ImageSize const side(c.unit, ImageSize::PerInch, 3000.0, ImageSize(0, 0, 3000, 3000, 300).ValueIn(c.unit), 300.0);
        EXPECT_NEAR(side.ValueInUnits(), c.shown, 1e-9) << c.unit;
        EXPECT_NEAR(side.Pixels(), 3000.0, 1e-9) << c.unit;
        EXPECT_NEAR(side.PixelsFor(c.unit, c.shown), 3000.0, 1e-9) << c.unit;
    }
    ImageSize const height(ImageSize::InPixels, ImageSize::PerInch, 2000, 2000, 300);
    EXPECT_NEAR(height.ValueIn(ImageSize::InInches), 6.667, 0.001);
    // Codes just past either end of the seven units give 1.0 in both directions instead of
    // failing.
    EXPECT_EQ(height.ValueIn(7), 1.0);
    EXPECT_EQ(height.PixelsFor(-1, 5.0), 1.0);
}

TEST(ImageSize, SizesInUnitsAreClampedAndChangesMeasuredBeforeTheClamp)
{
    ImageSize side(ImageSize::InPixels, ImageSize::PerInch, 100, 100, 300);
    // The 2 is raised to the smallest side, 4 pixels, and still counts as a change from 100.
    EXPECT_TRUE(side.SetValue(2));
    EXPECT_EQ(side.Pixels(), 4.0);
    EXPECT_TRUE(side.SetValue(3)); // 4 shown, 3 asked: a change, 4 kept
    EXPECT_EQ(side.Pixels(), 4.0);
    EXPECT_TRUE(side.SetValue(400000));
    EXPECT_EQ(side.Pixels(), 300000.0);
    EXPECT_FALSE(side.SetValue(300000.005)); // within 0.01: stored, no change
    // Pixels set as such are not clamped.
    EXPECT_TRUE(side.SetPixels(1.0));
    EXPECT_EQ(side.Pixels(), 1.0);
    EXPECT_FALSE(side.SetPixels(1.005));
    // False has two causes here: 7 and 2 are not units at all, while 0 is the resolution unit the
    // side already has.
    EXPECT_FALSE(side.SetUnits(7));
    EXPECT_EQ(side.Units(), ImageSize::InPixels);
    EXPECT_FALSE(side.SetResolutionUnits(2));
    EXPECT_FALSE(side.SetResolutionUnits(0));
    EXPECT_TRUE(side.SetResolutionUnits(1));
}

TEST(ImageSize, AResolutionKeepsThePhysicalSizeOnlyInPhysicalUnits)
{
    ImageSize inches(ImageSize::InInches, ImageSize::PerInch, 3000, 10, 300);
    ASSERT_NEAR(inches.Pixels(), 3000.0, 1e-9);
    // With true the 10 inches are kept and the pixels follow: 10 * 150 = 1500.
    EXPECT_TRUE(inches.SetResolution(150, true));
    EXPECT_NEAR(inches.Pixels(), 1500.0, 1e-9);
    EXPECT_NEAR(inches.ValueInUnits(), 10.0, 1e-9);
    EXPECT_FALSE(inches.SetResolution(300, false)); // stored, pixels stay, nothing reported
    EXPECT_NEAR(inches.Pixels(), 1500.0, 1e-9);
    EXPECT_NEAR(inches.ResolutionPerInch(), 300.0, 1e-9);

    ImageSize pixels(ImageSize::InPixels, ImageSize::PerInch, 3000, 3000, 300);
    // True comes back although the pixels stay at 3000, so the result does not say that the pixel
    // count moved.
    EXPECT_TRUE(pixels.SetResolution(150, true));
    EXPECT_NEAR(pixels.Pixels(), 3000.0, 1e-9);
    // 50 percent of the 3000 original pixels is 1500 at either resolution.
    ImageSize percent(ImageSize::InPercent, ImageSize::PerInch, 3000, 50, 300);
    EXPECT_TRUE(percent.SetResolution(150, true));
    EXPECT_NEAR(percent.Pixels(), 1500.0, 1e-9);

    // Per centimetre: 300 per inch reads 118.11; 0 becomes 1 per unit.
    ImageSize cm(ImageSize::InCentimetres, ImageSize::PerCentimetre, 3000, 2.54, 100);
    // 100 per centimetre is 254 per inch, and 2.54 centimetres at 100 per centimetre are 254
    // pixels.
    EXPECT_NEAR(cm.ResolutionPerInch(), 254.0, 1e-9);
    EXPECT_NEAR(cm.Pixels(), 254.0, 1e-9);
    EXPECT_NEAR(ImageSize(0, 0, 1, 1, 300).ResolutionIn(ImageSize::PerCentimetre), 118.11, 0.01);
    // The 0 is raised to 1 in the side's own resolution unit, per centimetre, which reads as 2.54
    // per inch and not as 1.
    cm.SetResolution(0, true);
    EXPECT_NEAR(cm.ResolutionPerInch(), 2.54, 1e-9);
}

TEST(ImageSize, NoResolutionOrOriginalLeavesFiniteSizes)
{
    // A setting with "SSor" 0 would otherwise make every physical size
    // infinite, and a source of 0 pixels every percent.
    ImageSize const zero(ImageSize::InInches, ImageSize::PerInch, 3000, 10, 0);
    EXPECT_EQ(zero.ResolutionPerInch(), 1.0);
    EXPECT_TRUE(std::isfinite(zero.ValueInUnits()));
    ImageSize blank(ImageSize::InPixels, ImageSize::PerInch, 0, 1200, 300);
    EXPECT_EQ(blank.OriginalPixels(), 1200); // the first size stands in
    ImageSize none;
    // A negative resolution is raised to 1 just as 0 is, and the percentage stays finite as well.
    none.Assign(500, 0, -5);
    EXPECT_EQ(none.ResolutionPerInch(), 1.0);
    EXPECT_TRUE(std::isfinite(none.ValueIn(ImageSize::InPercent)));
}

TEST(SizeChoice, PhysicalUnitsGiveThePixelsAtTheResolution)
{
    SizeChoice choice;
    choice.unit = SizeChoice::Inches;
    // A new choice is linked, so the height of 1 inch has no effect: 20 * 300 = 6000 pixels wide,
    // and 6000 * 2000 / 3000 = 4000 high.
    choice.width = 20.0;
    choice.height = 1.0;
    choice.resolution = 300.0;
    Vector2<int> const out = choice.For(Vector2<int>(3000, 2000));
    EXPECT_EQ(out.x, 6000);
    EXPECT_EQ(out.y, 4000);
    choice.unit = SizeChoice::Centimetres;
    choice.linked = false;
    // The resolution counts per inch even when the sides are in centimetres: 2.54 centimetres are
    // 1 inch, so 300 pixels.
    choice.width = 2.54;
    choice.height = 0.0001; // clamped to 4 pixels
    EXPECT_EQ(choice.For(Vector2<int>(3000, 2000)).x, 300);
    EXPECT_EQ(choice.For(Vector2<int>(3000, 2000)).y, 4);
    // Applied writes the resolution and a unit code along with the size; the code for centimetres
    // is 3.
    FilterParameters const written = choice.Applied(FilterParameters(), Vector2<int>(3000, 2000));
    EXPECT_EQ(written.value(FourCharCode("SSrr")).toDouble(), 300.0);
    EXPECT_EQ(written.value(FourCharCode("SSru")).toInt(), 3);
}

// A size applied to an image: percent of the whole image (a crop kept of
// it does not count), and at the smallest output, 4 pixels, sides that keep
// the image's proportions lift the shorter side to it: never a square of a
// 3:2 picture. Free sides are each at least 4 pixels.
TEST(SizeChoice, PercentIsOfTheWholeImageAndTheSmallestOutputKeepsTheProportions)
{
    // Traced for the linked width of 1 pixel: a 3:2 image would be 0.67 high, so the shorter side
    // is lifted to 4 and the longer one follows, giving 6 x 4.
    struct Case
    {
        char const* what;
        SizeChoice::Unit unit;
        bool linked;
        // With the own size the two numbers below are not used: 3000 x 2 has its shorter side
        // doubled to 4, and the width doubles with it to 6000 although linked is false.
        bool ownSize;
        // When linked, the width decides: 150 percent of 300 x 200 gives 450 x 300, and the 80
        // given for the height is ignored.
        double width, height;
        Vector2<int> image;
        Vector2<int> out;
    } const cases[] = {
        {"a free percent", SizeChoice::Percent, false, false, 250.0, 100.0, {768, 512}, {1920, 512}},
        {"a linked percent", SizeChoice::Percent, true, false, 150.0, 80.0, {300, 200}, {450, 300}},
        {"a linked 1 pixel wide", SizeChoice::Pixels, true, false, 1.0, 1.0, {768, 512}, {6, 4}},
        {"a linked 0.1 percent", SizeChoice::Percent, true, false, 0.1, 0.1, {768, 512}, {6, 4}},
        {"a linked portrait", SizeChoice::Pixels, true, false, 1.0, 1.0, {512, 768}, {4, 6}},
        {"the own size of a thin image", SizeChoice::Pixels, false, true, 0.0, 0.0, {3000, 2}, {6000, 4}},
        {"the own size of a dot", SizeChoice::Pixels, false, true, 0.0, 0.0, {1, 1}, {4, 4}},
        {"free sides", SizeChoice::Pixels, false, false, 1.0, 512.0, {768, 512}, {4, 512}},
    };
    for (Case const& c : cases)
    {
        SizeChoice choice;
        choice.unit = c.unit;
        choice.linked = c.linked;
        choice.ownSize = c.ownSize;
        choice.width = c.width;
        choice.height = c.height;
        Vector2<int> const out = choice.For(c.image);
        EXPECT_EQ(out.x, c.out.x) << c.what;
        EXPECT_EQ(out.y, c.out.y) << c.what;
        FilterParameters const written = choice.Applied(FilterParameters(), c.image);
        // The percentages are worked out from the final pixels, not copied from the request: the
        // linked 0.1 percent ends at 6 of 768 pixels and is written as 0.78125.
        EXPECT_DOUBLE_EQ(written.value(FourCharCode("SSpw")).toDouble(), 100.0 * c.out.x / c.image.x) << c.what;
        EXPECT_DOUBLE_EQ(written.value(FourCharCode("SSph")).toDouble(), 100.0 * c.out.y / c.image.y) << c.what;
    }
}

TEST(AmplonDoubleValidator, RefusesWhatIsNotCompleteAndInRange)
{
    // German writes decimals with a comma, so the rows below show that the validator goes by the
    // point whatever the default locale says.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AmplonDoubleValidator const validator(0.0, 100.0, 1);
    // A value past the top is Invalid, not Intermediate, so a line edit with this validator
    // refuses the very key that would turn 15 into 150.
    struct Case
    {
        char const* text;
        QValidator::State state;
    } const cases[] = {
        {"", QValidator::Intermediate},  {".", QValidator::Intermediate}, {"15", QValidator::Acceptable},
        {"150", QValidator::Invalid},    {"12.3", QValidator::Acceptable}, {"12.34", QValidator::Invalid},
        {"12,3", QValidator::Invalid},   {"-1", QValidator::Invalid},
    };
    for (Case const& c : cases)
    {
        QString text = QString::fromLatin1(c.text);
        int pos = text.size();
        EXPECT_EQ(validator.validate(text, pos), c.state) << c.text;
    }
    // The default locale belongs to the whole process; later tests would otherwise inherit German.
    QLocale::setDefault(QLocale::c());
}

TEST(SizeLineEdit, DigitsAndThePointAreTypedAndTheRestGoesOrIsHandedOn)
{
    // The field sits in a holder inside the dialog; the dialog receives the
    // keys the field hands on.
    struct Dialog : QWidget
    {
        QList<QKeySequence> keys;
        // Qt offers a key that a widget ignores to its parent, so what the field hands on climbs
        // through the holder and ends here.
        void keyPressEvent(QKeyEvent* e) override
        {
            // QTest sends Control as a key press of its own before Ctrl+Z; recording it would
            // upset the three entries expected below.
            if (e->key() != Qt::Key_Control)
                keys.append(QKeySequence(int(e->modifiers()) | e->key()));
        }
    } dialog;
    auto* holder = new QWidget(&dialog);
    auto* field = new SizeLineEdit(holder);
    dialog.show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("12,5x-"));
    EXPECT_EQ(field->text(), QStringLiteral("125"));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("12.5"));
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));
    // Arabic-Indic digits would parse as 0.
    QKeyEvent arabicThree(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x0663)));
    // Sent as a raw event with key code 0, so just its text can tell the filter which character it
    // is.
    QApplication::sendEvent(field, &arabicThree);
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("12."));
    // Characters refused above may have been handed on too, so the list starts empty for the three
    // keys that count.
    dialog.keys.clear();
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("12.")); // not the field's own undo
    QTest::keyClick(field, Qt::Key_H);
    QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
    // Reading past the end of a shorter list could abort the whole run, so the count has to hold
    // first.
    ASSERT_EQ(dialog.keys.size(), 3);
    EXPECT_EQ(dialog.keys.at(0), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(dialog.keys.at(1), QKeySequence(Qt::Key_H));
    EXPECT_EQ(dialog.keys.at(2), QKeySequence(QStringLiteral("Ctrl+Y")));
    // Copy and select-all carry a modifier and reach the field.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("12."));
}

TEST(AmplonComboNoWheel, TheWheelLeavesThePreset)
{
    // One wheel notch down, sent straight to the box; a combo box that takes it moves to the next
    // entry.
    auto wheel = [](QComboBox* box) {
        QPoint const at = box->rect().center();
        QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &event);
    };
    QWidget pane;
    auto* presets = new AmplonComboNoWheel(&pane);
    auto* plain = new ResolutionComboBox(&pane);
    for (QComboBox* box : {static_cast<QComboBox*>(presets), static_cast<QComboBox*>(plain)})
    {
        box->addItems({"72", "100", "240"});
        // The middle one of three entries leaves room for a move either way.
        box->setCurrentIndex(1);
    }
    pane.show();
    pane.activateWindow();
    // Keyboard focus needs an active window; without one the focused half below would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    // Unfocused, neither moves; focused, the same wheel moves a plain combo
    // and still leaves the presets.
    wheel(presets);
    wheel(plain);
    EXPECT_EQ(presets->currentIndex(), 1);
    EXPECT_EQ(plain->currentIndex(), 1);
    presets->setFocus();
    wheel(presets);
    EXPECT_EQ(presets->currentIndex(), 1);
    plain->setFocus();
    wheel(plain);
    EXPECT_EQ(plain->currentIndex(), 2);
}
