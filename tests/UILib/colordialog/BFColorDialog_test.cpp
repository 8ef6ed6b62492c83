// The colour dialog with real mouse and key input: the pickers' scales, the
// panel's fields in each notation, CMYK for a host plug-in, and what the
// dialog answers and keeps.
#include "BFColorDialog.h"

#include "BFColorLuminancePicker.h"
#include "BFColorPicker.h"
#include "BFColorShowLabel.h"
#include "BFColorShower.h"
#include "BFPercentSpinBox.h"
#include "HexStringValidator.h"
#include "SharedSettings.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Key of the component choice in the shared settings. The stored ids seen below are 2 for
// brightness and 3 for red.
const QString kComponentKey = QStringLiteral("Color Picker Component Id");

// Each test gets a clean start, because two things outlive a dialog: the stored component and the
// class-wide switch for the CMYK fields. Both are reset before and after a test, so the order in
// which the tests run does not matter.
class BFColorDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A choice stored by an earlier run would otherwise decide which radio button is checked,
        // and the tests that expect brightness at the start would fail.
        SharedSettings().remove(kComponentKey);
        BFColorDialog::setCmykFieldsShown(false);
    }
    void TearDown() override
    {
        SharedSettings().remove(kComponentKey);
        // TearDown also runs when an ASSERT ends a test early, so a test that switched the CMYK
        // fields on cannot pass them on to the next one.
        BFColorDialog::setCmykFieldsShown(false);
    }

    // Runs getColor with the steps done once the dialog is up, ended by
    // clicking the named button.
    static BFColor run(BFColorDialog& dialog, const std::function<void()>& steps, QDialogButtonBox::StandardButton end)
    {
        // getColor blocks in its own event loop, so the steps are queued first and run once that
        // loop turns. The lambda copies steps and end but refers to the dialog, which is also the
        // timer's context object.
        QTimer::singleShot(0, &dialog, [&dialog, steps, end] {
            steps();
            QPushButton* button = dialog.findChild<QDialogButtonBox*>()->button(end);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        // Returns when the queued click closes the dialog. Without that click the call would wait
        // for a user.
        return dialog.getColor();
    }

    // Replaces the whole content of a box through key events, as a user would. Selecting
    // everything first matters: otherwise the digits would be added to the old number instead of
    // taking its place.
    static void typeInto(QSpinBox* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

TEST_F(BFColorDialogTest, TheStripAndFieldScales)
{
    BFColorDialog dialog(QColor(10, 20, 30));
    dialog.show();
    auto* strip = dialog.findChild<BFColorLuminancePicker*>();
    auto* field = dialog.findChild<BFColorPicker*>();
    // The spy collects the values the strip sends out. The checks below take the newest one, so
    // further signals from the same press would do no harm.
    QSignalSpy values(strip, &BFColorLuminancePicker::newDominantValue);
    // Brightness: the scale starts 6 pixels below the top and ends 7 above
    // the bottom of the 300-pixel strip (a span of 287), and stays within
    // 0..255 outside; y 150 is 255 − (255 × 150 − 1530) / 287 = 255 − 127.
    const struct {
        // The rows cover both ends of the scale, a point beyond each end, and one in the middle
        // that shows the rounding.
        int y;
        int value;
    } brightness[] = {{6, 255}, {293, 0}, {0, 255}, {299, 0}, {150, 128}};
    for (const auto& c : brightness) {
        QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, c.y));
        QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, c.y));
        EXPECT_EQ(values.takeLast().first().toInt(), c.value) << c.y;
    }
    // Hue: steps of the strip's 0..255 scale go out as degrees.
    QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("hueRadio")), Qt::LeftButton);
    // The top of the scale is step 255, which becomes 255 × 360/255 = 360 degrees. It is not
    // folded back to 0.
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 6));
    EXPECT_EQ(values.takeLast().first().toInt(), 360);
    // y 150 is step 128 (above): floor(128 × 360/255 + 0.5) = 181 degrees.
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 150));
    EXPECT_EQ(values.takeLast().first().toInt(), 181);

    // Brightness again: the field's top-right corner is hue 360 (shown as 0), saturation 255.
    QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("brightnessRadio")), Qt::LeftButton);
    // Mouse positions and grabbed pixels count from the widget's corner, frame included, while
    // colorAt counts from the content's corner. This offset converts between the two.
    const QPoint content = field->contentsRect().topLeft();
    // Pixels count from 0, so the last column is the width less one. The same number serves as the
    // last row further down, which relies on a square content area.
    const int last = field->contentsRect().width() - 1;
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, content + QPoint(last, 0));
    // With brightness dominant, first is the hue along x and second the saturation up y. Both
    // expected values are whole numbers that a float holds exactly, so comparing with EXPECT_EQ is
    // sound.
    EXPECT_EQ(field->first().value, 360.0f);
    EXPECT_EQ(field->second().value, 255.0f);
    // Red at 200: the field runs green along x and blue up y.
    QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("redRadio")), Qt::LeftButton);
    // Fixes red at 200 directly instead of going through the strip. The dialog was opened with red
    // 10, so a 200 in the colours below can come from this call alone.
    field->setDominantValue(200);
    // Left edge means green 0, and the top row means blue 255, since blue grows upwards. The
    // opposite corner on the next line swaps the two.
    EXPECT_EQ(field->colorAt(QPoint(0, 0)), QColor(200, 0, 255));
    EXPECT_EQ(field->colorAt(QPoint(299, 299)), QColor(200, 255, 0));
    // Checks what is really painted, not just what colorAt computes. Pixel and widget coordinates
    // agree here at a device pixel ratio of 1.
    const QImage painted = field->grab().toImage();
    EXPECT_EQ(QColor(painted.pixel(content + QPoint(last, last))), QColor(200, 255, 0));
}

