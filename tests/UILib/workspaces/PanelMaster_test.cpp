// The panel master over the main window's own panel table: restoring and
// migrating stored layouts seeded into the shared settings file, applying
// layouts, latching docks while a panel is expanded and lending docks.
#include "ClickableWidget.h"
#include "ControlPanel.h"
#include "Dock.h"
#include "DockMaster.h"
#include "PanelDock.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "PanelMaster.h"
#include "SharedSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

// The settings group the master stores its layout in, and also its object name, as the first test
// checks.
const QString kGroup = QStringLiteral("PanelMaster-MainWindow");

// The main window's registration table, trimmed to the panels the stored
// layouts of earlier versions name.
const QList<QPair<DockCorner, QStringList>> kTable = {
    {DockTopLeft, {"Navigator", "Histogram", "Folders"}},
    {DockTopRight, {"Overall Intensity", "Layers", "Toolbar"}},
    {DockBottomRight,
     {"Basic", "Sharpening", "Noise Reduction", "Tone Curve", "LUT", "Lens Correction", "Defringe", "Transform",
      "Metadata"}},
    {DockBottomLeft, {"Presets", "History"}},
};

// Writes one string list per location under the corner's name. The group is removed first, so a
// location without a list has no entry at all and nothing from an earlier case, such as a scroll
// bar position, is left behind.
void seed(const QMap<int, QStringList>& lists)
{
    SharedSettings settings;
    settings.remove(kGroup);
    settings.beginGroup(kGroup);
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        settings.setValue(dockCornerName(it.key()), it.value());
}

// A late-style panel (collapsed, held while the master holds) of one label,
// added at location.
ControlPanel* addLabelPanel(PanelMaster& panels, const QString& identifier, DockCorner location)
{
    auto* panel = new ControlPanel(identifier, identifier, panels.panelContainer(location), false, true);
    panel->setContentWidget(new QLabel(identifier));
    panels.addPanel(panel, location);
    return panel;
}

// Reads through a new settings object, so it sees what was written rather than what a master holds
// in memory. A missing entry and an empty list both come back as an empty list.
QStringList stored(int location)
{
    SharedSettings settings;
    settings.beginGroup(kGroup);
    return settings.value(dockCornerName(location)).toStringList();
}

// One run of the window: docks, the panel master and the table's panels.
struct Window
{
    // Registers the panels but neither deploys nor shows anything. Tests choose when to do both,
    // because some need stored settings, unavailable panels or a visible window beforehand.
    Window()
    {
        docks = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
        panels = std::make_unique<PanelMaster>(docks, &customize);
        // Registration order is the default order within a location, so the rows of the table
        // double as the expected default layout.
        for (const auto& entry : kTable)
            for (const QString& identifier : entry.second) {
                auto* panel = new ControlPanel(identifier, identifier, panels->panelContainer(entry.first), false, true);
                auto* content = new QLabel(identifier);
                content->setMinimumHeight(40);
                panel->setContentWidget(content);
                panels->addPanel(panel, entry.first);
            }
        window.resize(1000, 700);
    }

    // With false the master reports the panels really placed in a location, or the hidden ones for
    // DockNone. With true it reports the default places, which are known before the layout is
    // deployed.
    QStringList order(int location) const { return panels->panelIdentifiers(location, false); }

    // The members are destroyed in reverse order, so the panel master goes first, while the window
    // and the action it was given still exist. Keep the master last.
    QMainWindow window;
    DockMaster* docks = nullptr;
    QAction customize{QStringLiteral("Customize Workspaces...")};
    std::unique_ptr<PanelMaster> panels;
};

// The tests share one settings file, so the layout and the panels' own entries are cleared on both
// sides of each test.
class PanelMasterTest : public ::testing::Test
{
protected:
    // Clears before the test as well, since a run that was broken off leaves its settings behind.
    void SetUp() override { TearDown(); }
    void TearDown() override
    {
        SharedSettings().remove(kGroup);
        // Each panel has a group of its own next to the layout, for instance "ControlPanel-Basic".
        // Left in place, it could bring state from one test into the next.
        for (const auto& entry : kTable)
            for (const QString& identifier : entry.second)
                SharedSettings().remove(QStringLiteral("ControlPanel-") + identifier);
    }
};

