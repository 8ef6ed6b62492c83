// The colour panel: where its band sliders stand in each grouping and
// compact form, what black and white shows, its keys and stored layout.
#include "../controls/support/RecordingWindowServices.h"
#include "BFRollUpControl.h"
#include "BFRollUpMonitor.h"
#include "CIELABColorWheel.h"
#include "ColorPanel.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageIO2.h"
#include "IntSliderControl.h"
#include "PicklistWidget.h"
#include "PresetGroupbox.h"
#include "StandardGroupBox.h"
#include "PickDrag.h"
#include "PreviewHuePicker.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "UiInput.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class ColorPanelTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite, before the first panel is built, while SetUp and TearDown run
    // around each test.
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override
    {
        // A stored grouping or compact form would be taken up by the next panel, so the group is
        // emptied before each test as well as after it. That also covers leftovers from a run that
        // ended early.
        QSettings().remove(QStringLiteral("ControlPanel-Color"));
        BFRollUpMonitor::create(nullptr);
    }
    void TearDown() override
    {
        // The panel has to go first. As a fixture member it would otherwise live until after
        // TearDown, outlasting the monitor, and anything it stored on its way out would escape the
        // removal below.
        panel_.reset();
        BFRollUpMonitor::destroy();
        QSettings().remove(QStringLiteral("ControlPanel-Color"));
    }
    ColorPanel& make(bool showMaster = false)
    {
        // The new panel is constructed before the assignment destroys the old one. A test that
        // wants its second panel to read what the first one left must therefore call
        // panel_.reset() before calling make() again.
        panel_ = std::make_unique<ColorPanel>(&window_, nullptr, nullptr, showMaster);
        panel_->setExpanded(true, false);
        panel_->resize(320, 1400);
        panel_->show();
        // An EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a reference can't do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
        // The 1400 pixels above are provisional. Once the window is exposed, the height is cut to
        // the size hint, so geometry checks don't measure rows stretched over spare space.
        panel_->resize(320, panel_->sizeHint().height());
        return *panel_;
    }
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The content widget a slider stands in.
    static QWidget* home(QWidget* slider) { return slider->parentWidget(); }

    RecordingWindowServices window_;
    // Declared after window_, so it is also destroyed before the services object whose address the
    // panel was given.
    std::unique_ptr<ColorPanel> panel_;
};

TEST_F(ColorPanelTest, EveryBandAndToneHasItsKeyOnceInEachGroupingWithItsStyleFlag)
{
    ColorPanel& panel = make();
    QSet<int> keys;
    for (int adjustment = 0; adjustment < 3; ++adjustment)
        for (int band = 0; band < 8; ++band) {
            IntSliderControl* hsl = panel.hslSlider(adjustment, band);
            // The two accessors take their indices in opposite order: adjustment then band here
            // above, band then adjustment for the colour grouping. Swapping them would go
            // unnoticed by the compiler, as both are plain ints.
            IntSliderControl* color = panel.colorSlider(band, adjustment);
            ASSERT_TRUE(hsl && color);
            // The groupings have separate widgets for the same parameter: the pointers differ
            // while the keys agree.
            EXPECT_NE(hsl, color);
            EXPECT_EQ(hsl->GetParameterKeys(), color->GetParameterKeys());
            // The set drops duplicates, so a size of 24 after 3 x 8 insertions proves that no two
            // band and adjustment pairs share a key.
            keys.insert(hsl->GetParameterKeys().first());
        }
    EXPECT_EQ(keys.size(), 24);
    EXPECT_EQ(panel.hslSlider(0, 0)->GetParameterKeys().first(), fourCharCode("CHSr"));
    EXPECT_EQ(panel.hslSlider(2, 7)->GetParameterKeys().first(), fourCharCode("CLum"));
    EXPECT_TRUE(panel.hslSlider(0, 0)->property("HueRedSlider").toBool());
    EXPECT_TRUE(panel.colorSlider(7, 2)->property("LuminanceMagentaSlider").toBool());
    EXPECT_EQ(panel.hslSlider(1, 3)->toolTip(), QStringLiteral("Amount to saturate green areas"));
    // Without the developer switch: shadows, midtones, highlights only.
    EXPECT_EQ(panel.toneSlider(ColorPanel::Master), nullptr);
    EXPECT_EQ(panel.toneSlider(ColorPanel::Shadows)->GetParameterKeys().first(), fourCharCode("CSsh"));
    EXPECT_TRUE(panel.toneSlider(ColorPanel::Shadows)->property("SaturationShadowsSlider").toBool());
    EXPECT_EQ(ColorPanel::colorName(9, false, true, false), QStringLiteral("s"));
    EXPECT_EQ(ColorPanel::colorName(1, true, true, false), QStringLiteral("Oranges"));
    // Every slider of both sets, the tones' second set and the filter's
    // controls are registered.
    EXPECT_GE(window_.registered.size(), 48 + 6 + 3);
    UiGrab::of(panel, QStringLiteral("hsl"));
}

