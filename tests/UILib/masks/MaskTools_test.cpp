// The mask display options: what each mode does to the stored options and
// to the sliders, the ranges the stored values are read with, and the two
// flavours' separate keys.
#include "MaskTools.h"

#include "ActionCheckBox.h"
#include "EditWindowServices.h"
#include "IntSliderControl.h"
#include "PicklistWidget.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "UiGrab.h"

#include <QAction>
#include <QWidget>

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Every slider move or mode picked here is written to persistent settings, so the whole
// FilterDialog group goes before and after each test; a leftover value would otherwise decide what
// the next test loads.
class MaskToolsTest : public ::testing::Test
{
protected:
    void SetUp() override { SharedSettings().remove(QStringLiteral("FilterDialog")); }
    void TearDown() override { SharedSettings().remove(QStringLiteral("FilterDialog")); }

    // Takes the mode's number, not its place in the list: findData turns it into the index. The
    // pick is made as a user's edit, which stores the mode and, as a later test counts, refreshes
    // the thumbnail.
    static void pickMode(MaskTools& tools, int mode)
    {
        PicklistWidget* modes = tools.modePicklist();
        modes->editCurrentIndex(modes->findData(mode));
    }
};

TEST_F(MaskToolsTest, EachModeSetsTheOptionsAndTheSliders)
{
    const struct
    {
        int mode;
        bool greyscaleAfter;
        bool colourOptionEnabled;
        bool hue, greyscale, hueOpacity, greyscaleOpacity; // enabled
        // The hue slider counts degrees of a 360-degree circle, the other three count percent.
        int shown[4];                                      // hue, greyscale, hue opacity, greyscale opacity
    } cases[] = {
        { 1, true, false, false, false, false, false, { 100, 100, 100, 100 } },
        { 2, false, false, true, false, true, false, { 90, 100, 40, 100 } },
        { 3, false, false, true, false, true, false, { 90, 100, 40, 100 } },
        { 4, true, false, false, false, false, true, { 100, 100, 100, 80 } },
        { 0, false, true, true, true, true, true, { 90, 60, 40, 80 } },
    };
    for (const auto& c : cases) {
        // The black and white choice outlives a change of mode. Without this, the last row would
        // start with the true left by mode 4 and fail its expected false.
        SharedSettings().remove(QStringLiteral("FilterDialog"));
        MaskTools tools(false);
        // The setters can be called through a const reference because they write to the stored
        // settings, not to this object.
        const MaskDisplaySettings& options = tools.settings();
        options.setHue(0.25f);
        options.setGreyLevel(0.6f);
        options.setHueOpacity(0.4f);
        options.setGreyscaleOpacity(0.8f);
        // The values above were set without touching the controls, so the sliders have to be
        // loaded from the store before the mode is picked.
        tools.loadOptions();
        pickMode(tools, c.mode);
        EXPECT_EQ(options.mode(), c.mode);
        EXPECT_EQ(options.isGreyscale(), c.greyscaleAfter) << c.mode;
        EXPECT_EQ(tools.colorOptionPicklist()->isEnabled(), c.colourOptionEnabled) << c.mode;
        IntSliderControl* sliders[4] = { tools.hueSlider(), tools.greyscaleSlider(), tools.hueOpacitySlider(),
                                         tools.greyscaleOpacitySlider() };
        const bool enabled[4] = { c.hue, c.greyscale, c.hueOpacity, c.greyscaleOpacity };
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(sliders[i]->isEnabled(), enabled[i]) << c.mode << " slider " << i;
            // An enabled slider shows its stored value: hue 0.25 * 360 = 90, grey level 0.6 * 100
            // = 60. A disabled one shows 100 whatever is stored, so mode 1 shows a hue of 100
            // although 0.25 was set.
            EXPECT_EQ(sliders[i]->sliderValue(), c.shown[i]) << c.mode << " slider " << i;
        }
    }
}

TEST_F(MaskToolsTest, OverlayAfterMaskOnlyKeepsBlackAndWhiteAndTheStoredValues)
{
    MaskTools tools(false);
    tools.settings().setGreyLevel(0.5f);
    tools.loadOptions();
    pickMode(tools, 1);
    pickMode(tools, 0);
    // Mode 1 switched black and white on and mode 0 leaves it so, whereas mode 0 picked on fresh
    // settings has it off.
    EXPECT_TRUE(tools.settings().isGreyscale());
    EXPECT_TRUE(tools.greyscaleSlider()->isEnabled());
    // Mode 1 only showed 100 on the disabled slider; the stored 0.5 was not overwritten and comes
    // back as 50.
    EXPECT_EQ(tools.greyscaleSlider()->sliderValue(), 50);
    // Black and white shows the grey pair of sliders.
    EXPECT_TRUE(tools.greyscaleSlider()->isVisibleTo(tools.content()));
    // The content is not shown in this test, so isVisible would be false for both sliders;
    // isVisibleTo tells what would appear if it were.
    EXPECT_FALSE(tools.hueSlider()->isVisibleTo(tools.content()));
    tools.content()->adjustSize();
    tools.content()->grab().save(UiGrab::keptPath(QStringLiteral("mask-options")));
}