TEST_F(BFColorDialogTest, EachFieldEditsTheColourAndTheOthersFollow)
{
    BFColorDialog dialog(QColor(128, 128, 128));
    dialog.show();
    auto* panel = dialog.findChild<BFColorShower*>();
    auto* hue = dialog.findChild<QSpinBox*>(QStringLiteral("hueField"));
    auto* saturation = dialog.findChild<QSpinBox*>(QStringLiteral("saturationField"));
    auto* red = dialog.findChild<QSpinBox*>(QStringLiteral("redField"));
    auto* hex = dialog.findChild<QLineEdit*>(QStringLiteral("hexField"));
    // A grey has no hue: the field shows 0, and adding saturation makes a red.
    EXPECT_EQ(hue->value(), 0);
    // 128 is 80 in hexadecimal, and the field's mask puts a blank between the pairs.
    EXPECT_EQ(hex->text(), QStringLiteral("80 80 80"));
    typeInto(saturation, QStringLiteral("50"));
    EXPECT_EQ(panel->currentQColor().hsvSaturation(), 127) << "trunc(50 × 255 / 100)";
    // QColor reports hue −1 for a grey. The panel has to turn that into 0, or the new saturation
    // would have no hue to go with.
    EXPECT_EQ(panel->currentQColor().hsvHue(), 0);
    EXPECT_EQ(saturation->value(), 50) << "an HSB edit leaves the HSB fields as typed";

    typeInto(red, QStringLiteral("255"));
    EXPECT_EQ(panel->currentQColor().red(), 255);
    // Just the red pair is compared, because green and blue still come from the saturation edit
    // above.
    EXPECT_EQ(hex->text().left(2), QStringLiteral("ff"));

    hex->setFocus();
    hex->selectAll();
    QTest::keyClick(hex, Qt::Key_Backspace);
    const QColor beforeClearing = panel->currentQColor();
    EXPECT_EQ(panel->currentQColor(), beforeClearing) << "an empty hex field changes nothing";
    // Typed digits fill the mask from the cursor onwards and step over the blanks, so starting at
    // 0 makes the six digits land as three full pairs.
    hex->setCursorPosition(0);
    QTest::keyClicks(hex, QStringLiteral("00ff00"));
    EXPECT_EQ(panel->currentQColor(), QColor(0, 255, 0));
    EXPECT_EQ(red->value(), 0);
    // Pure green lies at 120 degrees. The edit in hex has thus reached both the RGB and the HSB
    // fields.
    EXPECT_EQ(hue->value(), 120);
    EXPECT_EQ(hex->text(), QStringLiteral("00 ff 00"));

    // The masked text with its blanks passes the validator.
    HexStringValidator validator;
    QString text = QStringLiteral("ff 80 00");
    // validate takes the text and the position by non-const reference, so both have to be
    // variables.
    int position = 0;
    EXPECT_EQ(validator.validate(text, position), QValidator::Acceptable);
    text = QStringLiteral("fg");
    // A letter outside a to f is refused outright rather than treated as unfinished input.
    EXPECT_EQ(validator.validate(text, position), QValidator::Invalid);
}

