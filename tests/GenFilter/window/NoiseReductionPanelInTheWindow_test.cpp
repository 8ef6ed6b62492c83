// The noise-reduction panel inside the real main window: one reload however
// many keys change, refreshes that send nothing, the mode switch and its
// undo text, what is shown per mode, the switch key, and a profile preset
// refused where a plug-in host cannot run profile mode.
#include "BFRollUpControl.h"
#include "BFRollUpMonitor.h"
#include "CameraProfileFiles.h"
#include "CheckboxControl.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FilterHost.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LvMessageBox.h"
#include "MediaItemsSelectionModel.h"
#include "NoiseReductionPanel.h"
#include "NoiseReductionParameterControl.h"
#include "NoiseReductionPresetManager.h"
#include "PanelPresetMenu.h"
#include "PartialPreset.h"
#include "PicklistWidget.h"
#include "PresetEditor.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "SliderEditBox.h"
#include "TestCameraProfiles.h"
#include "TestItems.h"
#include "Undoer.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The mode's parameter key. Its values are not picklist positions: picking index 0, Profile,
// writes 1, while a photograph handled manually reads 2.
const int Type = fourCharCode("CFtp");
// Belongs to manual mode: its slider is hidden once Profile is picked.
const int Brightness = fourCharCode("CFds");
const int Detail = fourCharCode("CFdd");
// Belongs to profile mode: its slider is hidden for a JPEG and appears, disabled, when Profile is
// picked without a camera.
const int Luminance = fourCharCode("NPlm");

// A factory camera-profile store in folder that supports one camera, the
// Pentax K-3.
bool writePentaxProfiles(const QTemporaryDir& folder)
{
    using namespace CameraProfileFiles;
    const QString sources = folder.filePath(QStringLiteral("sources"));
    // Stops at the first step that fails, so the database is not built from an incomplete set of
    // sources.
    if (!folder.isValid()
        || !writeFile(sources + QStringLiteral("/k3.cameraProfile"),
                      profileXml({ { "Pentax", "K-3" } }, QStringLiteral("Pentax K-3"), QStringLiteral("Standard")))
        || !writeFile(sources + QStringLiteral("/DCP/k3.dcp"),
                      dcpBytes(QStringLiteral("Pentax K-3"), QStringLiteral("Standard"))))
        return false;
    // Local to this function, so it is gone before a test opens the finished store in the same
    // folder through a manager of its own.
    CameraProfileManager builder(QStringLiteral("noise-profiles-builder"));
    builder.initialize(folder.path());
    // rebuildFactoryDatabase reports success as 0, which is turned into true here.
    return builder.rebuildFactoryDatabase(sources, sources) == 0;
}

// Stands in for a plug-in host. Once installed, its launch mode is what tells the panel that
// profile mode cannot be offered.
class PluginHost : public FilterHost
{
public:
    int launchMode() const override { return PluginServer; }
    std::shared_ptr<const MediaParams> mainWindowParameters() const override { return nullptr; }
};