struct LayoutCase
{
    const char* name;
    // Index into the group-by picklist: 0 gives the HSL sections, 1 the colour sections.
    int groupBy;
    bool compact;
    // Object name of the tool button, or null when the case clicks no switcher.
    const char* switcher; // clicked after the layout is chosen
    // Expected visibility of the areas, in the order the loop checks them. The last flag covers
    // both a colour section and the separate tone section.
    bool hslCompact, saturationCompact, colorCompact, adjustmentSections, colorSections;
};

TEST_F(ColorPanelTest, EachGroupingAndCompactFormShowsItsAreaAndPlacesItsSliders)
{
    // The cases run in sequence on one panel, so each starts from the layout the previous one
    // left. The checks after the loop rely on the last case leaving the panel in colour compact on
    // cyans; a new case belongs before it.
    const LayoutCase cases[] = {
        { "hsl", 0, false, nullptr, false, false, false, true, false },
        { "color", 1, false, nullptr, false, false, false, false, true },
        { "hsl compact luminance", 0, true, "LuminanceSwitcherButton", true, false, false, false, false },
        { "hsl compact saturation", 0, true, "SaturationSwitcherButton", true, true, false, false, false },
        { "color compact cyans", 1, true, "CyansSwitcherButton", false, false, true, false, false },
    };
    ColorPanel& panel = make();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        panel.groupByPicklist()->editCurrentIndex(c.groupBy);
        // A click toggles the box, so it is made only when the state differs. The fourth case
        // finds compact already on from the third, and an unconditional click would switch it off.
        if (panel.compactCheckBox()->isChecked() != c.compact)
            click(panel.compactCheckBox());
        if (c.switcher)
            click(panel.findChild<QToolButton*>(QLatin1String(c.switcher)));
        // isVisibleTo asks whether the widget would show if the panel did, so the answer doesn't
        // depend on the state of the window itself.
        EXPECT_EQ(panel.hslCompactWidget()->isVisibleTo(&panel), c.hslCompact);
        EXPECT_EQ(panel.saturationCompactWidget()->isVisibleTo(&panel), c.saturationCompact);
        EXPECT_EQ(panel.colorCompactWidget()->isVisibleTo(&panel), c.colorCompact);
        EXPECT_EQ(panel.adjustmentGroup(0)->contentWidget()->isVisibleTo(&panel), c.adjustmentSections);
        EXPECT_EQ(panel.colorGroup(4)->contentWidget()->isVisibleTo(&panel), c.colorSections);
        // The tones have a section of their own only beside the colour sections. In the HSL
        // grouping they stand inside the Saturation section, hence the shared flag.
        EXPECT_EQ(panel.toneSaturationGroup()->contentWidget()->isVisibleTo(&panel), c.colorSections);
        UiGrab::of(panel, QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
    }
    // Colour compact on cyans: its three sliders, hue first, in the area;
    // the other bands' stay in their sections.
    QLayout* area = panel.colorCompactWidget()->layout();
    ASSERT_EQ(area->count(), 4); // the switcher row and three sliders
    for (int adjustment = 0; adjustment < 3; ++adjustment)
        EXPECT_EQ(area->itemAt(1 + adjustment)->widget(), panel.colorSlider(ColorPanel::Cyan, adjustment));
    EXPECT_EQ(home(panel.colorSlider(ColorPanel::Red, 0)), panel.colorGroup(ColorPanel::Red)->contentWidget());
    // Exactly one switcher of each row is checked, the clicked one even
    // when a click unchecks it.
    click(panel.colorSwitcher(ColorPanel::Cyan));
    EXPECT_TRUE(panel.colorSwitcher(ColorPanel::Cyan)->isChecked());
    int checked = 0;
    for (int band = 0; band < 8; ++band)
        checked += panel.colorSwitcher(band)->isChecked();
    EXPECT_EQ(checked, 1);
}