TEST_F(PanelMasterTest, AFirstStartPlacesEveryPanelInItsDefaultPlaceAndWritesNothing)
{
    Window run;
    // Registered panels wait for the layout; none is in a group yet.
    EXPECT_TRUE(run.order(DockTopLeft).isEmpty());
    EXPECT_EQ(run.panels->panelIdentifiers(DockTopRight, true), (QStringList{"Overall Intensity", "Layers", "Toolbar"}));
    run.panels->deployPanels();
    for (const auto& entry : kTable)
        EXPECT_EQ(run.order(entry.first), entry.second) << dockCornerName(entry.first).toStdString();
    EXPECT_TRUE(run.order(DockNone).isEmpty());
    EXPECT_TRUE(run.panels->introducedPanels().isEmpty());
    // Deploying the defaults stores no list. A stored list counts as a layout to restore, so
    // writing one here would change the next start.
    EXPECT_TRUE(stored(DockTopLeft).isEmpty());
    EXPECT_TRUE(run.docks->isDockVisible(DockSide::DockLeft));
    EXPECT_TRUE(run.docks->isDockVisible(DockSide::DockRight));
    EXPECT_EQ(run.panels->objectName(), kGroup);

    // A second panel under a taken identifier is refused: the first stays.
    ControlPanel* first = run.panels->panel("Basic");
    // The refused panel lives on the stack and stays the test's own; the default and current lists
    // below must not show it either.
    ControlPanel twin("Basic", "Twin");
    run.panels->addPanel(&twin, DockBottomLeft);
    EXPECT_EQ(run.panels->panel("Basic"), first);
    EXPECT_EQ(run.order(DockBottomLeft), (QStringList{"Presets", "History"}));
    EXPECT_EQ(run.panels->panel("Nothing"), nullptr);
    // DockNone stands for the hidden panels, which have no container.
    EXPECT_EQ(run.panels->panelContainer(DockNone), nullptr);
}

TEST_F(PanelMasterTest, APanelMadeLateCanTakeItsDefaultPlaceBeforeAnother)
{
    QMainWindow window;
    auto* docks = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
    QAction customize;
    PanelMaster panels(docks, &customize);
    for (const char* identifier : {"Overall Intensity", "Toolbar"})
        panels.addPanel(new ControlPanel(identifier, identifier, panels.panelContainer(DockTopRight)), DockTopRight);
    // The last argument names the panel to go before, so "Overall Intensity, Toolbar" becomes
    // "Overall Intensity, Layers, Toolbar".
    panels.addPanel(new ControlPanel("Layers", "Layers", panels.panelContainer(DockTopRight)), DockTopRight,
                    QStringLiteral("Toolbar"));
    // An anchor that is not registered is no error: the panel goes to the end.
    panels.addPanel(new ControlPanel("Extra", "Extra", panels.panelContainer(DockTopRight)), DockTopRight,
                    QStringLiteral("Nothing"));
    panels.deployPanels();
    EXPECT_EQ(panels.panelIdentifiers(DockTopRight, false),
              (QStringList{"Overall Intensity", "Layers", "Toolbar", "Extra"}));
}