TEST_F(MaskToolsTest, SliderValuesAreStoredAsFractionsAndStrayValuesReadAsTheirFallback)
{
    MaskTools tools(false);
    tools.loadOptions();
    // Quiet or not, the new value reaches the settings: 180 / 360 = 0.5 for the hue, 70 / 100 =
    // 0.7 for the opacity.
    tools.hueSlider()->setValueQuietly(180);
    tools.greyscaleSlider()->setValueQuietly(50);
    tools.hueOpacitySlider()->setValueQuietly(70);
    EXPECT_FLOAT_EQ(tools.settings().hue(), 0.5f);
    EXPECT_FLOAT_EQ(tools.settings().greyLevel(), 0.5f);
    EXPECT_FLOAT_EQ(tools.settings().hueOpacity(), 0.7f);
    const DisplayParams::ColorRangeOverlay overlay = tools.settings().overlay();
    EXPECT_FLOAT_EQ(overlay.hue, 0.5f);
    EXPECT_FLOAT_EQ(overlay.colorOpacity, 0.7f);

    // Written past the setters, which would refuse them: a mode that does not exist, an opacity
    // above 1 and a text in place of a number.
    SharedSettings settings;
    settings.setValue(QStringLiteral("FilterDialog/maskMode"), 7);
    settings.setValue(QStringLiteral("FilterDialog/maskHueOpacity"), 3.5);
    settings.setValue(QStringLiteral("FilterDialog/maskGreyscale"), QStringLiteral("grey"));
    settings.sync();
    // The getters read the store at each call and check what they find. A stray value is replaced
    // by that option's own fallback, not clamped: 3.5 reads as 0.3, not as 1.
    EXPECT_EQ(tools.settings().mode(), 0);
    EXPECT_FLOAT_EQ(tools.settings().hueOpacity(), 0.3f);
    EXPECT_FLOAT_EQ(tools.settings().greyLevel(), 1.0f);
    tools.loadOptions();
    EXPECT_EQ(tools.modePicklist()->currentData().toInt(), 0);
    // Setters leave values outside 0..1 alone.
    tools.settings().setHue(2.0f);
    // The 2.0 is dropped, not cut to 1.0, so the 0.5 from the slider at 180 degrees still stands.
    EXPECT_FLOAT_EQ(tools.settings().hue(), 0.5f);
}

TEST_F(MaskToolsTest, TheOverlayFlavourHasItsOwnTitleAndKeysAndNoShowMask)
{
    MaskTools mask(false);
    MaskTools overlay(true);
    EXPECT_NE(mask.showMaskCheckBox(), nullptr);
    // Code shared by both flavours has to expect a null box here.
    EXPECT_EQ(overlay.showMaskCheckBox(), nullptr);
    QStringList titles;
    for (const QLabel* label : overlay.content()->findChildren<QLabel*>())
        titles << label->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Overlay Options:")));
    overlay.loadOptions();
    overlay.hueSlider()->setValueQuietly(90);
    EXPECT_FLOAT_EQ(overlay.settings().hue(), 0.25f);
    // The mask's key was never written, so this is the fallback for the hue.
    EXPECT_FLOAT_EQ(mask.settings().hue(), 0.0f);
    EXPECT_TRUE(SharedSettings().contains(QStringLiteral("FilterDialog/overlayHue")));
    // Reading a fallback must not store it.
    EXPECT_FALSE(SharedSettings().contains(QStringLiteral("FilterDialog/maskHue")));
}

