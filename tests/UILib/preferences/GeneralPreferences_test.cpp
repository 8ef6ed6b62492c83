// The "General" page over the shared settings of the test's home: what it
// shows with nothing stored, which keys a hide writes always and which only
// when changed (each then with its signal), the history and delay vectors,
// the restart prompt, and Reset to Defaults leaving the consent alone.
#include "GeneralPreferences.h"
#include "LvMessageBox.h"
#include "PicklistWidget.h"
#include "Preferences.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The tests build their own pages. A page shows the stored values when shown and writes them back
// when hidden, so show() and hide() frame most of the checks.
class GeneralPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keys of the page are spread over two stores: Locale is looked up in QSettings, the
        // others in SharedSettings. Removing the group name removes every key below it, so both
        // stores start empty.
        SharedSettings().remove("FilterDialog");
        QSettings().remove("FilterDialog");
    }
    // The answerers in these tests capture locals by reference, so none may stay installed once
    // its test has returned.
    void TearDown() override { LvMessageBox::setAnswerer({}); }

    // A missing key gives an invalid QVariant, whose toBool() is false. Use isStored() where a
    // missing key and a stored false have to be told apart.
    static QVariant stored(const QString& key) { return SharedSettings().value("FilterDialog/" + key); }
    static bool isStored(const QString& key) { return SharedSettings().contains("FilterDialog/" + key); }
};

TEST_F(GeneralPage, WithNothingStoredAHideWritesOnlyTheAlwaysWrittenKeys)
{
    GeneralPreferences page(GeneralPreferences::Launch{});
    // The spies are connected before show(), so a signal sent while the page loads its values
    // would count as well.
    QSignalSpy tips(&page, &GeneralPreferences::showToolTipsChanged);
    QSignalSpy grain(&page, &GeneralPreferences::disableGrainChanged);
    QSignalSpy history(&page, &GeneralPreferences::historyMaxLinesChanged);
    page.show();
    EXPECT_EQ(page.languagePicklist()->currentIndex(), 0);
    struct Shown
    {
        const char* box;
        bool checked;
    };
    // The expected state of each box with an empty store. Some defaults are on and some off, so a
    // missing key cannot simply be read as false.
    const Shown shown[] = {
        {"appAnalyticsEnabledCheckBox", false}, {"tooltipsEnabledCheckBox", true},
        {"wholePreviewHoverEnabledCheckBox", true}, {"hoverSliderToAdjustEnabled", true},
        {"hoverCornersToNavigateEnabled", true}, {"scrollToZoomEnabled", true},
        {"scrollForBrushSizingEnabledCheckBox", true}, {"grainDisabledCheckBox", false},
        {"cancelWarningEnabledCheckBox", true}, {"quickSidecarFlushEnabledCheckBox", false},
        {"ingestDisabledCheckBox", true}, {"stripVirtualCopiesEnabledCheckbox", false},
        {"outputOnNewLayerCheckBox", true},
    };
    for (const Shown& s : shown) {
        // Asserted first, because a misspelt box name would otherwise end in a null dereference on
        // the next line.
        ASSERT_NE(page.checkBox(s.box), nullptr) << s.box;
        EXPECT_EQ(page.checkBox(s.box)->isChecked(), s.checked) << s.box;
    }
    EXPECT_EQ(page.maxLinesPicklist()->currentIndex(), 0);
    EXPECT_TRUE(page.maxLinesSpinBox()->isHidden());
    EXPECT_EQ(page.pluginEditDelaySecs()->value(), 0);
    // Hiding is what saves. Everything below checks which keys this one hide has written.
    page.hide();

    for (const char* key : {"AutoApplyPrevious", "DisableIngest", "UsnavedWarningEnabled"})
        EXPECT_TRUE(isStored(key)) << key;
    EXPECT_TRUE(QSettings().contains("FilterDialog/Locale"));
    // These settings were left at their defaults, so they must stay out of the store. A key that
    // was written here would pin today's default.
    for (const char* key : {"AnalyticsEnabled", "TooltipsEnabled", "hoverWholePreviewEnabled", "scrollToZoom",
                            "Lumivane/Disable Grain", "ForceQuickSidecarFlush", "StripVirtualCopiesEnabled",
                            "ImportLatencyMs", "Output On New Layer", "HistoryMaxLines"})
        EXPECT_FALSE(isStored(key)) << key;
    // Counts cannot be negative, so a sum of 0 means that none of the three signals came.
    EXPECT_EQ(tips.count() + grain.count() + history.count(), 0);
}