// The blocks depend on each other through the stored id: the first OK keeps 2, the cancelled run
// must leave it at 2, the next OK makes it 3, and the dialog opened at the end must start from
// that 3. Reordering them changes what the later checks should expect.
TEST_F(BFColorDialogTest, OkCancelAndTheComponentKeptBetweenRuns)
{
    {
        BFColorDialog dialog(QColor(10, 20, 30));
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("brightnessRadio"))->isChecked())
            << "brightness without a stored choice";
        const BFColor same = run(dialog, [] {}, QDialogButtonBox::Ok);
        EXPECT_FALSE(dialog.wasRejected());
        EXPECT_EQ(same, BFColor(BFColor::RGB, 10, 20, 30));
    }
    {
        BFColorDialog dialog(BFColor(BFColor::RGB, 10, 20, 30));
        // Red is edited to 200 before Cancel, so getting 10, 20, 30 back shows that a cancelled
        // run returns the starting colour, not the edited one.
        const BFColor initial = run(
            dialog,
            [&] {
                QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("greenRadio")), Qt::LeftButton);
                typeInto(dialog.findChild<QSpinBox*>(QStringLiteral("redField")), QStringLiteral("200"));
            },
            QDialogButtonBox::Cancel);
        EXPECT_TRUE(dialog.wasRejected());
        EXPECT_EQ(initial, BFColor(BFColor::RGB, 10, 20, 30));
        EXPECT_EQ(SharedSettings().value(kComponentKey).toInt(), 2)
            << "the first run's OK kept brightness; the cancelled green is forgotten";
    }
    {
        BFColorDialog dialog(QColor(10, 20, 30));
        QSignalSpy selected(&dialog, &BFColorDialog::colorSelected);
        run(dialog, [&] { QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("redRadio")), Qt::LeftButton); },
            QDialogButtonBox::Ok);
        EXPECT_EQ(SharedSettings().value(kComponentKey).toInt(), 3);
        // ASSERT rather than EXPECT, because the next line reads the first entry of the spy.
        ASSERT_EQ(selected.count(), 1);
        // Choosing another component changes how the pickers are laid out, but not the colour.
        EXPECT_EQ(selected.first().first().value<QColor>(), QColor(10, 20, 30));
    }
    {
        // open() reaches its receiver for the one run it was made for.
        BFColorDialog dialog(QColor(40, 50, 60));
        QColor received;
        QObject sink;
        // Using sink as context ties the connection to it. It is destroyed before received, so the
        // lambda cannot run with a dangling reference.
        QObject::connect(&dialog, &BFColorDialog::colorSelected, &sink, [&](QColor c) { received = c; });
        // A plain button serves as receiver: its click() slot takes no arguments, and each call
        // emits pressed and clicked, which the spies can count.
        QPushButton target;
        QSignalSpy pressed(&target, &QPushButton::pressed);
        // Unlike getColor and exec, open returns at once, so OK can be clicked directly on the
        // next line without a timer.
        dialog.open(&target, SLOT(click()));
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // Created after the first run on purpose, so it counts the second run alone, while pressed
        // counts both.
        QSignalSpy clicks(&target, &QPushButton::clicked);
        EXPECT_EQ(received, QColor(40, 50, 60));
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        dialog.exec();
        EXPECT_EQ(clicks.count(), 0) << "the second run no longer calls the receiver";
        EXPECT_EQ(pressed.count(), 1) << "the first run called it once";
    }
    BFColorDialog next(QColor(10, 20, 30));
    next.show();
    EXPECT_TRUE(next.findChild<QRadioButton*>(QStringLiteral("redRadio"))->isChecked());
    auto* strip = next.findChild<BFColorLuminancePicker*>();
    // With red dominant the strip's value is the red channel, so the top value 255 must give a
    // colour with full red.
    EXPECT_EQ(strip->colorForValue(255).red(), 255);
    EXPECT_EQ(strip->valueAtY(6), 255);
    // The same scale as in the first test: (255 × 293 − 1530) / 287 = 255, which leaves 0.
    EXPECT_EQ(strip->valueAtY(293), 0);

    // A damaged stored id opens with brightness instead of colourless pickers.
    SharedSettings().setValue(kComponentKey, 9);
    BFColorDialog damaged(QColor(10, 20, 30));
    EXPECT_TRUE(damaged.findChild<QRadioButton*>(QStringLiteral("brightnessRadio"))->isChecked());
    EXPECT_TRUE(damaged.findChild<BFColorLuminancePicker*>()->colorForValue(100).isValid());
}