// Stored lists of earlier versions, the lists the restore leaves and the
// panels it introduces. "Full" lists hold every panel of their location.
TEST_F(PanelMasterTest, StoredLayoutsOfEarlierVersionsAreBroughtUpToDate)
{
    const QStringList fullLeft{"Navigator", "Histogram", "Folders"};
    const QStringList fullRight{"Overall Intensity", "Layers", "Toolbar"};
    const QStringList fullAdjust{"Basic", "Sharpening", "Noise Reduction", "Tone Curve", "LUT", "Lens Correction",
                                 "Defringe", "Transform", "Metadata"};
    const QStringList fullBottomLeft{"Presets", "History"};
    // How the simpler rows come out: without a stored "Layers", Navigator and Histogram move from
    // the right to the front of the left list, and Layers enters before Toolbar. With "Layers"
    // stored, the layout counts as recent and nothing moves. In the last row Basic is named in two
    // locations and stays in the first, Ghost has no panel and is dropped, and Histogram and
    // Metadata stay hidden because the hidden list names them.
    struct Case
    {
        const char* name;
        QMap<int, QStringList> seeded;
        // Holds the locations that differ from the default table; the loop below takes the table's
        // row for the others.
        QMap<int, QStringList> expected;
        // Compared in order. Panels that merely join their default place, such as Overall
        // Intensity in the second row, are not listed as introduced.
        QStringList introduced;
    };
    // Newer panels go directly behind an anchor: LUT behind Tone Curve, Defringe and Transform
    // behind Lens Correction, Sharpening and Noise Reduction behind Basic if neither is stored.
    // Transform enters first and Defringe is then put between it and the anchor, giving "Lens
    // Correction, Defringe, Transform". The anchor's location counts, not the panel's default one.
    // With Lens Correction missing, the two go to the front of their default list, and Lens
    // Correction itself joins at the end.
    const QList<Case> cases = {
        {"layers before the toolbar",
         {{DockTopLeft, fullLeft},
          {DockTopRight, {"Overall Intensity", "Toolbar"}},
          {DockBottomRight, fullAdjust},
          {DockBottomLeft, fullBottomLeft}},
         {{DockTopRight, fullRight}},
         {"Layers"}},
        {"navigator and histogram move left",
         {{DockTopLeft, {"Folders"}},
          {DockTopRight, {"Navigator", "Histogram", "Toolbar"}},
          {DockBottomRight, fullAdjust},
          {DockBottomLeft, fullBottomLeft}},
         // A panel no stored list names joins its default place last.
         {{DockTopLeft, fullLeft}, {DockTopRight, {"Layers", "Toolbar", "Overall Intensity"}}},
         {"Layers"}},
        {"with layers stored nothing moves",
         {{DockTopLeft, {"Folders"}},
          {DockTopRight, {"Navigator", "Histogram", "Layers", "Toolbar"}},
          {DockBottomRight, fullAdjust},
          {DockBottomLeft, fullBottomLeft}},
         {{DockTopLeft, {"Folders"}},
          {DockTopRight, {"Navigator", "Histogram", "Layers", "Toolbar", "Overall Intensity"}}},
         {}},
        {"newer adjustment panels follow their anchors",
         {{DockTopLeft, fullLeft},
          {DockTopRight, fullRight},
          {DockBottomRight, {"Tone Curve", "Basic", "Lens Correction", "Metadata"}},
          {DockBottomLeft, fullBottomLeft}},
         {{DockBottomRight,
           {"Tone Curve", "LUT", "Basic", "Sharpening", "Noise Reduction", "Lens Correction", "Defringe", "Transform",
            "Metadata"}}},
         {"Transform", "Defringe", "LUT"}},
        {"only one of sharpening and noise reduction stored",
         {{DockTopLeft, fullLeft},
          {DockTopRight, fullRight},
          {DockBottomRight, {"Basic", "Sharpening", "Tone Curve", "LUT", "Lens Correction", "Defringe", "Transform"}},
          {DockBottomLeft, {"History", "Presets", "Metadata"}}},
         {{DockBottomRight,
           {"Basic", "Sharpening", "Tone Curve", "LUT", "Lens Correction", "Defringe", "Transform", "Noise Reduction"}},
          {DockBottomLeft, {"History", "Presets", "Metadata"}}},
         {}},
        {"an anchor missing puts its new panels first",
         {{DockTopLeft, fullLeft},
          {DockTopRight, fullRight},
          {DockBottomRight, {"Basic", "Tone Curve", "LUT", "Sharpening", "Noise Reduction", "Metadata"}},
          {DockBottomLeft, fullBottomLeft}},
         {{DockBottomRight,
           {"Defringe", "Transform", "Basic", "Tone Curve", "LUT", "Sharpening", "Noise Reduction", "Metadata",
            "Lens Correction"}}},
         {"Transform", "Defringe"}},
        {"anchors in another location take the new panels there",
         {{DockTopLeft, fullLeft},
          {DockTopRight, {"Overall Intensity", "Layers"}},
          {DockBottomRight, {"Metadata"}},
          {DockBottomLeft, {"Presets", "History", "Toolbar", "Basic", "Tone Curve", "Lens Correction"}}},
         {{DockTopRight, {"Overall Intensity", "Layers"}},
          {DockBottomRight, {"Metadata"}},
          {DockBottomLeft,
           {"Presets", "History", "Toolbar", "Basic", "Sharpening", "Noise Reduction", "Tone Curve", "LUT",
            "Lens Correction", "Defringe", "Transform"}}},
         {"Transform", "Defringe", "LUT"}},
        {"hidden panels, duplicates and unknown names",
         {{DockTopLeft, {"Navigator", "Basic", "Ghost"}},
          {DockTopRight, fullRight},
          {DockBottomRight,
           {"Basic", "Sharpening", "Noise Reduction", "Tone Curve", "LUT", "Lens Correction", "Defringe", "Transform"}},
          {DockBottomLeft, {"Navigator", "Presets", "History"}},
          {DockNone, {"Histogram", "Metadata"}}},
         {{DockTopLeft, {"Navigator", "Basic", "Folders"}},
          {DockBottomRight,
           {"Sharpening", "Noise Reduction", "Tone Curve", "LUT", "Lens Correction", "Defringe", "Transform"}},
          {DockBottomLeft, {"Presets", "History"}},
          {DockNone, {"Histogram", "Metadata"}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed(c.seeded);
        // A new window for each case, since the layout is restored once per master. It is gone
        // before the next case is seeded.
        Window run;
        run.panels->deployPanels();
        for (const int location : {0, 1, 2, 3}) {
            // The table is indexed by the location's number, so its rows must stay in the order of
            // the DockCorner values 0 to 3.
            const QStringList expected =
                c.expected.contains(location) ? c.expected.value(location) : kTable.at(location).second;
            EXPECT_EQ(run.order(location), expected) << dockCornerName(location).toStdString();
        }
        EXPECT_EQ(run.order(DockNone), c.expected.value(DockNone));
        EXPECT_EQ(run.panels->introducedPanels(), c.introduced);
        // The timer runs just when there is something to introduce; a layout that is up to date
        // starts no flashing.
        EXPECT_EQ(run.panels->introductionTimer()->isActive(), !c.introduced.isEmpty());
        // A panel stays in one group whatever the stored lists said.
        for (const auto& entry : kTable)
            for (const QString& identifier : entry.second) {
                // Counts the panel across the four groups. The limit is at most one rather than
                // exactly one, because a hidden panel is in none.
                int groups = 0;
                for (const int location : {0, 1, 2, 3})
                    groups += run.order(location).count(identifier);
                EXPECT_LE(groups, 1) << identifier.toStdString();
            }
    }
}

TEST_F(PanelMasterTest, NewPanelsFlashTogetherSevenTimesAndStop)
{
    // Layers and Defringe are missing from the stored lists and get introduced. The bottom left
    // location has no list at all, yet Presets and History take their default places without being
    // introduced.
    seed({{DockTopLeft, {"Navigator", "Histogram", "Folders"}},
          {DockTopRight, {"Overall Intensity", "Toolbar"}},
          {DockBottomRight, {"Basic", "Sharpening", "Noise Reduction", "Tone Curve", "LUT", "Lens Correction",
                             "Transform", "Metadata"}}});
    Window run;
    run.panels->deployPanels();
    ASSERT_EQ(run.panels->introducedPanels(), (QStringList{"Layers", "Defringe"}));
    EXPECT_EQ(run.panels->introductionTimer()->interval(), 350);
    ControlPanel* layers = run.panels->panel("Layers");
    ControlPanel* defringe = run.panels->panel("Defringe");
    // The highlight starts on and flips at each step, so the seventh step, an odd one, ends with
    // it on.
    const QList<bool> expected{true, false, true, false, true, false, true};
    for (int step = 0; step < 7; ++step) {
        // Calls the timer's slot directly instead of waiting 7 times 350 ms. No event loop runs in
        // between, so the real timer adds no steps. The slot is looked up by name at run time, so
        // renaming it breaks this call without a build error.
        QMetaObject::invokeMethod(run.panels.get(), "introductionTimeout");
        EXPECT_EQ(layers->controlBar()->property("Highlight").toBool(), expected.at(step)) << step;
        EXPECT_EQ(defringe->controlBar()->property("Highlight").toBool(), expected.at(step)) << step;
    }
    // The eighth call changes no highlight; it stops the timer and leaves both panels lit.
    QMetaObject::invokeMethod(run.panels.get(), "introductionTimeout");
    EXPECT_FALSE(run.panels->introductionTimer()->isActive());
    EXPECT_TRUE(layers->controlBar()->property("Highlight").toBool());
}

TEST_F(PanelMasterTest, ALayoutAppliedSurvivesARestartWithItsPanelsStillExpanded)
{
    {
        // The first run lives in its own scope, so its window is destroyed before the second one
        // is built on the same settings.
        Window run;
        run.panels->deployPanels();
        run.window.show();
        run.panels->panel("Basic")->setExpanded(true, false);
        run.panels->panel("Tone Curve")->setExpanded(true, false);
        // Attached after the deploy, so the count covers the new layout alone: one signal for the
        // whole change, however many panels move.
        QSignalSpy changed(run.panels.get(), &PanelMaster::panelOrderChanged);
        // Basic moves to the left; Metadata is left out; a name twice goes
        // to its first place and unknown ones are skipped.
        run.panels->setPanelOrder({{DockTopLeft, {"Navigator", "Histogram", "Folders"}},
                                   {DockTopRight, {"Overall Intensity", "Layers", "Toolbar"}},
                                   {DockBottomRight, {"Tone Curve", "Sharpening", "Ghost", "Noise Reduction", "LUT"}},
                                   {DockBottomLeft, {"Basic", "Presets", "History", "Tone Curve",
                                                     "Lens Correction", "Defringe", "Transform"}}});
        EXPECT_EQ(changed.count(), 1);
        // Tone Curve is missing here because the bottom right list, which comes earlier in
        // location order, already claimed it.
        EXPECT_EQ(run.order(DockBottomLeft),
                  (QStringList{"Basic", "Presets", "History", "Lens Correction", "Defringe", "Transform"}));
        // A known panel that no list names is hidden, unlike in a restore, where it would join its
        // default place.
        EXPECT_EQ(run.order(DockNone), QStringList{"Metadata"});
        EXPECT_FALSE(run.panels->panel("Metadata")->isVisible());
        // A panel that stays in its group is not touched by the new layout.
        EXPECT_TRUE(run.panels->panel("Tone Curve")->expanded());
        // Set once on the master and passed on to the groups; the bottom left one is checked here
        // and the top right one after the restart.
        run.panels->setScrollbarPosition(2);
        EXPECT_EQ(run.panels->group(DockBottomLeft)->scrollbarPosition(), 2);
        // Basic has changed groups, so it is expanded again here to give the restart a state to
        // bring back. Tone Curve kept its group and its state.
        run.panels->panel("Basic")->setExpanded(true, false);
        // Comes last, so that what the next window restores reflects the changes made above.
        run.panels->aboutToClose();
    }
    // The hidden list has to be stored too. Without it, the restart would take Metadata for a
    // panel that no list names and put it back in its default place.
    EXPECT_EQ(stored(DockNone), QStringList{"Metadata"});

    Window next;
    next.panels->deployPanels();
    EXPECT_EQ(next.order(DockBottomRight), (QStringList{"Tone Curve", "Sharpening", "Noise Reduction", "LUT"}));
    EXPECT_EQ(next.order(DockBottomLeft),
              (QStringList{"Basic", "Presets", "History", "Lens Correction", "Defringe", "Transform"}));
    EXPECT_EQ(next.order(DockNone), QStringList{"Metadata"});
    EXPECT_TRUE(next.panels->panel("Basic")->expanded());
    EXPECT_TRUE(next.panels->panel("Tone Curve")->expanded());
    EXPECT_EQ(next.panels->scrollbarPosition(), 2);
    EXPECT_EQ(next.panels->group(DockTopRight)->scrollbarPosition(), 2);
    EXPECT_TRUE(next.panels->introducedPanels().isEmpty());

    // An empty layout brings back the defaults.
    next.panels->setPanelOrder({});
    for (const auto& entry : kTable)
        EXPECT_EQ(next.order(entry.first), entry.second);
    // A layout of one location empties the others.
    next.panels->setPanelOrder({{DockTopRight, {"Toolbar", "Basic"}}});
    EXPECT_EQ(next.order(DockTopRight), (QStringList{"Toolbar", "Basic"}));
    EXPECT_TRUE(next.order(DockTopLeft).isEmpty());
    EXPECT_TRUE(next.order(DockBottomRight).isEmpty());
    // Navigator was in no list of the applied layout, so it is now among the hidden panels.
    EXPECT_TRUE(next.order(DockNone).contains("Navigator"));
    // Both groups on the left are empty, so the whole side is hidden.
    EXPECT_FALSE(next.docks->isDockVisible(DockSide::DockLeft));
}

TEST_F(PanelMasterTest, AStoredScrollBarPositionOutsideItsRangeReadsAsOutside)
{
    // The value 3 is kept, while 5, -1 and a text that is no number read as 0.
    for (const QVariant& value : {QVariant(5), QVariant(-1), QVariant("left"), QVariant(3)}) {
        SharedSettings settings;
        settings.setValue(kGroup + QStringLiteral("/scrollbarPosition"), value);
        // Written out before the window is built, because the master reads the position in its
        // constructor; no deploy is needed for the check.
        settings.sync();
        Window run;
        EXPECT_EQ(run.panels->scrollbarPosition(), value == QVariant(3) ? 3 : 0) << value.toString().toStdString();
    }
}

TEST_F(PanelMasterTest, ALeftDockWhoseTopGroupHasNothingToShowGoesToItsBottomGroup)
{
    Window run;
    // The panels keep their places in the group and are merely unavailable, so the group is not
    // empty but has nothing to show.
    for (const char* identifier : {"Navigator", "Histogram", "Folders"})
        run.panels->panel(identifier)->setAvailable(false);
    run.window.show();
    run.panels->deployPanels();
    // Lets the pending layout events run, as the splitter's sizes are not settled before that.
    QCoreApplication::processEvents();
    PanelGroupSplitter* left = run.panels->groupSplitter(int(DockSide::DockLeft));
    ASSERT_NE(left, nullptr);
    // Index 0 is the top group and 1 the bottom one. The top group gives up its whole height.
    EXPECT_EQ(left->sizes().value(0), 0);
    EXPECT_GT(left->sizes().value(1), 0);
    // The right side serves as the comparison: its top group has panels to show and keeps its
    // height.
    PanelGroupSplitter* right = run.panels->groupSplitter(int(DockSide::DockRight));
    EXPECT_GT(right->sizes().value(0), 0);
}

TEST_F(PanelMasterTest, OnlyThePanelWhoseExpansionLatchedTheDockReleasesIt)
{
    Window run;
    run.panels->deployPanels();
    run.window.show();
    const DockSide right = DockSide::DockRight;
    // The dock may start out latched, so the latch is taken off first; the checks need to see the
    // expansion set it.
    if (run.docks->isLatched(right))
        run.docks->toggleLatch(right);
    ASSERT_FALSE(run.docks->isLatched(right));
    ControlPanel* basic = run.panels->panel("Basic");
    ControlPanel* toneCurve = run.panels->panel("Tone Curve");
    basic->setExpanded(true, false);
    EXPECT_TRUE(run.docks->isLatched(right));
    // The master remembers which panel caused the latch, and the collapse of that same panel
    // releases it.
    basic->setExpanded(false, false);
    EXPECT_FALSE(run.docks->isLatched(right));

    basic->setExpanded(true, false);
    ASSERT_TRUE(run.docks->isLatched(right));
    // Another panel's collapse forgets the record and releases nothing.
    toneCurve->setExpanded(true, false);
    toneCurve->setExpanded(false, false);
    // Basic caused the latch, but the record is gone since Tone Curve's collapse, so the dock
    // stays latched.
    basic->setExpanded(false, false);
    EXPECT_TRUE(run.docks->isLatched(right));

    // A latch the user set stays.
    basic->setExpanded(true, false);
    // The dock was latched before this expansion, so the expansion recorded nothing and the
    // collapse has nothing to release.
    basic->setExpanded(false, false);
    EXPECT_TRUE(run.docks->isLatched(right));
}

TEST_F(PanelMasterTest, ADockIsLentOnceAndComesBackVisible)
{
    Window run;
    run.panels->deployPanels();
    // Taking the dock removes it from its side and hides that side. The pointer is the same object
    // panelDock still reports, not a copy.
    PanelDock* lent = run.panels->takePanelDock(DockSide::DockLeft);
    ASSERT_EQ(lent, run.panels->panelDock(int(DockSide::DockLeft)));
    // Null tells a second borrower that the dock is already out. The top side gives null as well,
    // since it has no panel dock.
    EXPECT_EQ(run.panels->takePanelDock(DockSide::DockLeft), nullptr);
    EXPECT_FALSE(run.docks->isDockVisible(DockSide::DockLeft));
    EXPECT_EQ(run.panels->takePanelDock(DockSide::DockTop), nullptr);
    // Layout changes while lent leave the side to its borrower.
    run.panels->setPanelOrder({});
    // The default layout fills the left groups and would normally show the side; while the dock is
    // lent, it stays hidden.
    EXPECT_FALSE(run.docks->isDockVisible(DockSide::DockLeft));
    run.panels->returnPanelDock(DockSide::DockLeft);
    EXPECT_TRUE(run.docks->isDockVisible(DockSide::DockLeft));
    EXPECT_EQ(run.docks->dock(DockSide::DockLeft)->widget(), lent);
    // Returning a dock that is not lent does no harm, so a borrower need not keep count.
    run.panels->returnPanelDock(DockSide::DockLeft);
    EXPECT_FALSE(run.panels->isPanelDockTaken(DockSide::DockLeft));
}

TEST_F(PanelMasterTest, ADockTooNarrowForItsPanelsIsWidenedByTheResizer)
{
    Window run;
    run.panels->deployPanels();
    run.window.show();
    const DockSide left = DockSide::DockLeft;
    // The width of 305 is above the minimum of 300 sent next and still too small, because the
    // dock's width includes the resizer. The result of 309 is the 300 for the panels plus 9.
    run.docks->setDockDimension(left, 305);
    PanelDock* dock = run.panels->panelDock(int(left));
    // The signal is emitted by hand, so the check does not depend on real panel widths.
    emit dock->minimumLayoutWidthChanged(300);
    EXPECT_EQ(run.docks->dockDimension(left), 309);
    emit dock->minimumLayoutWidthChanged(200);
    // A smaller minimum does not shrink the dock again; the width only has to be large enough.
    EXPECT_EQ(run.docks->dockDimension(left), 309);
}

} // namespace

// Covers panels that join at different moments: before the window is shown, after it is shown but
// before the deploy, and after the deploy. None of these steps may expand or collapse a panel as a
// side effect.
TEST_F(PanelMasterTest, PlacingPanelsLeavesEveryPanelAsItWasExpanded)
{
    QMainWindow window;
    auto* docks = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
    QAction customize;
    PanelMaster panels(docks, &customize);
    // The fourth constructor argument is the state the panel starts in, so each panel can be
    // compared with what it was given.
    const auto make = [&panels](const char* identifier, DockCorner location, bool expanded) {
        auto* panel = new ControlPanel(identifier, identifier, panels.panelContainer(location), expanded);
        auto* content = new QLabel(identifier);
        content->setMinimumHeight(40);
        panel->setContentWidget(content);
        panels.addPanel(panel, location);
        return panel;
    };
    ControlPanel* folders = make("Folders", DockTopLeft, true);
    ControlPanel* presets = make("Presets", DockBottomLeft, false);
    ControlPanel* basic = make("Basic", DockBottomRight, true);
    window.resize(1000, 700);
    window.show();
    EXPECT_TRUE(folders->expanded());
    // Made while the window is already visible but the layout is still pending.
    ControlPanel* toolbar = make("Toolbar", DockTopRight, true);
    panels.deployPanels();
    QCoreApplication::processEvents();
    EXPECT_TRUE(folders->expanded());
    EXPECT_FALSE(presets->expanded());
    EXPECT_TRUE(basic->expanded());
    EXPECT_TRUE(toolbar->expanded());
    // A panel placed late leaves the others alone too.
    ControlPanel* late = make("Metadata", DockTopLeft, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(folders->expanded());
    EXPECT_TRUE(basic->expanded());
    EXPECT_TRUE(late->expanded());
    EXPECT_EQ(panels.panelIdentifiers(DockTopLeft, false), (QStringList{"Folders", "Metadata"}));
}

// Panels made after the deploy, held and then placed: on a first start in the
// places kept for them, before the panel registered after them; over a stored
// layout where it puts them, a hidden one staying hidden. While they are held,
// a save leaves the stored layout as it was.
TEST_F(PanelMasterTest, HeldLatePanelsArePlacedWhereTheLayoutSaysOnceAllAreThere)
{
    // The order counts: places are reserved and panels made in this order, and it is the default
    // order expected later.
    const QStringList late{"Basic", "Sharpening", "Tone Curve"};
    struct Case
    {
        const char* name;
        QMap<int, QStringList> stored;
        QStringList bottomRight;
        QStringList hidden;
    };
    // In the second case the stored order, "Metadata, Tone Curve, Basic", differs from the default
    // one, so the result shows which of the two was followed.
    const QList<Case> cases = {
        {"first start", {}, {"Basic", "Sharpening", "Tone Curve", "Metadata"}, {}},
        {"stored layout",
         {{DockBottomRight, {"Metadata", "Tone Curve", "Basic"}}, {DockNone, {"Sharpening"}}},
         {"Metadata", "Tone Curve", "Basic"},
         {"Sharpening"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ends by saving its layout, which would otherwise be restored in this
        // one.
        TearDown();
        if (!c.stored.isEmpty())
            seed(c.stored);
        QMainWindow window;
        auto* docks = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
        QAction customize;
        PanelMaster panels(docks, &customize);
        const auto make = [&panels](const QString& identifier, DockCorner location) {
            return addLabelPanel(panels, identifier, location);
        };
        make("Toolbar", DockTopRight);
        // Reserved before Metadata is registered, so the default order becomes Basic, Sharpening,
        // Tone Curve, Metadata although Metadata's panel is made first.
        for (const QString& identifier : late)
            panels.reserveDefaultPlace(identifier, DockBottomRight);
        // The hold has to begin before the deploy, so that panels made afterwards wait instead of
        // being placed one by one.
        panels.holdLatePanels();
        make("Metadata", DockBottomRight);
        panels.deployPanels();
        EXPECT_EQ(panels.panelIdentifiers(DockBottomRight, false), QStringList{"Metadata"});
        // A reserved place is not listed until its panel exists, so the default list also shows
        // Metadata alone.
        EXPECT_EQ(panels.panelIdentifiers(DockBottomRight, true), QStringList{"Metadata"});

        QList<ControlPanel*> made;
        for (const QString& identifier : late)
            made << make(identifier, DockBottomRight);
        // Held: in no group, out of sight, and the stored layout untouched.
        for (ControlPanel* panel : made)
            EXPECT_EQ(panel->panelGroup(), nullptr) << panel->identifier().toStdString();
        const QStringList before = stored(DockBottomRight);
        // The groups hold just Metadata at this point. Writing that would lose the stored places
        // of the three held panels, so the save must leave the list as it is.
        panels.savePanelOrder();
        EXPECT_EQ(stored(DockBottomRight), before);

        // Called once the late panels are made; it places them together and ends the hold.
        panels.placeHeldPanels();
        EXPECT_FALSE(panels.isHoldingLatePanels());
        EXPECT_EQ(panels.panelIdentifiers(DockBottomRight, false), c.bottomRight);
        EXPECT_EQ(panels.panelIdentifiers(DockNone, false), c.hidden);
        // The default order is the same in both cases: a stored layout changes where panels are,
        // not their default places.
        EXPECT_EQ(panels.panelIdentifiers(DockBottomRight, true),
                  (QStringList{"Basic", "Sharpening", "Tone Curve", "Metadata"}));
        // Placed, a panel comes as any late panel does, and saves are written.
        make("Defringe", DockBottomRight);
        // Defringe has no reserved place and the hold is over, so it goes to the end at once.
        EXPECT_EQ(panels.panelIdentifiers(DockBottomRight, false).last(), QStringLiteral("Defringe"));
        panels.savePanelOrder();
        // The same call that wrote nothing during the hold now stores the list, Defringe included.
        EXPECT_EQ(stored(DockBottomRight), c.bottomRight + QStringList{"Defringe"});
    }
}

// The places told ahead for panels still to come are where the restore then
// puts them: the first stored location wins over a later one and over the
// hidden list, a hidden panel stays hidden, an unknown one takes its default.
TEST_F(PanelMasterTest, PlacesToldAheadAreWhereTheHeldPanelsGo)
{
    // Basic is stored at the top left and again at the bottom right, and the top left wins. Color
    // is both at the bottom left and hidden, and the bottom left wins. Tone Curve is just in the
    // hidden list, and Vignette is in none.
    seed({{DockTopLeft, {"Basic", "Navigator"}},
          {DockBottomRight, {"Metadata", "Basic", "Sharpening", "LUT", "Transform", "Defringe"}},
          {DockBottomLeft, {"Color"}},
          {DockNone, {"Color", "Tone Curve"}}});
    QMainWindow window;
    auto* docks = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
    QAction customize;
    PanelMaster panels(docks, &customize);
    const auto make = [&panels](const QString& identifier, DockCorner location) {
        addLabelPanel(panels, identifier, location);
    };
    make("Navigator", DockTopLeft);
    make("Metadata", DockBottomRight);
    // The expected place of each panel still to come. A QMap runs in key order, so the panels are
    // reserved and later made as Basic, Color, Tone Curve, Vignette.
    const QMap<QString, int> expected = {
        {"Basic", DockTopLeft}, {"Color", DockBottomLeft}, {"Tone Curve", DockNone}, {"Vignette", DockBottomRight}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        panels.reserveDefaultPlace(it.key(), DockBottomRight);
    panels.holdLatePanels();
    panels.deployPanels();

    // Asked after the deploy but before these panels exist, so the answer comes from the stored
    // lists and the reserved places.
    const QHash<QString, int> places = panels.places();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(places.value(it.key(), DockNone), it.value()) << it.key().toStdString();

    // Each panel is made with the bottom right as its location, so one that ends up elsewhere was
    // moved there by the stored layout.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        make(it.key(), DockBottomRight);
    panels.placeHeldPanels();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Starts as hidden and keeps that value if no location lists the panel, which is the
        // outcome expected for Tone Curve.
        int placed = DockNone;
        for (const DockCorner location : allDockCorners())
            if (panels.panelIdentifiers(location, false).contains(it.key()))
                placed = location;
        EXPECT_EQ(placed, it.value()) << it.key().toStdString();
    }
    // Metadata keeps its stored place and Vignette follows it. Basic went to the top left, and
    // Sharpening, LUT, Transform and Defringe are stored names for which no panel was made, so
    // they do not appear.
    EXPECT_EQ(panels.panelIdentifiers(DockBottomRight, false), (QStringList{"Metadata", "Vignette"}));
}