TEST_F(GeneralPage, AChangedKeyIsWrittenBeforeItsSignal)
{
    GeneralPreferences page(GeneralPreferences::Launch{});
    page.show();
    // Both flags start at the opposite of what is expected. A signal that never comes therefore
    // fails the test just as one sent before the write does.
    bool storedWhenTold = true;
    bool grainWhenTold = false;
    // The lambda runs inside the emission, so it sees the store exactly as it is when the signal
    // goes out.
    QObject::connect(&page, &GeneralPreferences::showToolTipsChanged,
                     [&] { storedWhenTold = stored("TooltipsEnabled").toBool(); });
    QObject::connect(&page, &GeneralPreferences::disableGrainChanged,
                     [&] { grainWhenTold = stored("Lumivane/Disable Grain").toBool(); });
    QSignalSpy zoom(&page, &GeneralPreferences::scrollToZoomChanged);
    QSignalSpy delay(&page, &GeneralPreferences::pluginEditDelaySecsChanged);
    page.checkBox("tooltipsEnabledCheckBox")->click();
    page.checkBox("grainDisabledCheckBox")->click();
    page.checkBox("scrollToZoomEnabled")->click();
    ASSERT_FALSE(page.checkBox("tooltipsEnabledCheckBox")->isChecked());
    ASSERT_TRUE(page.checkBox("grainDisabledCheckBox")->isChecked());
    // Shown in seconds but stored in milliseconds: 7 becomes 7000.
    page.pluginEditDelaySecs()->setValue(7);
    page.hide();
    EXPECT_FALSE(storedWhenTold);
    EXPECT_TRUE(grainWhenTold);
    ASSERT_EQ(zoom.count(), 1);
    // The signal carries the new state: the box was on by default and one click turned it off.
    EXPECT_FALSE(zoom.first().first().toBool());
    EXPECT_EQ(stored("ImportLatencyMs").toInt(), 7000);
    EXPECT_EQ(delay.count(), 1);
    // Shown again and hidden untouched: nothing more.
    page.show();
    page.hide();
    EXPECT_EQ(zoom.count(), 1);
    EXPECT_EQ(delay.count(), 1);
}

TEST_F(GeneralPage, StoredValuesAreShownClampedAndTheHistoryControlsEmitTheLength)
{
    struct Case
    {
        int stored;
        int index;
        int lines;
    };
    // 5000 is cut to 1000 and shown in the spin box. -3 counts as 0, which is index 0 with the
    // spin box hidden. 250 lies in range and is shown as it is.
    const Case cases[] = {{5000, 1, 1000}, {-3, 0, 0}, {250, 1, 250}};
    for (const Case& c : cases) {
        SharedSettings().setValue("FilterDialog/HistoryMaxLines", c.stored);
        GeneralPreferences page(GeneralPreferences::Launch{});
        page.show();
        EXPECT_EQ(page.maxLinesPicklist()->currentIndex(), c.index) << c.stored;
        EXPECT_EQ(page.maxLinesSpinBox()->isVisible(), c.index == 1) << c.stored;
        // At index 0 the spin box is hidden and its value means nothing, so lines is compared only
        // for index 1.
        if (c.index == 1) {
            EXPECT_EQ(page.maxLinesSpinBox()->value(), c.lines) << c.stored;
        }
    }
    SharedSettings().setValue("FilterDialog/ImportLatencyMs", 1500);
    GeneralPreferences page(GeneralPreferences::Launch{});
    page.show();
    // Only whole seconds are shown and the rest is dropped: 1500 ms gives 1, where rounding would
    // give 2.
    EXPECT_EQ(page.pluginEditDelaySecs()->value(), 1);
    QSignalSpy history(&page, &GeneralPreferences::historyMaxLinesChanged);
    // The length is set to 100 while the picklist is at index 0. Going to index 1 must then report
    // 100, and going back to index 0 must report 0.
    page.maxLinesPicklist()->editCurrentIndex(0);
    page.maxLinesSpinBox()->setValue(100);
    page.maxLinesPicklist()->editCurrentIndex(1);
    page.maxLinesPicklist()->editCurrentIndex(0);
    // Only the last two signals are fixed. The edits before them may send some of their own, so
    // the count has a lower bound and the values are read from the end.
    ASSERT_GE(history.count(), 2);
    EXPECT_EQ(history.at(history.count() - 2).first().toInt(), 100);
    EXPECT_EQ(history.last().first().toInt(), 0);
}