TEST_F(ColorPanelTest, LeavingCompactSaturationPutsTheSectionBackInItsOrder)
{
    ColorPanel& panel = make();
    click(panel.compactCheckBox());
    click(panel.hslSwitcher(ColorPanel::Saturation));
    // Compact saturation uses two areas: the tones move to the saturation one, the eight band
    // sliders to the HSL one. The sliders themselves are reparented, which is why leaving compact
    // has to put them back in order.
    EXPECT_EQ(home(panel.toneSlider(ColorPanel::Midtones)), panel.saturationCompactWidget());
    EXPECT_EQ(home(panel.hslSlider(1, 0)), panel.hslCompactWidget());
    click(panel.compactCheckBox());
    QLayout* section = panel.adjustmentGroup(ColorPanel::Saturation)->contentWidget()->layout();
    // Items 0 to 7 are the bands, 8 is a spacer widget of 8 x 8 pixels, and 9 to 11 are shadows,
    // midtones and highlights. Master is absent because make() leaves the developer switch off.
    ASSERT_EQ(section->count(), 8 + 1 + 3);
    for (int band = 0; band < 8; ++band)
        EXPECT_EQ(section->itemAt(band)->widget(), panel.hslSlider(1, band)) << band;
    EXPECT_EQ(section->itemAt(8)->widget()->size(), QSize(8, 8));
    EXPECT_EQ(section->itemAt(9)->widget(), panel.toneSlider(ColorPanel::Shadows));
    EXPECT_EQ(section->itemAt(11)->widget(), panel.toneSlider(ColorPanel::Highlights));
    // A slider back in a closed section stays hidden until it opens.
    auto* box = qobject_cast<QGroupBox*>(panel.adjustmentGroup(ColorPanel::Hue)->contentWidget());
    box->setChecked(false);
    click(panel.compactCheckBox());
    click(panel.compactCheckBox());
    // Visibility is asked relative to the box, so the result reflects the closed section and not
    // whether the box itself is on show.
    EXPECT_FALSE(panel.hslSlider(0, 3)->isVisibleTo(box));
    box->setChecked(true);
    EXPECT_TRUE(panel.hslSlider(0, 3)->isVisibleTo(box));
}

TEST_F(ColorPanelTest, ASectionsRowsStandFivePixelsInsideItsBoxAndBelowItsTitle)
{
    ColorPanel& panel = make();
    UiGrab::of(panel);
    auto* box = qobject_cast<QGroupBox*>(panel.adjustmentGroup(ColorPanel::Hue)->contentWidget());
    ASSERT_TRUE(box);
    const QRect first = panel.hslSlider(ColorPanel::Hue, 0)->geometry();
    const QRect last = panel.hslSlider(ColorPanel::Hue, 7)->geometry();
    EXPECT_EQ(first.left(), 5);
    // QRect::right() is left + width - 1, the last pixel inside, hence the extra 1. In a box 300
    // wide, a row ending at pixel 294 leaves 300 - 1 - 294 = 5. The bottom margin is worked out
    // the same way.
    EXPECT_EQ(box->width() - 1 - first.right(), 5);
    EXPECT_EQ(box->height() - 1 - last.bottom(), 5);
    // The checkable title is drawn inside the box; the rows keep clear of it.
    EXPECT_GE(first.top(), box->fontMetrics().height() + 5);
    // Rows follow each other without a gap.
    EXPECT_EQ(panel.hslSlider(ColorPanel::Hue, 1)->geometry().top(), first.bottom() + 1);
}