// Puts the real panel into a real window over a two-photograph model. Tests drive the control and
// then look at the item's parameters, the undo steps or what the panel shows. Many refreshes are
// deferred, so a short qWait comes between a change and the check of its effect on the panel.
class NoiseReductionPanelInTheWindow : public ::testing::Test
{
protected:
    // gtest runs this before it constructs the first fixture object, so the parameters are
    // registered by the time the window and panel are made.
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        // Has to exist before the panel is built and before instance() is used below.
        BFRollUpMonitor::create(nullptr);
        // Two photographs, so that a test can change the current one.
        for (const char* name : { "a.jpg", "b.jpg" }) {
            auto item = makeItem(QStringLiteral("/noise/"), QLatin1String(name));
            item->setFilled(true);
            items_ << item;
            model_.appendMediaItem(item);
        }
        selection_ = qobject_cast<MediaItemsSelectionModel*>(model_.selectionModel());
        attachWindow(window_, model_, undoer_);
        BFRollUpMonitor::instance()->setModel(&model_);
        manager_.load(false, QString(), QString());
        panel_ = new NoiseReductionPanel(&window_);
        // Starts collapsed, so each test decides when the panel opens and can count the reloads
        // from there.
        panel_->setExpanded(false);
        panel_->setModels(&model_, &editor_, &manager_);
        // Done after setModels, so the panel already has its model when the first photograph
        // becomes current.
        selection_->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
        control_ = panel_->control();
    }

    // Uninstalling the host keeps a plug-in test from affecting the next one. The panel is deleted
    // while the monitor and its parent window still exist; deleting it also takes it off the
    // window's children, so the window does not delete it again.
    void TearDown() override
    {
        FilterHost::install(nullptr);
        delete panel_;
        BFRollUpMonitor::destroy();
    }

    SimpleMediaItemsModel model_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    MediaItemsSelectionModel* selection_ = nullptr;
    Undoer undoer_;
    FilterWindow window_ { nullptr, nullptr };
    NoiseReductionPresetManager manager_;
    PresetEditor editor_;
    NoiseReductionPanel* panel_ = nullptr;
    // Borrowed from panel_ and not valid after TearDown deletes it.
    NoiseReductionParameterControl* control_ = nullptr;
};

TEST_F(NoiseReductionPanelInTheWindow, OpeningReloadsOnceAndAllTwelveKeysReloadOnce)
{
    EXPECT_EQ(control_->GetParameterKeys().size(), 12);
    // The panel's on/off key belongs to the switch in the roll-up header, so it is not among the
    // control's twelve.
    EXPECT_EQ(panel_->rollUp()->toggle()->GetParameterKeys(), QVector<int>{ fourCharCode("CFnr") });
    EXPECT_FALSE(control_->GetParameterKeys().contains(fourCharCode("CFnr")));
    const int before = control_->syncCount();
    // Collapsed, image changes reload nothing.
    selection_->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::ClearAndSelect);
    // Gives a queued refresh the chance to run; without it the unchanged count would prove
    // nothing.
    QTest::qWait(1);
    EXPECT_EQ(control_->syncCount(), before);
    panel_->setExpanded(true);
    // Checked without a wait, so opening has to reload at once and not in a later turn of the
    // event loop.
    EXPECT_EQ(control_->syncCount(), before + 1);

    QSignalSpy changed(control_, &ParameterControl::ValueChanged);
    QSignalSpy undo(control_, SIGNAL(AddUndoStep(QVariant)));
    // Twelve calls here and one more for the switch's key ask for a refresh thirteen times, yet
    // the count may rise by one: before + 1 from opening becomes before + 2.
    for (int key : control_->GetParameterKeys())
        control_->SetValueWithKey(key, QVariant());
    control_->SetValueWithKey(fourCharCode("CFnr"), true);
    QTest::qWait(1);
    EXPECT_EQ(control_->syncCount(), before + 2);
    // The refresh pushes values into the sliders silently.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(undo.count(), 0);
    panel_->setExpanded(false);
    EXPECT_EQ(control_->syncCount(), before + 2);
}

TEST_F(NoiseReductionPanelInTheWindow, AJpegIsDenoisedByHandWithTheProfileModeUnavailable)
{
    panel_->setExpanded(true);
    // Not a raw file: manual mode, no profile mode to choose.
    EXPECT_EQ(control_->modePicklist()->currentData().toInt(), 2);
    // Profiles need a raw file, so for a JPEG the list is disabled and the warning explains why.
    EXPECT_FALSE(control_->modePicklist()->isEnabled());
    EXPECT_FALSE(control_->unavailableWarning()->isHidden());
    EXPECT_TRUE(control_->isoWarning()->isHidden());
    EXPECT_TRUE(control_->cameraRow()->isHidden());
    EXPECT_TRUE(control_->hotPixelsHeader()->isHidden());
    EXPECT_TRUE(control_->sliderForKey(Luminance)->isHidden());
    EXPECT_FALSE(control_->sliderForKey(Brightness)->isHidden());
    // Detail works only once Brightness is above 0.
    EXPECT_FALSE(control_->sliderForKey(Detail)->isEnabled());
    // Emitting the slider's own signal takes the path of a user's drag without needing mouse
    // positions.
    emit control_->sliderForKey(Brightness)->ValueChanged(Brightness, 30);
    // The value is written through the signal, but Detail is enabled by the refresh that follows,
    // which needs a turn of the event loop.
    QTest::qWait(1);
    EXPECT_EQ(items_.at(0)->params().value(Brightness).toInt(), 30);
    EXPECT_TRUE(control_->sliderForKey(Detail)->isEnabled());
}