TEST_F(GeneralPage, ResetToDefaultsLeavesTheUsageConsentAsItWas)
{
    struct Case
    {
        const char* name;
        bool consent;
    };
    const Case cases[] = {{"never asked", false}, {"agreed", true}};
    for (const Case& c : cases) {
        SharedSettings().remove("FilterDialog");
        if (c.consent)
            SharedSettings().setValue("FilterDialog/AnalyticsEnabled", true);
        // Stored as the opposite of the default, so that the check after the reset can tell that
        // the reset really did something.
        SharedSettings().setValue("FilterDialog/TooltipsEnabled", false);
        int prompts = 0;
        // Counts any box the reset might raise and ends it at once, so an unwanted prompt is a
        // failed count and not a hanging test.
        LvMessageBox::setAnswerer([&](LvMessageBox& box) {
            ++prompts;
            box.done(0);
        });
        GeneralPreferences page(GeneralPreferences::Launch{});
        page.show();
        QTest::mouseClick(page.findChild<QPushButton*>("factoryDefaultsButton"), Qt::LeftButton);
        EXPECT_EQ(page.checkBox("appAnalyticsEnabledCheckBox")->isChecked(), c.consent) << c.name;
        EXPECT_TRUE(page.checkBox("tooltipsEnabledCheckBox")->isChecked()) << c.name;
        EXPECT_EQ(prompts, 0) << c.name;
        page.hide();
        // With "never asked" the key must still be missing after the hide, not stored as false.
        // That difference is why both isStored() and stored() are checked.
        EXPECT_EQ(isStored("AnalyticsEnabled"), c.consent) << c.name;
        EXPECT_EQ(stored("AnalyticsEnabled").toBool(), c.consent) << c.name;
    }
}

TEST_F(GeneralPage, TheConsentBoxAsksForARestart)
{
    struct Case
    {
        const char* name;
        bool standalone;
        bool restartNow;
        int restarts;
        int accepts;
    };
    // A restart is requested, and accept sent, only if the run is standalone and the user picks
    // it. In the last row restartNow is true, yet nothing may restart, because that box has a
    // single button.
    const Case cases[] = {
        {"standalone, later", true, false, 0, 0},
        {"standalone, now", true, true, 1, 1},
        {"a plug-in's run: told only", false, true, 0, 0},
    };
    for (const Case& c : cases) {
        int restarts = 0;
        GeneralPreferences::Launch launch;
        launch.standalone = c.standalone;
        launch.launchMode = c.standalone ? 1 : 3;
        launch.requestRestart = [&] { ++restarts; };
        QString defaultText;
        int buttons = 0;
        LvMessageBox::setAnswerer([&](LvMessageBox& box) {
            // Read before the click, because the box and its buttons may be gone once it has been
            // answered.
            buttons = box.buttons().size();
            defaultText = box.defaultButton() ? box.defaultButton()->text() : QString();
            for (QAbstractButton* button : box.buttons()) {
                // A box with a single button gets that button clicked whatever its text, which
                // covers the message of the plug-in run.
                if (button->text() == (c.restartNow ? "Restart Now" : "Restart Later") || buttons == 1) {
                    button->click();
                    return;
                }
            }
        });
        GeneralPreferences page(launch);
        QSignalSpy accepted(&page, &GeneralPreferences::accept);
        page.show();
        QTest::mouseClick(page.checkBox("appAnalyticsEnabledCheckBox"), Qt::LeftButton);
        EXPECT_EQ(buttons, c.standalone ? 2 : 1) << c.name;
        if (c.standalone) {
            // The default button is the harmless one, so pressing Return by habit does not restart
            // the program.
            EXPECT_EQ(defaultText, "Restart Later") << c.name;
        }
        EXPECT_EQ(restarts, c.restarts) << c.name;
        EXPECT_EQ(accepted.count(), c.accepts) << c.name;
    }
}