TEST_F(ColorPanelTest, BlackAndWhiteShowsTheSensitivitiesInsteadOfTheDetailedAdjustments)
{
    ColorPanel& panel = make();
    panel.setFilterMode(fourCharCode("e4bw"));
    EXPECT_TRUE(panel.colorSensitivityGroup()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.detailedAdjustmentsGroup()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.adjustmentGroup(0)->contentWidget()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.aceWidget()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.coolWarmSlider()->isEnabled());
    UiGrab::of(panel, QStringLiteral("black-and-white"));
    // The same panel is switched back, which shows that the black and white mode leaves no group
    // hidden and no slider disabled behind it.
    panel.setFilterMode(fourCharCode("e4cf"));
    EXPECT_FALSE(panel.colorSensitivityGroup()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.adjustmentGroup(0)->contentWidget()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.coolWarmSlider()->isEnabled());
}

TEST_F(ColorPanelTest, TheLayoutIsStoredAndStoredValuesThatNameNoSwitcherFallBack)
{
    {
        ColorPanel& panel = make();
        panel.groupByPicklist()->editCurrentIndex(1);
        click(panel.compactCheckBox());
        click(panel.colorSwitcher(ColorPanel::Purple));
        // Destroying the panel before the settings are read means that values written as late as
        // its destructor count too. The reference above dangles from here on, and the block keeps
        // it from being used further down.
        panel_.reset();
    }
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("ControlPanel-Color/groupBy")).toInt(), 1);
    // The compact choice is stored as the enumerator's number, so renumbering the bands would
    // change the meaning of layouts already stored.
    EXPECT_EQ(settings.value(QStringLiteral("ControlPanel-Color/compactColor")).toInt(), int(ColorPanel::Purple));
    ColorPanel& again = make();
    EXPECT_TRUE(again.colorSwitcher(ColorPanel::Purple)->isChecked());
    EXPECT_TRUE(again.colorCompactWidget()->isVisibleTo(&again));
    panel_.reset();
    // There are three adjustments, 0 to 2, and eight bands, 0 to 7. So 7 would do for a band but
    // not for an adjustment, and -3 is below either range. The panel has to fall back to Hue and
    // Red.
    settings.setValue(QStringLiteral("ControlPanel-Color/compactAdjustment"), 7);
    settings.setValue(QStringLiteral("ControlPanel-Color/compactColor"), -3);
    ColorPanel& hostile = make();
    EXPECT_TRUE(hostile.hslSwitcher(ColorPanel::Hue)->isChecked());
    EXPECT_TRUE(hostile.colorSwitcher(ColorPanel::Red)->isChecked());
}