// The manual Brightness slider's step goes by the slider's own name: the
// History's row and the Edit menu say "Brightness" as the panel does, not
// the parameter's registered "Denoise Brightness".
TEST_F(NoiseReductionPanelInTheWindow, ASlidersStepIsNamedAsThePanelLabelsTheSlider)
{
    panel_->setExpanded(true);
    // sliderForKey returns a more general control type; the label and the edit box need the
    // concrete slider.
    auto* slider = qobject_cast<SliderControl*>(control_->sliderForKey(Brightness));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->labelText(), QStringLiteral("Brightness"));
    slider->editBox()->setFocus();
    // With the old text selected, the typed 25 replaces it instead of being added to it.
    slider->editBox()->selectAll();
    QTest::keyClicks(slider->editBox(), QStringLiteral("25"));
    QTest::keyClick(slider->editBox(), Qt::Key_Return);
    ASSERT_EQ(items_.at(0)->params().value(Brightness).toInt(), 25);
    const auto entries = items_.at(0)->history().entries().list;
    ASSERT_FALSE(entries.isEmpty());
    // The description has three parts separated by semicolons: the name, the difference and the
    // new value. Going from 0 to 25 gives +25 and 25.
    EXPECT_EQ(entries.last().description, QStringLiteral("Brightness;+25;25"));
    // The menu takes just the name from the description and leaves out the two numbers.
    EXPECT_EQ(window_.undoCommandText(true), QStringLiteral("Undo Brightness"));
}

TEST_F(NoiseReductionPanelInTheWindow, PickingAModeWritesItWithItsUndoText)
{
    panel_->setExpanded(true);
    QSignalSpy changed(control_, &ParameterControl::ValueChanged);
    QSignalSpy undo(control_, SIGNAL(AddUndoStep(QVariant)));
    control_->modePicklist()->editCurrentIndex(0); // "Profile"
    // Exactly one signal, so the refresh that follows from the new mode must not send the value
    // again.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), Type);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 1);
    ASSERT_EQ(undo.count(), 1);
    // The middle part, where a slider has its difference, is empty because a mode has none.
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Noise Reduction;;Profile"));
    EXPECT_EQ(items_.at(0)->params().value(Type).toInt(), 1);
    QTest::qWait(1);
    // Profile mode without a camera: the camera reads None and its sliders
    // are shown but off.
    EXPECT_FALSE(control_->cameraRow()->isHidden());
    EXPECT_FALSE(control_->sliderForKey(Luminance)->isHidden());
    EXPECT_FALSE(control_->sliderForKey(Luminance)->isEnabled());
    EXPECT_TRUE(control_->sliderForKey(Brightness)->isHidden());
    control_->modePicklist()->editCurrentIndex(1);
    // The spy keeps earlier signals, so the second pick is entry 1.
    EXPECT_EQ(undo.at(1).at(0).toString(), QStringLiteral("Noise Reduction;;Manual"));
    QTest::qWait(1);
    EXPECT_TRUE(control_->cameraRow()->isHidden());
    EXPECT_TRUE(control_->fineTextureHeader()->isHidden());
}