TEST_F(GeneralPage, LaunchModeOverridesFollowTheParentsKind)
{
    GeneralPreferences::Launch launch;
    launch.launchMode = 2;
    launch.parentApplicationName = "Host Suite";
    launch.launchedFromKnownLauncher = true;
    // Two names are stored, so the check can tell the removal of the parent's name from a cleared
    // list.
    SharedSettings().setValue("FilterDialog/externalEditorOverrides", QStringList{"Host Suite", "Other"});
    {
        GeneralPreferences page(launch);
        page.show();
        ASSERT_NE(page.launchModePicklist(), nullptr);
        // With a known launcher, a parent listed in externalEditorOverrides shows index 0.
        // Choosing index 1 takes its name off that list and leaves the others.
        EXPECT_EQ(page.launchModePicklist()->currentIndex(), 0);
        page.launchModePicklist()->setCurrentIndex(1);
        page.hide();
        EXPECT_EQ(stored("externalEditorOverrides").toStringList(), QStringList{"Other"});
    }
    // The same parent from an unknown launcher uses the other list, the other way round: index 1
    // adds the name to standaloneOverrides and index 0 removes it.
    launch.launchedFromKnownLauncher = false;
    {
        GeneralPreferences page(launch);
        page.show();
        page.launchModePicklist()->setCurrentIndex(1);
        page.hide();
        EXPECT_EQ(stored("standaloneOverrides").toStringList(), QStringList{"Host Suite"});
        // The same page is shown a second time, so this also covers a page that saves more than
        // once.
        page.show();
        page.launchModePicklist()->setCurrentIndex(0);
        page.hide();
        EXPECT_TRUE(stored("standaloneOverrides").toStringList().isEmpty());
    }
    GeneralPreferences noParent(GeneralPreferences::Launch{});
    // Without a parent application there is nothing to override, so the picklist does not exist at
    // all. Callers have to allow for null.
    EXPECT_EQ(noParent.launchModePicklist(), nullptr);
    Preferences dialog;
    dialog.addPane("General", "General", new GeneralPreferences(launch));
    dialog.resize(640, 900);
    dialog.show();
    UiGrab::of(dialog, "in the window");
}