// A section closed by the user stays closed in the next session, and the
// two sections titled "Saturation" share that state. It is kept in the
// window's group; a state an earlier version kept under the bare name
// still counts.
TEST_F(ColorPanelTest, ASectionOpensAsTheUserLastLeftASectionOfItsTitle)
{
    const QStringList names { QStringLiteral("HueGroupBox"), QStringLiteral("SaturationGroupBox"),
                              QStringLiteral("LuminanceGroupBox") };
    // These keys lie outside the group that the fixture clears, so the test removes them itself:
    // at the start against earlier leftovers, at the end so later tests don't find sections
    // closed.
    const auto forget = [&] {
        for (const QString& name : names) {
            SharedSettings().remove(name);
            SharedSettings().remove(QStringLiteral("FilterDialog/") + name);
        }
    };
    forget();
    // Only the bare name is written for Luminance, and the first panel's section is never toggled.
    // The closed box found in the second panel can therefore come only from this older key.
    SharedSettings().setValue(QStringLiteral("LuminanceGroupBox"), false);
    {
        ColorPanel& panel = make();
        auto* hue = qobject_cast<QGroupBox*>(panel.adjustmentGroup(ColorPanel::Hue)->contentWidget());
        auto* saturation = qobject_cast<QGroupBox*>(panel.adjustmentGroup(ColorPanel::Saturation)->contentWidget());
        ASSERT_TRUE(hue && saturation);
        EXPECT_EQ(hue->objectName(), QStringLiteral("HueGroupBox"));
        EXPECT_TRUE(hue->isChecked());
        // The check box of a checkable box answers the space key.
        for (QGroupBox* box : { hue, saturation }) {
            // Keyboard input reaches the box's own check box, so the toggle goes through the same
            // path as a user's, unlike a call to setChecked().
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            EXPECT_FALSE(box->isChecked());
        }
        EXPECT_EQ(SharedSettings().value(QStringLiteral("FilterDialog/HueGroupBox")), QVariant(false));
        panel_.reset();
    }
    ColorPanel& again = make();
    auto* hue = qobject_cast<QGroupBox*>(again.adjustmentGroup(ColorPanel::Hue)->contentWidget());
    // The tone section of the colour grouping was never touched. It comes up closed because it
    // shares its stored state with the Saturation adjustment section closed above.
    auto* tones = qobject_cast<QGroupBox*>(again.toneSaturationGroup()->contentWidget());
    auto* luminance = qobject_cast<QGroupBox*>(again.adjustmentGroup(ColorPanel::Luminance)->contentWidget());
    auto* red = qobject_cast<QGroupBox*>(again.colorGroup(ColorPanel::Red)->contentWidget());
    EXPECT_FALSE(hue->isChecked());
    EXPECT_FALSE(again.hslSlider(ColorPanel::Hue, ColorPanel::Red)->isVisibleTo(hue));
    EXPECT_FALSE(tones->isChecked());
    EXPECT_FALSE(luminance->isChecked());
    // Nothing in this test closes the Red section, so it shows that the stored states act by title
    // and don't close every section.
    EXPECT_TRUE(red->isChecked());
    panel_.reset();
    forget();
}

// The editor's pop-out button lights up under the pointer, opened or not.
TEST_F(ColorPanelTest, ThePopOutButtonHasItsHoverIconsInBothStates)
{
    ColorPanel& panel = make();
    auto* popout = panel.findChild<QToolButton*>(QStringLiteral("acePopoutButton"));
    ASSERT_NE(popout, nullptr);
    for (QIcon::State state : { QIcon::Off, QIcon::On }) {
        // QIcon falls back to another pixmap when it has none for the requested mode, so two equal
        // images would mean that a state has no hover picture of its own.
        const QImage normal = popout->icon().pixmap(QSize(20, 20), QIcon::Normal, state).toImage();
        const QImage active = popout->icon().pixmap(QSize(20, 20), QIcon::Active, state).toImage();
        // The number printed is Qt's enumerator, where On is 0 and Off is 1.
        EXPECT_NE(normal, active) << "state " << int(state);
    }
}

TEST_F(ColorPanelTest, TheDeveloperSwitchPutsMasterSaturationFirst)
{
    ColorPanel& panel = make(true);
    IntSliderControl* master = panel.toneSlider(ColorPanel::Master);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetParameterKeys().first(), fourCharCode("CFsb"));
    EXPECT_EQ(master->toolTip(), QStringLiteral("Amount to increase/decrease overall saturation"));
    QLayout* section = panel.adjustmentGroup(ColorPanel::Saturation)->contentWidget()->layout();
    // Item 9 follows the eight bands and the spacer. Without the switch, Shadows stands there.
    EXPECT_EQ(section->itemAt(9)->widget(), master);
}

