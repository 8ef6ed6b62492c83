// The adjustment panels' base registers every control it places, and the
// preset group box lays its controls out.
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "ParameterControlPanel.h"
#include "PresetGroupbox.h"
#include "SharedSettings.h"
#include "StandardGroupBox.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// A window that notes each registered control with its shared flag, in the order of the calls. The
// rest of the interface does nothing or returns defaults.
class RecordingWindow : public EditWindowServices
{
public:
    void registerParameterControl(ParameterControl* control, bool shared) override
    {
        registered.append({control, shared});
    }
    void beginParameterPreview() override {}
    void endParameterPreview() override {}
    void acceptParameterPreview() override {}
    MediaParams currentParameters() const override { return MediaParams(); }
    void showUIActionNotification(const QString&, int) override {}

    QList<QPair<ParameterControl*, bool>> registered;
};

// The sliders here share one key, since the tests look at where a control is placed and not at its
// parameter.
constexpr int kAmount = fourCharCode("tsPa");

TEST(ParameterControlPanel, EveryPlacedControlIsRegisteredWithTheWindow)
{
    SharedSettings().clear();
    RecordingWindow window;
    ParameterControlPanel panel(&window, QStringLiteral("Vignette"), QStringLiteral("Vignette"));
    EXPECT_EQ(panel.objectName(), QStringLiteral("ControlPanel-Vignette"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    panel.setContentWidget(content);

    auto* amount = new IntSliderControl(kAmount, QStringLiteral("Amount"), QString(), -100, 100, -1);
    panel.addControl(amount, layout, true);
    ASSERT_EQ(window.registered.size(), 1);
    EXPECT_EQ(window.registered.at(0).first, amount);
    // The last argument of addControl reaches the window as the shared flag.
    EXPECT_TRUE(window.registered.at(0).second);
    EXPECT_EQ(layout->indexOf(amount), 0);

    // Into a revealable section whose box is unchecked: placed hidden.
    auto* header = new QWidget(content);
    auto* box = new QGroupBox(content);
    box->setCheckable(true);
    box->setChecked(false);
    box->setProperty("Revealable", true);
    // The box needs a layout of its own, which takes the controls added to the section.
    new QVBoxLayout(box);
    StandardGroupBox section(header, box);
    auto* size = new IntSliderControl(kAmount, QStringLiteral("Size"), QString(), 0, 100, -1);
    panel.addControlToGroupBox(size, &section, false);
    EXPECT_EQ(window.registered.size(), 2);
    EXPECT_EQ(size->parentWidget(), box);
    // isHidden looks at the widget's own flag, so the check works although the panel is never
    // shown.
    EXPECT_TRUE(size->isHidden());
    box->setChecked(true);
    auto* shown = new QWidget;
    // The static helper places a widget without registering it, which is why the count below is 3
    // and not 4. The box is checked by now, so the widget stays visible.
    ParameterControlPanel::addToGroupBox(shown, &section);
    EXPECT_FALSE(shown->isHidden());

    // Into a preset group, in its disclosure part.
    PresetGroupbox presets(fourCharCode("tsPr"), 0, &window, QStringLiteral("Style"), QString(), QStringLiteral("style"),
                           1, 0, true);
    auto* roundness = new IntSliderControl(kAmount, QStringLiteral("Roundness"), QString(), -100, 100, -1);
    panel.addControlToPresetGroup(roundness, &presets, false);
    EXPECT_EQ(window.registered.size(), 3);
    EXPECT_EQ(presets.controls(), QList<ParameterControl*>{roundness});
    EXPECT_TRUE(presets.disclosureWidget()->isAncestorOf(roundness));
    // The group answers for its own key alone and not for that of the slider inside it.
    EXPECT_EQ(presets.GetParameterKeys(), QVector<int>{fourCharCode("tsPr")});
    // A value set quietly still marks the preset as modified.
    roundness->setValueQuietly(12);
    EXPECT_TRUE(presets.isModified());
    SharedSettings().clear();
}

TEST(ParameterControlPanel, WithoutAWindowTheControlIsStillPlaced)
{
    SharedSettings().clear();
    // An empty function means that no window can be found either, so a leftover from another test
    // cannot step in.
    EditWindowServices::install({});
    ParameterControlPanel panel(nullptr, QStringLiteral("Alone"), QStringLiteral("Alone"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    panel.setContentWidget(content);
    auto* control = new IntSliderControl(kAmount, QStringLiteral("Amount"), QString(), -100, 100, -1);
    panel.addControl(control, layout, false);
    EXPECT_EQ(layout->indexOf(control), 0);
    // The installed window is found when none was given.
    RecordingWindow window;
    // The panel was built before this window was installed, so the lookup has to happen when a
    // control is added.
    EditWindowServices::install([&window] { return &window; });
    panel.addControl(new IntSliderControl(kAmount, QStringLiteral("Other"), QString(), 0, 1, -1), layout, false);
    EXPECT_EQ(window.registered.size(), 1);
    // The installed function refers to the local window, so it is taken back before that window
    // goes out of scope.
    EditWindowServices::install({});
    SharedSettings().clear();
}

} // namespace