// The brush makes its "Show Mask" after its mask tools: until it puts it in,
// the box shows no action at all, not the one another window registered.
TEST_F(MaskToolsTest, TheShowMaskBoxFollowsOnlyTheActionPutIn)
{
    QWidget otherWindow;
    auto* others = new QAction(QStringLiteral("Show Mask"), &otherWindow);
    others->setCheckable(true);
    // If this registration failed, the box would have no foreign action to pick up and the checks
    // below would prove nothing.
    ASSERT_NE(ShortcutManager::instance()->addWindowAction(QStringLiteral("showMask"), QStringLiteral("Show Mask"),
                                                           {}, others),
              nullptr);
    // Made after the registration on purpose: a box that looked its action up by name would find
    // the other window's now.
    MaskTools mask(false);
    ActionCheckBox* box = mask.showMaskCheckBox();
    EXPECT_EQ(box->action(), nullptr);
    others->setChecked(true);
    EXPECT_FALSE(box->isChecked());

    QAction own(QStringLiteral("Show Mask"), nullptr);
    own.setCheckable(true);
    mask.setShowMaskAction(&own);
    EXPECT_EQ(box->action(), &own);
    own.setChecked(true);
    EXPECT_TRUE(box->isChecked());
    others->setChecked(false);
    EXPECT_TRUE(box->isChecked());
}

// The options are one truth: what a slider stores is at once in the global
// display part every edit shares, for its own side only; a window's start
// loads both sides from the stored settings.
// A colour-option edit, a mode edit and the end of a slider drag each ask the
// window once for the current image's thumbnail again.
TEST_F(MaskToolsTest, EditsAndTheEndOfASlideRefreshTheThumbnail)
{
    // Stands in for the edit window: it counts the thumbnail requests and ignores everything else.
    struct CountingWindow : EditWindowServices
    {
        void registerParameterControl(ParameterControl*, bool) override {}
        void beginParameterPreview() override {}
        void endParameterPreview() override {}
        void acceptParameterPreview() override {}
        MediaParams currentParameters() const override { return {}; }
        void showUIActionNotification(const QString&, int) override {}
        void refreshCurrentThumbnail() override { ++refreshes; }
        int refreshes = 0;
    } window;
    EditWindowServices::install([&window] { return &window; });
    MaskTools tools(false);
    tools.loadOptions();
    PicklistWidget* colour = tools.colorOptionPicklist();
    // Picks the opposite of the loaded choice, so the edit is a real change whichever one was
    // loaded.
    colour->editCurrentIndex(colour->findData(!colour->currentData().toBool()));
    // Exactly one also shows that loadOptions asked for no refresh.
    EXPECT_EQ(window.refreshes, 1);
    pickMode(tools, 2);
    EXPECT_EQ(window.refreshes, 2);
    // Emitted by hand as the end of a drag; the slider's value does not change.
    emit tools.hueSlider()->AddUndoStep(QVariant(QStringLiteral("Hue;;Changed")));
    EXPECT_EQ(window.refreshes, 3);
    // The installed function refers to a local window, so it must not outlast this test.
    EditWindowServices::install({});
}

TEST_F(MaskToolsTest, AnEditedOptionReachesTheSharedDisplayOfItsSideOnly)
{
    // The display part is global to the process and may hold another test's values; loading the
    // emptied settings gives a known start.
    MaskDisplaySettings::loadIntoDisplay();
    const DisplayParams::ColorRangeOverlay overlayBefore = DisplayParams().overlayDisplay();
    MaskTools tools(false);
    tools.loadOptions();
    tools.hueSlider()->setValueQuietly(120);
    pickMode(tools, 3);
    // Made after the edits, yet it sees them, and it also follows the later reload, because the
    // display part is shared and not its own.
    const DisplayParams anEdit;
    EXPECT_FLOAT_EQ(anEdit.maskDisplay().hue, 1.0f / 3.0f);
    EXPECT_EQ(anEdit.maskDisplay().mode, 3);
    EXPECT_EQ(anEdit.overlayDisplay(), overlayBefore);

    SharedSettings settings;
    settings.setValue(QStringLiteral("FilterDialog/overlayHue"), 0.5);
    settings.setValue(QStringLiteral("FilterDialog/overlayMode"), 9);
    settings.setValue(QStringLiteral("FilterDialog/maskHueOpacity"), 0.9);
    settings.sync();
    // Loads both sides with the same checks as the getters: the overlay mode 9 becomes 0, while
    // the valid 0.5 and 0.9 pass through.
    MaskDisplaySettings::loadIntoDisplay();
    EXPECT_FLOAT_EQ(anEdit.overlayDisplay().hue, 0.5f);
    EXPECT_EQ(anEdit.overlayDisplay().mode, 0);
    EXPECT_FLOAT_EQ(anEdit.maskDisplay().colorOpacity, 0.9f);
    EXPECT_EQ(MaskDisplaySettings(true).overlay(), anEdit.overlayDisplay());
    // TearDown empties only the settings. The shared display has to be reloaded after the removal,
    // or the values above would stay in it for later tests.
    SharedSettings().remove(QStringLiteral("FilterDialog"));
    MaskDisplaySettings::loadIntoDisplay();
}

} // namespace