TEST_F(ColorPanelTest, APickedHueDraggedUpMovesItsBandsAndTheReleaseIsOneStep)
{
    ColorPanel& panel = make();
    QToolButton* picker = panel.pickerButton(ColorPanel::Hue);
    EXPECT_FALSE(picker->isEnabled()); // no eyedropper yet
    PreviewHuePicker eyedropper;
    QList<int> kinds;
    // Hues are fractions of a full turn, so 20 degrees is about 0.056. The lambda below captures
    // this variable by reference, so assigning to it sets what the next finished pick reports.
    double next = 20.0 / 360;
    // Records each arming of the eyedropper. The length of the list is how the test later tells
    // that the panel armed it again.
    eyedropper.start = [&](int kind) { kinds << kind; return true; };
    eyedropper.isPicking = [] { return false; };
    eyedropper.pickedHue = [&] { return next; };
    panel.setHuePicker(&eyedropper);
    UiGrab::of(panel, QStringLiteral("pickers"));
    // The corner button sits in its section's top right.
    QWidget* box = picker->parentWidget();
    // right() is the last pixel inside the button, so this is a margin of 8: in a box 300 wide the
    // button ends at pixel 291.
    EXPECT_EQ(picker->geometry().right(), box->width() - 8 - 1);
    // ValueChanged carries the key and then the value, so at(1) of a recorded signal is the
    // slider's new value.
    QSignalSpy changed(panel.hslSlider(0, ColorPanel::Orange), &ParameterControl::ValueChanged);
    QSignalSpy redChanged(panel.hslSlider(0, ColorPanel::Red), &ParameterControl::ValueChanged);
    QSignalSpy undo(panel.rollUp(), SIGNAL(AddUndoStep(QVariant)));
    QTest::mouseClick(picker, Qt::LeftButton);
    EXPECT_EQ(kinds, QList<int> { 2 });
    EXPECT_TRUE(window_.calls.contains(QStringLiteral("notice Pick a color and drag to adjust 2000")));
    // A grey sample re-arms without the hint.
    next = -1;
    emit eyedropper.finished(true);
    EXPECT_EQ(kinds.size(), 2);
    EXPECT_FALSE(panel.pickDrag()->isDragging());
    // 20 degrees: orange and red half each; 10 px up raises both by 5.
    next = 20.0 / 360;
    emit eyedropper.finished(true);
    ASSERT_TRUE(panel.pickDrag()->isDragging());
    // The drag is measured from where the pointer stood when the pick finished, so the position is
    // read right after that signal. Screen y grows downwards, and subtracting 10 moves up.
    const QPoint start = QCursor::pos();
    // As in a real Qt drag, a move names no button of its own but lists the left one as held. The
    // release below is the reverse: left as its button, none held.
    UiInput::mouseAtScreen(&panel, QEvent::MouseMove, start - QPoint(0, 10), Qt::NoButton, Qt::LeftButton);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(1).toInt(), 5);
    EXPECT_EQ(redChanged.last().at(1).toInt(), 5);
    // Values change live during the drag, but the undo step waits for the release, so one drag is
    // one step however many moves it had.
    EXPECT_EQ(undo.size(), 0);
    UiInput::mouseAtScreen(&panel, QEvent::MouseButtonRelease, start - QPoint(0, 10), Qt::LeftButton,
                           Qt::NoButton);
    ASSERT_EQ(undo.size(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Adjusted Hue"));
    EXPECT_EQ(kinds.size(), 3); // armed again for the next pick
    // Escape during a drag puts the start values back without a step.
    emit eyedropper.finished(true);
    // 40 pixels at a half share would raise orange by 20, from 5 to 25.
    UiInput::mouseAtScreen(&panel, QEvent::MouseMove, QCursor::pos() - QPoint(0, 40), Qt::NoButton,
                           Qt::LeftButton);
    QTest::keyClick(&panel, Qt::Key_Escape);
    // Escape goes back to 5, the value when this second drag began, and not to the 0 from before
    // the first. The restored value is signalled like any other change.
    EXPECT_EQ(changed.last().at(1).toInt(), 5);
    EXPECT_EQ(undo.size(), 1);
    // Escape ends the picking as well as the drag, while a release leaves the picker armed.
    EXPECT_FALSE(picker->isChecked());
}

TEST(ColorPanelWheel, TheIconVeilsThreeQuartersAndLeavesTheLowerRightClear)
{
    for (qreal ratio : { 1.0, 2.0 }) {
        SCOPED_TRACE(ratio);
        const QPixmap icon = ColorPanel::wheelIcon(ratio);
        // The icon is 26 logical pixels wide, but QPixmap::width() counts device pixels: 26 at
        // ratio 1 and 52 at ratio 2. A reference wheel of the same side lets the two images be
        // compared pixel by pixel.
        const int side = int(26 * ratio);
        ASSERT_EQ(icon.width(), side);
        EXPECT_EQ(icon.devicePixelRatio(), ratio);
        const QImage wheel = *ImageIO2::toQImage(CIELABColorWheel::instance().makeColorWheel(side, false));
        const QImage drawn = icon.toImage();
        // A point well inside each quarter, away from the lines.
        const QPoint clear(side * 7 / 10, side * 7 / 10);
        const QPoint veiled(side * 3 / 10, side * 3 / 10);
        // Sum of the three channel differences, from 0 for equal colours to 765 for black against
        // white. Up to 6 passes as rounding in the drawing, and more than 30 has to be the veil.
        const auto distance = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        };
        EXPECT_LE(distance(drawn.pixel(clear), wheel.pixel(clear)), 6);
        EXPECT_GT(distance(drawn.pixel(veiled), wheel.pixel(veiled)), 30);
    }
}