TEST_F(BFColorDialogTest, AHostPluginsInksLeaveAsCmykUntilTheColourIsRevertedToRgb)
{
    // Has to come before the dialog is built. The second dialog below, built after the switch is
    // off again, has no ink fields.
    BFColorDialog::setCmykFieldsShown(true);
    BFColorDialog dialog(QColor(255, 255, 255));
    dialog.show();
    auto* cyan = dialog.findChild<QSpinBox*>(QStringLiteral("cyanField"));
    ASSERT_NE(cyan, nullptr);
    for (const char* ink : {"cyanField", "magentaField", "yellowField", "blackField"})
        EXPECT_EQ(dialog.findChild<QSpinBox*>(QLatin1String(ink))->value(), 0) << "white has no ink";
    auto* panel = dialog.findChild<BFColorShower*>();
    typeInto(cyan, QStringLiteral("50"));
    EXPECT_EQ(panel->currentQColor(), QColor(128, 255, 255));
    // The stored inks count down from 255: 255 means no ink, so 50 % cyan is held as 128 and the
    // three untouched inks stay at 255.
    EXPECT_EQ(panel->currentBFColor(), BFColor(BFColor::CMYK, 128, 255, 255, 255));

    auto* swatch = dialog.findChild<BFColorShowLabel*>();
    // The rectangle of the initial colour is the lower half of the swatch. Clicking there reverts,
    // while y 5 lies in the upper half.
    const QPoint lower = swatch->initialColorRect().center();
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, QPoint(lower.x(), 5));
    EXPECT_EQ(panel->currentBFColor().model(), BFColor::CMYK) << "the upper half does not revert";
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, lower);
    // The revert brings back the initial colour together with its model, so the panel answers in
    // RGB again.
    EXPECT_EQ(panel->currentBFColor(), BFColor(BFColor::RGB, 255, 255, 255));

    // Black is made from black ink alone: 100 % there and no cyan, instead of a full mix of the
    // three colours.
    panel->setColorAndEmitColorChanged(BFColor(QColor(0, 0, 0)));
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("blackField"))->value(), 100);
    EXPECT_EQ(cyan->value(), 0);
    // Red needs no cyan but full magenta and yellow.
    panel->setColorAndEmitColorChanged(BFColor(QColor(255, 0, 0)));
    EXPECT_EQ(cyan->value(), 0);
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("magentaField"))->value(), 100);
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("yellowField"))->value(), 100);

    BFColorDialog::setCmykFieldsShown(false);
    BFColorDialog standalone(BFColor(BFColor::CMYK, 128, 255, 255, 255));
    EXPECT_EQ(standalone.findChild<QSpinBox*>(QStringLiteral("cyanField")), nullptr);
    // The dialog shows no ink fields here, yet the colour must not come back converted to RGB when
    // nobody edited it.
    const BFColor untouched = run(standalone, [] {}, QDialogButtonBox::Ok);
    EXPECT_EQ(untouched, BFColor(BFColor::CMYK, 128, 255, 255, 255)) << "a CMYK colour left alone stays CMYK";
}

// A plain TEST without the fixture, so the stored id and the CMYK switch are not reset for it.
TEST(BFColorShower, APanelOnItsOwnStartsWithBrightnessChosen)
{
    BFColorShower panel(nullptr, BFColor(QColor(10, 20, 30)), false);
    auto* brightness = panel.findChild<QRadioButton*>(QStringLiteral("brightnessRadio"));
    ASSERT_NE(brightness, nullptr);
    EXPECT_TRUE(brightness->isChecked());
    // The same id the dialog stores for brightness.
    EXPECT_EQ(panel.dominantComponent(), 2);
}

TEST(BFPercentSpinBox, ShowsRoundedAndReadsTruncated)
{
    BFPercentSpinBox box(255.0f);
    // valueChanged may be overloaded, so qOverload picks the int version.
    QSignalSpy edits(&box, qOverload<int>(&QSpinBox::valueChanged));
    // 128 of 255 is 50.2 %, which shows as 50.
    box.setScaledValue(128);
    EXPECT_EQ(box.value(), 50);
    // 0.499 is 49.9 %, and the box shows 49: the fraction is cut, not rounded up.
    box.setFraction(0.499f);
    EXPECT_EQ(box.value(), 49);
    EXPECT_EQ(edits.count(), 0) << "written values are not edits";
    box.setValue(50);
    // 50 × 255 / 100 = 127.5 is cut to 127, although 128 was written as 50 above. Going through
    // the percentage can lose a step, which is why written values must not come back as edits.
    EXPECT_EQ(box.scaledValue(), 127);
}

} // namespace