// The brush-pin row sets the brush's policy, follows it when it changes
// elsewhere and names the key that rotates it; without a brush it is hidden.
TEST_F(GeneralPage, TheBrushPinsRowSetsAndFollowsTheBrushsPolicy)
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    // Added before the page is built, under the identifier whose keys the tool tip names.
    QAction* rotate = shortcuts->addAction("rotateShowPinsPolicy", "Rotate Show Pins Policy",
                                           QKeySequence(Qt::CTRL | Qt::Key_F5));
    int policy = 2;
    GeneralPreferences::Launch launch;
    // Both functions work on the local variable, which stands in for the brush. It is declared
    // before the page and so outlives it.
    launch.pinsPolicy = [&policy] { return policy; };
    launch.setPinsPolicy = [&policy](int chosen) { policy = chosen; };
    GeneralPreferences page(launch);
    page.show();
    PicklistWidget* pins = page.showPinsPolicyPicklist();
    ASSERT_NE(pins, nullptr);
    EXPECT_TRUE(pins->isVisible());
    QStringList items;
    // Joining text and data in one string checks order, wording and value of every item in a
    // single comparison.
    for (int i = 0; i < pins->count(); ++i)
        items << pins->itemText(i) + "=" + pins->itemData(i).toString();
    EXPECT_EQ(items, (QStringList{"Auto=0", "Always=1", "Active=2", "Never=3"}));
    EXPECT_EQ(pins->currentData().toInt(), 2);
    pins->editCurrentIndex(3);
    EXPECT_EQ(policy, 3);
    // This is the way back from the brush to the page. It moves the picklist only: policy stays 3,
    // so a change made elsewhere is not sent round again.
    page.showShowPinsPolicy(1);
    EXPECT_EQ(pins->currentData().toInt(), 1);
    EXPECT_EQ(policy, 3);
    // The key's text depends on the platform, so the expected tool tip is built with the same
    // conversion instead of being spelt out.
    const QString ctrlF5 = QKeySequence(Qt::CTRL | Qt::Key_F5).toString(QKeySequence::NativeText);
    EXPECT_EQ(pins->toolTip(), "Specify when to show brush pins (" + ctrlF5 + ")");
    // The page is not told about the new key by the test. It has to follow the action itself, and
    // with no key left the brackets must go too.
    rotate->setShortcut(QKeySequence(Qt::Key_F6));
    EXPECT_EQ(pins->toolTip(), "Specify when to show brush pins (F6)");
    rotate->setShortcuts({});
    EXPECT_EQ(pins->toolTip(), "Specify when to show brush pins");
    // The manager is one shared instance, so the action added above would otherwise still be there
    // for the next test.
    shortcuts->clear();

    GeneralPreferences noBrush(GeneralPreferences::Launch{});
    noBrush.show();
    // The picklist still exists without a brush. It is only hidden, unlike the launch mode
    // picklist, which is null when it does not apply.
    EXPECT_FALSE(noBrush.showPinsPolicyPicklist()->isVisible());
}

// In an external editor's run a click on the network-storage row opens the
// plug-in edit delay and a second closes it; other runs have no such row.
TEST_F(GeneralPage, TheNetworkStorageRowOpensThePluginEditDelay)
{
    GeneralPreferences::Launch launch;
    launch.launchMode = 2;
    launch.standalone = false;
    GeneralPreferences page(launch);
    page.resize(640, 900);
    page.show();
    // The clicks below use the row's size and the arrow's position, which are settled only once
    // the window is up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* row = page.findChild<QWidget*>("networkStorageRow");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    QWidget* delay = page.pluginEditDelaySecs();
    EXPECT_FALSE(delay->isVisible());
    auto* reveal = page.findChild<QToolButton*>("revealButton");
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    EXPECT_TRUE(delay->isVisible());
    EXPECT_TRUE(reveal->isChecked());
    // On the arrow too: it leaves its clicks to the row.
    EXPECT_TRUE(reveal->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Two clicks in quick succession could count as a double click. Waiting past the interval
    // makes the second one a click of its own.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // The event goes straight to the row at the arrow's centre. The attribute checked above is
    // what lets a real click at that spot reach the row as well.
    QTest::mouseClick(row, Qt::LeftButton, {}, reveal->geometry().center());
    EXPECT_FALSE(delay->isVisible());
    EXPECT_FALSE(reveal->isChecked());
    UiGrab::of(page, "external editor");

    GeneralPreferences standalone(GeneralPreferences::Launch{});
    standalone.show();
    // Unlike in the first page, where a click reveals the delay, a standalone run shows neither
    // the row nor the delay.
    EXPECT_FALSE(standalone.findChild<QWidget*>("networkStorageRow")->isVisible());
    EXPECT_FALSE(standalone.pluginEditDelaySecs()->isVisible());
}

} // namespace