// A colour converter as the window's own is built: eight channel sliders
// keyed 0 to 7, reported together under one key.
class EightChannels : public ParameterControl
{
public:
    EightChannels()
    {
        auto* layout = new QVBoxLayout(this);
        for (int channel = 0; channel < 8; ++channel) {
            // The channel number doubles as the slider's parameter key, so the handler below can
            // file the value by key without knowing which slider sent it.
            auto* slider = new IntSliderControl(channel, QString::number(channel), QString(), -100, 100, -1);
            layout->addWidget(slider);
            connect(slider, &ParameterControl::ValueChanged, this, [this](int key, const QVariant& value) {
                values[key] = value.toInt();
            });
        }
    }
    QVector<int> GetParameterKeys() const override { return { fourCharCode("BWcc") }; }
    // Values set from outside are ignored, so the table below changes only through the sliders.
    void SetValueWithKey(int, QVariant) override {}
    // Latest value by channel. A channel that never changed has no entry, and value() then returns
    // 0.
    QHash<int, int> values;
};

TEST_F(ColorPanelTest, TheSensitivityPickerDragsTheConvertersChannelsOfThePickedHue)
{
    auto* converter = new EightChannels;
    // Built by hand because make() has no way to pass a converter. The black and white mode is set
    // before showing, since the sensitivity group is hidden in colour mode.
    panel_ = std::make_unique<ColorPanel>(&window_, nullptr, converter, false);
    panel_->setExpanded(true, false);
    panel_->setFilterMode(fourCharCode("e4bw"));
    panel_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
    PreviewHuePicker eyedropper;
    eyedropper.start = [](int) { return true; };
    eyedropper.isPicking = [] { return false; };
    eyedropper.pickedHue = [] { return 115.0 / 360; };
    panel_->setHuePicker(&eyedropper);
    QToolButton* picker = panel_->sensitivityPickerButton();
    ASSERT_TRUE(picker->isVisibleTo(panel_.get()));
    QTest::mouseClick(picker, Qt::LeftButton);
    emit eyedropper.finished(true);
    ASSERT_TRUE(panel_->pickDrag()->isDragging());
    // 115 degrees: green 11/12 and yellow 1/12 for the converter; 12 px up.
    const QPoint start = QCursor::pos();
    UiInput::mouseAtScreen(panel_.get(), QEvent::MouseMove, start - QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
    // The shares fit yellow at 60 and green at 120 degrees: (115 - 60) / 60 = 11/12 for green.
    // Over 12 pixels that makes 11 for green and 1 for yellow, so the whole movement is shared out
    // without rounding.
    EXPECT_EQ(converter->values.value(2), 11); // greens
    EXPECT_EQ(converter->values.value(1), 1);  // yellows
    QSignalSpy undo(panel_->rollUp(), SIGNAL(AddUndoStep(QVariant)));
    UiInput::mouseAtScreen(panel_.get(), QEvent::MouseButtonRelease, start - QPoint(0, 12), Qt::LeftButton,
                           Qt::NoButton);
    ASSERT_EQ(undo.size(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Adjusted Sensitivity"));
}

} // namespace