TEST_F(NoiseReductionPanelInTheWindow, APluginHostRefusesAProfilePresetAndUnchecksIt)
{
    PluginHost host;
    // Installed before the panel opens, so that the opening refresh already sees the plug-in
    // launch mode.
    FilterHost::install(&host);
    panel_->setExpanded(true);
    auto* preset = qobject_cast<PartialPreset*>(manager_.createPreset(true));
    MediaParams values;
    // The preset holds the mode alone, so a refusal can only come from asking for profile mode.
    values.setValue(Type, 1);
    preset->captureValues(values);
    // Checked beforehand as a click in the menu would do, so that the later unchecked state shows
    // the refusal took it back.
    preset->action()->setChecked(true);
    QStringList boxes;
    // Answers the message box from code, so the test does not wait for a user, and notes its text.
    // The former answerer is put back after the call because this lambda refers to the local list.
    const auto previous = LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        boxes << box.text();
        box.button(QMessageBox::Ok)->click();
    });
    const int steps = undoer_.undoCount();
    control_->presetMenu()->applyPreset(preset->action());
    LvMessageBox::setAnswerer(previous);
    EXPECT_EQ(boxes, QStringList{ QStringLiteral("Profile mode not available") });
    EXPECT_FALSE(preset->action()->isChecked());
    // A refusal leaves no trace: no undo step and, below, no profile mode in the photograph's
    // parameters.
    EXPECT_EQ(undoer_.undoCount(), steps);
    EXPECT_NE(items_.at(0)->params().value(Type).toInt(), 1);
    // In the plug-in host the mode row is not offered at all.
    EXPECT_TRUE(control_->modePicklist()->isHidden());
    EXPECT_TRUE(control_->unavailableWarning()->isHidden());
}

// The camera menu opened while the camera profiles load waits for none of
// it: it fills with their supported cameras, by make, once they have loaded.
TEST_F(NoiseReductionPanelInTheWindow, TheCameraMenuFillsOnceTheProfilesHaveLoaded)
{
    // Declared before the manager, so it is destroyed after it and the files stay in place while
    // the manager lives.
    QTemporaryDir folder;
    ASSERT_TRUE(writePentaxProfiles(folder));
    CameraProfileManager profiles(QStringLiteral("noise-menu"));
    const ProfilesInstalled installed(profiles);
    // Taken before initialize, so the background load cannot start until release() and the menu is
    // sure to be opened too early.
    HeldBackgroundPool held;
    profiles.initialize(folder.path());

    QMenu* menu = control_->cameraMenu();
    emit menu->aboutToShow();
    // Right after opening the menu must be empty, which shows that it did not wait for the load.
    EXPECT_TRUE(menu->actions().isEmpty());
    EXPECT_FALSE(profiles.isLoaded()) << "the interface thread loaded the profiles";
    held.release();
    // Keeps the event loop running while it waits, so the finished load can reach the menu.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->actions().isEmpty(); }, 10000));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Pentax"));
    QMenu* models = menu->actions().first()->menu();
    ASSERT_NE(models, nullptr);
    ASSERT_EQ(models->actions().size(), 1);
    // The entry carries the full camera name as its data, make included, although it sits in the
    // make's own submenu.
    EXPECT_EQ(models->actions().first()->data().toString(), QStringLiteral("Pentax K-3"));
    // Had the watchdog let the pool go first, the empty menu above would not show what opening it
    // during a load does.
    EXPECT_FALSE(held.releasedByWatchdog());
}

// Built while the profiles are there, the control lists the cameras
// without waiting for its menu to open: the first click finds them.
TEST_F(NoiseReductionPanelInTheWindow, TheCameraMenuIsListedBeforeItFirstOpens)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writePentaxProfiles(folder));
    CameraProfileManager profiles(QStringLiteral("noise-early"));
    const ProfilesInstalled installed(profiles);
    profiles.initialize(folder.path());

    // A control of its own, because the fixture's was built in SetUp, before these profiles were
    // installed.
    NoiseReductionParameterControl control;
    QMenu* menu = control.cameraMenu();
    // aboutToShow is not emitted in this test, so entries that appear come from the control's own
    // listing.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->actions().isEmpty(); }, 10000));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Pentax"));
}

TEST_F(NoiseReductionPanelInTheWindow, TheShortcutDefaultsToCtrl3)
{
    // Looked up by the identifier that ends in the panel's name; the panel was built in SetUp.
    QAction* action = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("toggleControlPanel-Noise Reduction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_3));
}

} // namespace
