// The automation plug-in over the fake action host's documents: the events it
// plays, in order, for each kind of document.

#include "EnlargementRun.h"
#include "FakeActionHost.h"
#include "FilterCallRun.h"
#include "FourCharCode.h"
#include "ParameterBytes.h"

#include <gtest/gtest.h>

#include "XvfbServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

extern "C" int32_t AutoPluginMain(const char* caller, const char* selector, void* message);

namespace {

using Lines = std::vector<std::string>;

// Runs one "Do It" with a fresh plug-in object; the answer.
int32_t doIt(FakeActionHost& host, LvAutomationEntryPoint entry = &AutoPluginMain)
{
    void* globals = nullptr;
    LvAutomationMessage message{LV_HOST_ABI_VERSION, &globals, &host.message};
    const int32_t answer = entry("PS Vudivoder", "Do It", &message);
    entry("SP Access", "Unload", &message);
    host.keepRecorded();
    return answer;
}

// The host asks for the filter's dialog, where the user picks this size.
void chooseInDialog(FakeActionHost& host, double width, double height)
{
    host.message.playOption = 1;
    host.dialogWidth = width;
    host.dialogHeight = height;
}

// A side as the run records it: a unit float whose unit field holds the
// resize unit.
UnitValue recordedSide(const FakeActionHost& host, uint32_t key)
{
    return std::get<UnitValue>(host.recorded.values.at(key));
}

void recordSize(FakeActionHost& host, double width, double height)
{
    host.recorded.values[fcc("SSrw")] = width;
    host.recorded.values[fcc("SSrh")] = height;
}

} // namespace

TEST(AutomationRun, ABackgroundIsEnlargedInOneHistoryStep)
{
    FakeActionHost host;
    recordSize(host, 2000, 1600);
    EXPECT_EQ(doIt(host), 0);
    EXPECT_EQ(host.log, (Lines{"slct RGB ", "CnvS 2000x1600", "filter Lyr  0 1000x800>2000x1600 scripted",
                               "CnvS 2000x1600"}));
    EXPECT_EQ(host.history, Lines{"Amplon 3 Filter"});
    EXPECT_TRUE(host.alerts.empty());
    // The action keeps what was used.
    EXPECT_EQ(recordedSide(host, fcc("SSrw")).value, 2000.0);
}

// A run that fails once it has changed the document (the canvas grown, a
// layer or two enlarged) gives the document back as it was: its one history
// state is stepped back, so the canvas has its own size and the user's last
// edit is current again, also where the host does not tell the history's
// place; a run that fails before it changes anything steps nothing back,
// and a step back the host refuses is told.
TEST(AutomationRun, AFailedRunGivesTheDocumentBackAsItWas)
{
    struct Case
    {
        const char* what;
        int failingLayer; // the filter fails on it; -1: none
        bool tellsHistoryState;
        int canvasFailures;
        int32_t stepResult;
        bool steppedBack;
        const char* alert;
    } const cases[] = {
        {"the first layer's filter fails", 0, true, 0, 0, true, nullptr},
        {"the second layer's filter fails", 1, true, 0, 0, true, nullptr},
        {"a host that does not tell the history's place", 1, false, 0, 0, true, nullptr},
        {"the canvas does not grow", -1, true, 10, 0, false, nullptr},
        {"the host refuses the step back", 1, true, 0, -25, true,
         "sPSActionControl->Play(eventSelect) failed in GiveDocumentBack(). error = -25"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeActionHost host;
        host.layers = {FakeLayer{}, FakeLayer{}};
        host.tellsHistoryState = c.tellsHistoryState;
        host.canvasFailsFrom = c.canvasFailures > 0 ? 1 : 0;
        host.canvasFailures = c.canvasFailures;
        host.historyStepFails = c.stepResult;
        recordSize(host, 12000, 8000);
        const std::string failing = "Lyr  " + std::to_string(c.failingLayer);
        host.onFilter = [&](const std::string& target, const LvDescriptor*) {
            return target == failing ? int32_t(-1) : int32_t(0);
        };
        EXPECT_NE(doIt(host), 0);
        EXPECT_EQ(!host.log.empty() && host.log.back() == "slct HstS Prvs", c.steppedBack)
            << (host.log.empty() ? std::string() : host.log.back());
        if (c.steppedBack && c.stepResult == 0)
        {
            EXPECT_EQ(host.width, 1000.0);
            EXPECT_EQ(host.height, 800.0);
            EXPECT_EQ(host.states.at(host.currentState), "Brush Tool");
        }
        const bool alerted = std::any_of(host.alerts.begin(), host.alerts.end(), [&](const std::string& a) {
            return c.alert && a.find(c.alert) != std::string::npos;
        });
        EXPECT_EQ(alerted, c.alert != nullptr);
    }
}

// A document of its background alone is shown and unlocked without asking:
// a host that cannot tell a background's visibility or locks still has it
// enlarged, in the dialog's pass too.
TEST(AutomationRun, ABackgroundAloneNeedsNoLayerStateFromTheHost)
{
    for (uint32_t const key : {fcc("Vsbl"), FakeActionHost::LockingKey, fcc("PrsT")})
        for (bool const dialog : {false, true})
        {
            SCOPED_TRACE(fccText(key) + (dialog ? " dialog" : ""));
            FakeActionHost host;
            host.failingLayerProperty = key;
            if (dialog)
                chooseInDialog(host, 2000, 1600);
            else
                recordSize(host, 2000, 1600);
            EXPECT_EQ(doIt(host), 0);
            EXPECT_TRUE(host.alerts.empty());
            EXPECT_EQ(host.width, 2000.0);
        }
}

TEST(AutomationRun, EveryLayerAndEveryExtraChannelIsEnlargedOnce)
{
    // A background, three layers and one alpha channel (four channels in RGB).
    FakeActionHost host;
    host.layers = {FakeLayer{}, FakeLayer{}, FakeLayer{}, FakeLayer{}};
    host.channels = 4;
    recordSize(host, 1500, 1200);
    EXPECT_EQ(doIt(host), 0);
    EXPECT_EQ(host.log, (Lines{"slct RGB ", "CnvS 1500x1200", "slct Lyr  0", "filter Lyr  0 1000x800>1500x1200 scripted",
                               "slct Lyr  1", "filter Lyr  1 1000x800>1500x1200 scripted", "slct Lyr  2",
                               "filter Lyr  2 1000x800>1500x1200 scripted", "slct Lyr  3",
                               "filter Lyr  3 1000x800>1500x1200 scripted", "slct Chnl 1",
                               "filter Chnl 1 1000x800>1500x1200 scripted", "slct RGB ", "slct Lyr  3", "CnvS 1500x1200"}));
}

// A hidden or locked layer is shown and unlocked for its render, and gets
// the user's visibility and locks back after it; the background's locks are
// never touched.
TEST(AutomationRun, HiddenAndLockedLayersAreEnlargedAndKeepTheirStateAfterwards)
{
    FakeActionHost host;
    FakeLayer hiddenBackground;
    hiddenBackground.visible = false;
    FakeLayer hidden;
    hidden.visible = false;
    FakeLayer lockedTwice; // with a mask
    lockedTwice.lockPixels = lockedTwice.lockTransparency = true;
    lockedTwice.mask = true;
    FakeLayer lockedAll;
    lockedAll.lockAll = true;
    host.layers = {hiddenBackground, hidden, lockedTwice, lockedAll};
    recordSize(host, 1500, 1200);
    EXPECT_EQ(doIt(host), 0);
    const std::string f = " 1000x800>1500x1200 scripted";
    EXPECT_EQ(host.log, (Lines{"slct RGB ", "CnvS 1500x1200",
                               "slct Lyr  0", "Shw  Lyr 0", "filter Lyr  0" + f, "Hd   Lyr 0",
                               "slct Lyr  1", "Shw  Lyr 1", "filter Lyr  1" + f, "Hd   Lyr 1",
                               "slct Lyr  2", "setd Lyr 2", "filter Lyr  2" + f, "slct Msk  2", "filter Msk  2" + f, "slct RGB ",
                               "setd Lyr 2 pixels transparency",
                               "slct Lyr  3", "setd Lyr 3", "filter Lyr  3" + f, "setd Lyr 3 all",
                               "slct Lyr  3", "CnvS 1500x1200"}));
    EXPECT_FALSE(host.layers[0].visible);
    EXPECT_FALSE(host.layers[1].visible);
    EXPECT_TRUE(host.layers[2].lockPixels && host.layers[2].lockTransparency && !host.layers[2].lockAll);
    EXPECT_TRUE(host.layers[3].lockAll);

    // A render that fails leaves the layer as the user had it, and the
    // run's state is stepped back.
    FakeActionHost failing;
    FakeLayer locked;
    locked.lockAll = true;
    failing.layers = {FakeLayer{}, locked};
    recordSize(failing, 1500, 1200);
    failing.onFilter = [](const std::string& target, const LvDescriptor*) {
        return target == "Lyr  1" ? int32_t(-108) : int32_t(0);
    };
    EXPECT_NE(doIt(failing), 0);
    EXPECT_TRUE(failing.layers[1].lockAll);
    ASSERT_GE(failing.log.size(), 2u);
    EXPECT_EQ(failing.log[failing.log.size() - 2], "setd Lyr 1 all");
    EXPECT_EQ(failing.log.back(), "slct HstS Prvs");
}

// A host that leaves another layer current is asked again; one that never
// takes the selection ends the run before the filter runs on the wrong layer.
TEST(AutomationRun, ALayerIsRenderedOnlyOnceItIsCurrent)
{
    FakeActionHost host;
    host.layers = {FakeLayer{}, FakeLayer{}};
    host.selectSlips = 2;
    recordSize(host, 1500, 1200);
    EXPECT_EQ(doIt(host), 0);
    const std::string f = " 1000x800>1500x1200 scripted";
    EXPECT_EQ(host.log, (Lines{"slct RGB ", "CnvS 1500x1200", "slct slipped", "slct slipped", "slct Lyr  0", "filter Lyr  0" + f,
                               "slct Lyr  1", "filter Lyr  1" + f, "slct Lyr  1", "CnvS 1500x1200"}));

    FakeActionHost stuck;
    stuck.layers = {FakeLayer{}, FakeLayer{}};
    stuck.selectSlips = 1000;
    recordSize(stuck, 1500, 1200);
    EXPECT_EQ(doIt(stuck), int32_t(fcc("CANT")));
    EXPECT_EQ(std::count(stuck.log.begin(), stuck.log.end(), "slct slipped"), 5);
    EXPECT_EQ(std::count_if(stuck.log.begin(), stuck.log.end(),
                            [](const std::string& line) { return line.rfind("filter", 0) == 0; }),
              0);
}

// The host's progress bar runs once over the whole document: each layer and
// extra channel fills its share, a layer's mask the layer's.
TEST(AutomationRun, EachRenderFillsItsShareOfTheProgressBar)
{
    FakeActionHost host;
    FakeLayer masked;
    masked.mask = true;
    FakeLayer text;
    text.kind = fcc("Txt ");
    host.layers = {FakeLayer{}, masked, text, FakeLayer{}};
    host.channels = 4;
    recordSize(host, 1500, 1200);
    std::vector<std::string> shares;
    host.onFilter = [&](const std::string& target, const LvDescriptor* d) -> int32_t {
        char line[64];
        std::snprintf(line, sizeof line, "%s %.2f-%.2f", target.c_str(), std::get<double>(d->values.at(fcc("Ssps"))),
                      std::get<double>(d->values.at(fcc("Sspe"))));
        shares.push_back(line);
        return 0;
    };
    EXPECT_EQ(doIt(host), 0);
    EXPECT_EQ(shares, (Lines{"Lyr  0 0.00-0.20", "Lyr  1 0.20-0.40", "Msk  1 0.20-0.40", "Lyr  3 0.60-0.80",
                             "Chnl 1 0.80-1.00"}));
}

TEST(AutomationRun, TextAndShapesAreScaledGroupsPassedAndMasksEnlarged)
{
    // No background; a text layer, a group holding a shape, a layer with a mask.
    FakeActionHost host;
    host.hasBackground = false;
    host.layers = {FakeLayer{}, FakeLayer{fcc("Txt ")}, FakeLayer{fcc("GrpS")}, FakeLayer{fcc("Shpe")},
                   FakeLayer{fcc("GrpE")}, FakeLayer{fcc("Pxel"), true}};
    recordSize(host, 2500, 2000);
    EXPECT_EQ(doIt(host), 0);
    // 2500 / 1000 and 2000 / 800: 250 %.
    EXPECT_EQ(host.log, (Lines{"slct RGB ", "CnvS 2500x2000", "slct Lyr  1", "Trnf Lyr  1 250%x250%", "slct Lyr  3",
                               "Trnf Lyr  3 250%x250%", "slct Lyr  5", "filter Lyr  5 1000x800>2500x2000 scripted",
                               "slct Msk  5", "filter Msk  5 1000x800>2500x2000 scripted", "slct RGB ", "slct Lyr  5",
                               "CnvS 2500x2000"}));
}

// A host that leaves another layer current after a render: the rendered
// layer is made current again before its visibility goes back.
TEST(AutomationRun, ALayersStateGoesBackWithTheLayerCurrent)
{
    FakeActionHost host;
    FakeLayer hidden;
    hidden.visible = false;
    host.layers = {FakeLayer{}, FakeLayer{}, hidden};
    recordSize(host, 2000, 1600);
    host.onFilter = [&](const std::string& target, const LvDescriptor*) -> int32_t {
        if (target == "Lyr  2")
            host.currentLayer = 1;
        return 0;
    };
    EXPECT_EQ(doIt(host), 0);
    const auto filtered = std::find(host.log.begin(), host.log.end(), "filter Lyr  2 1000x800>2000x1600 scripted");
    ASSERT_NE(filtered, host.log.end());
    EXPECT_EQ(Lines(filtered + 1, std::min(host.log.end(), filtered + 3)), (Lines{"slct Lyr  2", "Hd   Lyr 2"}));
    EXPECT_FALSE(host.layers[2].visible);
}

// A layer has a path of its own when the document counts more paths than
// its saved paths and its work path: such a layer is scaled, any other
// enlarged, whatever paths the document holds.
TEST(AutomationRun, ALayerWithAPathOfItsOwnIsScaled)
{
    struct Case
    {
        uint32_t kind;
        int32_t savedPaths;
        bool workPath, scaled;
    } const cases[] = {
        {fcc("Shpe"), 2, false, true},
        {fcc("Shpe"), 0, true, true},
        {fcc("Pxel"), 2, true, false},
        {fcc("Pxel"), 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(fccText(c.kind) + " " + std::to_string(c.savedPaths) + (c.workPath ? " work" : ""));
        FakeActionHost host;
        host.layers = {FakeLayer{}, FakeLayer{c.kind}};
        host.savedPaths = c.savedPaths;
        host.workPath = c.workPath;
        recordSize(host, 2500, 2000);
        EXPECT_EQ(doIt(host), 0);
        const bool transformed = std::count(host.log.begin(), host.log.end(), "Trnf Lyr  1 250%x250%") == 1;
        const bool filtered =
            std::count(host.log.begin(), host.log.end(), "filter Lyr  1 1000x800>2500x2000 scripted") == 1;
        EXPECT_EQ(transformed, c.scaled);
        EXPECT_EQ(filtered, !c.scaled);
    }
}

// A layer mask is enlarged wherever it is: a masked text layer and a masked
// group are rendered, layer and mask, not transformed or passed.
TEST(AutomationRun, AMaskedTextLayerAndAMaskedGroupAreRendered)
{
    FakeActionHost host;
    host.hasBackground = false;
    host.layers = {FakeLayer{}, FakeLayer{fcc("Txt "), true}, FakeLayer{fcc("GrpS"), true}, FakeLayer{fcc("Pxel")},
                   FakeLayer{fcc("GrpE")}};
    recordSize(host, 2500, 2000);
    EXPECT_EQ(doIt(host), 0);
    const std::string f = " 1000x800>2500x2000 scripted";
    EXPECT_EQ(host.log, (Lines{"slct RGB ", "CnvS 2500x2000", "slct Lyr  1", "filter Lyr  1" + f, "slct Msk  1", "filter Msk  1" + f,
                               "slct RGB ", "slct Lyr  2", "filter Lyr  2" + f, "slct Msk  2", "filter Msk  2" + f, "slct RGB ",
                               "slct Lyr  3", "filter Lyr  3" + f, "slct Lyr  4", "CnvS 2500x2000"}));
}

// A text layer the user hid and locked is shown and unlocked for its
// transform and gets its state back; the layer current before the run is
// current after it.
TEST(AutomationRun, TextIsTransformedShownAndUnlockedAndTheUsersLayerIsCurrentAfterwards)
{
    FakeActionHost host;
    host.hasBackground = false;
    FakeLayer text{fcc("Txt ")};
    text.visible = false;
    text.lockAll = true;
    host.layers = {FakeLayer{}, text, FakeLayer{}};
    host.currentLayer = 1;
    recordSize(host, 2500, 2000);
    EXPECT_EQ(doIt(host), 0);
    EXPECT_EQ(host.log, (Lines{"slct RGB ", "CnvS 2500x2000", "slct Lyr  1", "Shw  Lyr 1", "setd Lyr 1", "Trnf Lyr  1 250%x250%",
                               "Hd   Lyr 1", "setd Lyr 1 all", "slct Lyr  2",
                               "filter Lyr  2 1000x800>2500x2000 scripted", "slct Lyr  1",
                               "CnvS 2500x2000"}));
    EXPECT_FALSE(host.layers[1].visible);
    EXPECT_TRUE(host.layers[1].lockAll);
}

TEST(AutomationRun, ASizeTheHostCannotTellEndsTheRunWithAnAlertBeforeAnyStep)
{
    // The colour mode likewise, with the plug-in's text of modes it cannot
    // take: the user hears why nothing was enlarged.
    const std::pair<uint32_t, const char*> cases[] = {
        {fcc("Wdth"), "Amplon 3 could not enlarge this document.|PIUGetInfo(keyWidth) failed in GetCanvasSize(). error = -1715"},
        {fcc("Hght"), "Amplon 3 could not enlarge this document.|PIUGetInfo(keyHeight) failed in GetCanvasSize(). error = -1715"},
        {fcc("Md  "), "Amplon 3 could not enlarge this document.|Documents of this colour mode cannot be enlarged."},
    };
    for (const auto& [side, alert] : cases)
    {
        SCOPED_TRACE(fccText(side));
        FakeActionHost host;
        host.failingProperty = side;
        // The host's -1715 by its meaning.
        EXPECT_EQ(doIt(host), int32_t(fcc("PARM")));
        EXPECT_EQ(host.alerts, Lines{alert});
        EXPECT_TRUE(host.log.empty());
    }
}

TEST(AutomationRun, TextFollowsTheCropBoxOfACroppingFit)
{
    // 1000 x 800 cropped to the box 0.1 .. 0.9 by 0.2 .. 0.8: (100, 160) to
    // (900, 640), 800 x 480; the new size 1800 x 1440 is 225 % x 300 % of it.
    struct Case
    {
        const char* what;
        double right;
        int32_t method;
        int32_t result;
        Lines textSteps;
    };
    const Case cases[] = {
        {"cropping", 0.9, int32_t(fcc("SSrm")), 0,
         {"slct Lyr  1", "move Lyr  1 -100x-160", "Trnf Lyr  1 225%x300%"}},
        // Fitting the whole picture: no move, 180 % x 180 %.
        {"whole", 0.9, int32_t(fcc("SSrt")), 0, {"slct Lyr  1", "Trnf Lyr  1 180%x180%"}},
        // An empty box is no box: the text is scaled with the whole picture,
        // as the application sizes it, not by a division by zero.
        {"empty box", 0.1, int32_t(fcc("SSrm")), 0, {"slct Lyr  1", "Trnf Lyr  1 180%x180%"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeActionHost host;
        host.hasBackground = false;
        host.layers = {FakeLayer{}, FakeLayer{fcc("Txt ")}};
        chooseInDialog(host, 1800, 1440);
        host.dialogChoices = {{fcc("SSrm"), c.method}, {fcc("Sscl"), 0.1}, {fcc("Ssct"), 0.2},
                              {fcc("Sscr"), c.right},  {fcc("Sscb"), 0.8}};
        EXPECT_EQ(doIt(host), c.result);
        // The layer pass, after the canvas has grown.
        const auto grown = std::find(host.log.begin(), host.log.end(), "CnvS 1800x1440");
        const auto first = std::find(grown, host.log.end(), "slct Lyr  1");
        ASSERT_NE(first, host.log.end());
        const Lines steps(first, std::min(host.log.end(), first + long(c.textSteps.size())));
        EXPECT_EQ(steps, c.textSteps);
    }
}

// Without the dialog there is no crop box: every render is told the edges
// 0, 0, 0, 0 (the application then centres its own box), and text is scaled
// with the whole picture.
TEST(AutomationRun, AScriptedRunSendsNoCropBoxAndScalesTextWithTheWholePicture)
{
    FakeActionHost host;
    host.hasBackground = false;
    host.layers = {FakeLayer{}, FakeLayer{}, FakeLayer{fcc("Txt ")}};
    recordSize(host, 2000, 1600);
    std::vector<LvDescriptor> renders;
    host.onFilter = [&](const std::string&, const LvDescriptor* d) -> int32_t {
        renders.push_back(*d);
        return 0;
    };
    EXPECT_EQ(doIt(host), 0);
    ASSERT_EQ(renders.size(), 1u);
    for (const uint32_t edge : {fcc("Sscl"), fcc("Ssct"), fcc("Sscr"), fcc("Sscb")})
        EXPECT_EQ(std::get<double>(renders.front().values.at(edge)), 0.0) << fccText(edge);
    EXPECT_TRUE(std::get<bool>(renders.front().values.at(fcc("SScp"))));
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "Trnf Lyr  2 200%x200%"), host.log.end());
}

TEST(AutomationRun, MasksAndExtraChannelsAreEnlargedWithoutGrainOrJpegRepair)
{
    // A background, a layer with a mask and one alpha channel; the action
    // asks for grain 9 and JPEG repair 6.
    FakeActionHost host;
    host.layers = {FakeLayer{}, FakeLayer{fcc("Pxel"), true}};
    host.channels = 4;
    recordSize(host, 2000, 1600);
    host.recorded.values[fcc("Ssgr")] = int32_t(9);
    host.recorded.values[fcc("Ssar")] = int32_t(6);
    Lines renders;
    host.onFilter = [&](const std::string& target, const LvDescriptor* d) -> int32_t {
        renders.push_back(target + " " + std::to_string(std::get<int32_t>(d->values.at(fcc("Ssgr")))) + " " +
                          std::to_string(std::get<int32_t>(d->values.at(fcc("Ssar")))));
        return 0;
    };
    EXPECT_EQ(doIt(host), 0);
    EXPECT_EQ(renders, (Lines{"Lyr  0 9 6", "Lyr  1 9 6", "Msk  1 0 0", "Chnl 1 0 0"}));
}

TEST(AutomationRun, LabAndDuotoneColourChannelsAreNoExtraChannels)
{
    // Lab has three colour channels, duotone and grey one: none has an extra
    // channel to enlarge again, and each selects its own composite.
    struct Case
    {
        const char* mode;
        int32_t channels;
        const char* composite;
    };
    for (const Case& c : {Case{"LbCl", 3, "slct Lab "}, Case{"Dtn ", 1, "slct RGB "}, Case{"Gryc", 1, "slct Gry "},
                          Case{"ECMY", 5, "slct CMYK"}})
    {
        SCOPED_TRACE(c.mode);
        FakeActionHost host;
        host.mode = fcc(*reinterpret_cast<const char(*)[5]>(c.mode));
        host.channels = c.channels;
        recordSize(host, 2000, 1600);
        EXPECT_EQ(doIt(host), 0);
        int filters = 0;
        for (const std::string& line : host.log)
            filters += line.rfind("filter", 0) == 0;
        // CMYK's fifth channel is its one extra channel.
        EXPECT_EQ(filters, c.channels == 5 ? 2 : 1);
        EXPECT_EQ(host.log.front(), c.composite);
    }
}

TEST(AutomationRun, SmartObjectsAndModesWithoutColourChannelsAreRefusedUntouched)
{
    FakeActionHost smart;
    smart.layers = {FakeLayer{}, FakeLayer{fcc("SmOb")}};
    recordSize(smart, 2000, 1600);
    EXPECT_EQ(doIt(smart), 0);
    EXPECT_TRUE(smart.log.empty());
    EXPECT_EQ(smart.alerts, Lines{"Amplon 3 could not enlarge this document.|"
                                  "Smart objects cannot be enlarged. Please rasterize them first."});
    for (const char* mode : {"BtmM", "IndC", "MltC"})
    {
        SCOPED_TRACE(mode);
        FakeActionHost host;
        host.mode = fcc(*reinterpret_cast<const char(*)[5]>(mode));
        recordSize(host, 2000, 1600);
        EXPECT_EQ(doIt(host), int32_t(fcc("!BUM")));
        EXPECT_TRUE(host.log.empty());
        EXPECT_EQ(host.alerts, Lines{"Amplon 3 could not enlarge this document.|"
                                     "Documents of this colour mode cannot be enlarged."});
    }
}

TEST(AutomationRun, SizesAndCountsNoDocumentHasAreRefusedBeforeAnyStep)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case
    {
        const char* what;
        std::function<void(FakeActionHost&)> set;
    };
    const Case cases[] = {
        {"recorded width NaN", [&](FakeActionHost& h) { recordSize(h, nan, 1600); }},
        {"recorded height infinite", [&](FakeActionHost& h) { recordSize(h, 2000, inf); }},
        {"recorded width 1e30", [](FakeActionHost& h) { recordSize(h, 1e30, 1600); }},
        {"recorded width negative", [](FakeActionHost& h) { recordSize(h, -2000, 1600); }},
        {"recorded resolution NaN", [&](FakeActionHost& h) { h.recorded.values[fcc("SSrr")] = nan; }},
        {"recorded resolution 0", [](FakeActionHost& h) { h.recorded.values[fcc("SSrr")] = 0.0; }},
        {"document width NaN", [&](FakeActionHost& h) { h.width = nan; }},
        {"document in points past any size", [](FakeActionHost& h) {
             h.unit = fcc("#Rlt");
             h.width = 1e300;
         }},
        {"two billion channels", [](FakeActionHost& h) { h.channels = 2000000000; }},
        {"a negative channel count", [](FakeActionHost& h) { h.channels = -3; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeActionHost host;
        recordSize(host, 2000, 1600);
        c.set(host);
        EXPECT_EQ(doIt(host), int32_t(fcc("PARM")));
        EXPECT_TRUE(host.log.empty());
    }
    // A document resolution that is no number counts as the usual 300 ppi.
    FakeActionHost host;
    host.resolution = nan;
    recordSize(host, 2000, 1600);
    EXPECT_EQ(doIt(host), 0);
    EXPECT_EQ(host.log[1], "CnvS 2000x1600");
}

TEST(AutomationRun, RecordedSidesAreNumbersAndASideLeftOpenKeepsTheProportions)
{
    using automation::EnlargementRun;
    EXPECT_EQ(EnlargementRun::ScriptingUnitsToPixels(72, fcc("#Rlt"), 300, 0), 300);
    EXPECT_EQ(EnlargementRun::ScriptingUnitsToPixels(50, fcc("#Prc"), 300, 1001), 501);
    EXPECT_EQ(EnlargementRun::ScriptingUnitsToPixels(1234.4, fcc("#Pxl"), 300, 0), 1234);
    struct Case
    {
        const char* what;
        std::map<uint32_t, DescriptorValue> recorded;
        const char* canvas;
    };
    const Case cases[] = {
        {"width alone", {{fcc("SSrw"), 3000.0}}, "CnvS 3000x2250"},
        {"height alone", {{fcc("SSrh"), 2250.0}}, "CnvS 3000x2250"},
        // As the run records them: the unit field holds the resize unit,
        // the number is the side.
        {"both as unit floats", {{fcc("SSrw"), UnitValue{0, 3000.0}}, {fcc("SSrh"), UnitValue{0, 1500.0}}},
         "CnvS 3000x1500"},
        // A width percentage gives the width: nothing is completed from
        // the proportions, so the width stays the document's.
        {"width percentage and height", {{fcc("SSpw"), 150.0}, {fcc("SSrh"), 3000.0}, {fcc("SSa8"), false}},
         "CnvS 2000x3000"},
        {"height percentage and width", {{fcc("SSph"), 150.0}, {fcc("SSrw"), 2400.0}}, "CnvS 2400x1500"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeActionHost host;
        host.width = 2000;
        host.height = 1500;
        host.recorded.values = c.recorded;
        EXPECT_EQ(doIt(host), 0);
        ASSERT_FALSE(host.log.empty());
        EXPECT_EQ(host.log[1], c.canvas);
    }
}

TEST(AutomationRun, TheTargetTurnsToTheDocumentsOrientationPercentagesSizeItAndEveryRenderGetsAllAmounts)
{
    struct Case
    {
        const char* what;
        double width, height;
        std::map<uint32_t, DescriptorValue> recorded;
        const char* canvas;
    };
    const Case cases[] = {
        {"turned", 3000, 2000, {{fcc("SSrw"), 1000.0}, {fcc("SSrh"), 1500.0}}, "CnvS 3000x2000"},
        {"not turned when asked not to", 3000, 2000, {{fcc("SSrw"), 1000.0}, {fcc("SSrh"), 1500.0}, {fcc("SSa8"), false}},
         "CnvS 3000x2000"},
        {"square never turns", 2000, 2000, {{fcc("SSrw"), 1000.0}, {fcc("SSrh"), 3000.0}}, "CnvS 2000x3000"},
        {"percent", 2000, 1500,
         {{fcc("SSru"), int32_t(1)}, {fcc("SSpw"), 150.0}, {fcc("SSph"), 150.0}, {fcc("SSrw"), 10.0}, {fcc("SSrh"), 10.0}},
         "CnvS 3000x2250"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeActionHost host;
        host.width = c.width;
        host.height = c.height;
        host.recorded.values = c.recorded;
        EXPECT_EQ(doIt(host), 0);
        ASSERT_FALSE(host.log.empty());
        EXPECT_EQ(host.log[1], c.canvas);
    }
    // The turned case's render and the amounts each render carries.
    FakeActionHost host;
    host.width = 3000;
    host.height = 2000;
    host.recorded.values = {{fcc("SSrw"), 1000.0}, {fcc("SSrh"), 1500.0}, {fcc("SSom"), int32_t(2)},
                            {fcc("SSoa"), int32_t(1)}, {fcc("SSso"), 1.5},   {fcc("Ssta"), int32_t(30)}};
    bool seen = false;
    LvDescriptor copy;
    host.onFilter = [&](const std::string&, const LvDescriptor* d) -> int32_t {
        copy = *d;
        seen = true;
        return 0;
    };
    EXPECT_EQ(doIt(host), 0);
    ASSERT_TRUE(seen);
    EXPECT_EQ(std::get<double>(copy.values.at(fcc("SSrw"))), 1500.0);
    EXPECT_EQ(std::get<double>(copy.values.at(fcc("SSrh"))), 1000.0);
    EXPECT_EQ(std::get<int32_t>(copy.values.at(fcc("SSom"))), 2);
    EXPECT_EQ(std::get<int32_t>(copy.values.at(fcc("SSoa"))), 1);
    EXPECT_EQ(std::get<double>(copy.values.at(fcc("SSso"))), 1.5);
    EXPECT_EQ(std::get<int32_t>(copy.values.at(fcc("Ssta"))), 30);
    EXPECT_EQ(std::get<int32_t>(copy.values.at(fcc("Ssar"))), 0);
}

TEST(AutomationRun, ShrinkingOneSideGrowsTheCanvasToBothThenCutsItTopLeft)
{
    // 1000 x 800 to 1200 x 600; the size given in points at 144 ppi.
    FakeActionHost host;
    host.unit = fcc("#Rlt");
    host.resolution = 144;
    host.width = 500; // 1000 pixels
    host.height = 400;
    recordSize(host, 1200, 600);
    EXPECT_EQ(doIt(host), 0);
    EXPECT_EQ(host.log[1], "CnvS 1200x800");
    EXPECT_EQ(host.log.back(), "CnvS 1200x600");
    EXPECT_EQ(host.log[2], "filter Lyr  0 1000x800>1200x600 scripted");
}

// A selection would confine the renders and the final cut: it goes before
// the canvas grows, whether a side shrinks or not; without one nothing is
// played for it.
TEST(AutomationRun, ASelectionIsDroppedBeforeTheDocumentIsEnlarged)
{
    for (double width : {2000.0, 1200.0})
    {
        SCOPED_TRACE(width);
        FakeActionHost host;
        host.selection = true;
        recordSize(host, width, 600);
        bool renderedWithSelection = false;
        host.onFilter = [&](const std::string&, const LvDescriptor*) -> int32_t {
            renderedWithSelection = renderedWithSelection || host.selection;
            return 0;
        };
        EXPECT_EQ(doIt(host), 0);
        ASSERT_GE(host.log.size(), 3u);
        EXPECT_EQ(host.log[0], "slct RGB ");
        EXPECT_EQ(host.log[1], "setd fsel None");
        EXPECT_EQ(host.log[2].rfind("CnvS ", 0), 0u) << host.log[2];
        EXPECT_FALSE(renderedWithSelection);
    }
    FakeActionHost none;
    recordSize(none, 1200, 600);
    EXPECT_EQ(doIt(none), 0);
    EXPECT_EQ(std::count(none.log.begin(), none.log.end(), "setd fsel None"), 0);
}

TEST(AutomationRun, TheFinalCanvasStepIsRetriedNineTimesThenItsCodeEndsTheRun)
{
    FakeActionHost retried;
    recordSize(retried, 2000, 1600);
    retried.canvasFailsFrom = 2;
    retried.canvasFailures = 3;
    EXPECT_EQ(doIt(retried), 0);
    EXPECT_EQ(std::count(retried.log.begin(), retried.log.end(), "CnvS failed"), 3);
    EXPECT_EQ(retried.log.back(), "CnvS 2000x1600");

    FakeActionHost failing;
    recordSize(failing, 2000, 1600);
    failing.canvasFailsFrom = 2;
    failing.canvasFailures = 100;
    failing.recorded.values.clear();
    recordSize(failing, 2000, 1600);
    // The host's -25 is no code of the frame's table: 'PARM'.
    EXPECT_EQ(doIt(failing), int32_t(fcc("PARM")));
    EXPECT_EQ(std::count(failing.log.begin(), failing.log.end(), "CnvS failed"), 10);
}

TEST(AutomationRun, TheDialogPassChoosesTheSizeAndItsCancelStopsTheRun)
{
    // The dialog is shown on the flattened picture; the current history
    // state is selected, then one step back in the history gives the layers
    // back. A document of its background alone has no layer to select again.
    FakeActionHost host;
    chooseInDialog(host, 1800, 1440);
    EXPECT_EQ(doIt(host), 0);
    ASSERT_GE(host.log.size(), 5u);
    EXPECT_EQ(Lines(host.log.begin(), host.log.begin() + 5),
              (Lines{"FltI", "dialog 1000x800", "slct HstS CrnH", "slct HstS Prvs", "slct RGB "}));
    EXPECT_EQ(recordedSide(host, fcc("SSrw")).value, 1800.0);
    // Started unscripted, with the marker the application knows, the final
    // render suppressed, and no parameters from an action.
    EXPECT_FALSE(std::get<bool>(host.dialogAsked.values.at(fcc("SScp"))));
    EXPECT_FALSE(std::get<bool>(host.dialogAsked.values.at(fcc("SSpv"))));
    EXPECT_EQ(std::get<int32_t>(host.dialogAsked.values.at(fcc("SSsh"))), int32_t(fcc("ShSh")));
    EXPECT_TRUE(std::get<bool>(host.dialogAsked.values.at(fcc("BFsf"))));

    FakeActionHost cancelled;
    cancelled.message.playOption = 1;
    EXPECT_EQ(doIt(cancelled), int32_t(fcc("STOP")));
    // The flatten is taken back: the document is as it was.
    EXPECT_EQ(cancelled.log, (Lines{"FltI", "dialog 1000x800", "slct HstS CrnH", "slct HstS Prvs"}));
    EXPECT_TRUE(cancelled.recorded.values.empty());
}

TEST(AutomationRun, TheDialogPassGivesTheLayersBackOrEndsTheRunBeforeAnyRender)
{
    struct Case
    {
        const char* what;
        int32_t flattenResult;
        bool historyKeepsFlatten;
        int32_t currentStateResult;
        bool currentStateTakesFlattenBack;
        int32_t result;
        size_t renders;
        const char* alert;
        // The history events played after the dialog.
        Lines history;
    };
    const Case cases[] = {
        // A background and two layers, the top one current: all three
        // enlarged after the dialog.
        {"restored", 0, false, 0, false, 0, 3, nullptr, {"slct HstS CrnH", "slct HstS Prvs"}},
        // A host whose current state is the one before the flatten: no
        // step back besides.
        {"restored by the current state", 0, false, 0, true, 0, 3, nullptr, {"slct HstS CrnH"}},
        // The host's error by its meaning (a parameter fault).
        {"flatten fails", -25, false, 0, false, int32_t(fcc("PARM")), 0,
         "Amplon 3 could not enlarge this document.|sPSActionControl->Play(eventFlattenImage) failed in PlayFlattenDocument(). error = -25", {}},
        {"selecting the current state fails", 0, false, -25, false, int32_t(fcc("PARM")), 0,
         "Amplon 3 could not enlarge this document.|sPSActionControl->Play(eventSelect) failed in PlayDeleteCurrentHistoryState(). error = -25",
         {"slct HstS CrnH failed"}},
        // A host whose step back leaves the picture flat: the renders would
        // enlarge the flattened picture alone.
        {"layers lost", 0, true, 0, false, int32_t(fcc("CANT")), 0, nullptr, {"slct HstS CrnH", "slct HstS Prvs"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeActionHost host;
        host.layers = {FakeLayer{}, FakeLayer{}, FakeLayer{}};
        host.flattenResult = c.flattenResult;
        host.historyKeepsFlatten = c.historyKeepsFlatten;
        host.currentStateResult = c.currentStateResult;
        host.currentStateTakesFlattenBack = c.currentStateTakesFlattenBack;
        chooseInDialog(host, 1800, 1440);
        size_t renders = 0;
        host.onFilter = [&](const std::string&, const LvDescriptor*) -> int32_t {
            ++renders;
            return 0;
        };
        host.recorded.values[fcc("SSha")] = int32_t(4);
        EXPECT_EQ(doIt(host), c.result);
        EXPECT_EQ(renders, c.renders);
        EXPECT_EQ(host.alerts.size(), c.result == 0 ? 0u : 1u);
        if (c.alert)
        {
            EXPECT_EQ(host.alerts, Lines{c.alert});
        }
        Lines history;
        for (const std::string& line : host.log)
            if (line.rfind("slct HstS", 0) == 0)
                history.push_back(line);
        EXPECT_EQ(history, c.history);
        if (c.result == 0)
        {
            // The action gave a key; the top layer (index 2) was current.
            EXPECT_TRUE(std::get<bool>(host.dialogAsked.values.at(fcc("SSpv"))));
            ASSERT_GT(host.log.size(), 2 + c.history.size());
            EXPECT_EQ(host.log[2 + c.history.size()], "slct Lyr  2");
        }
    }
}

// A document of its background alone looks the same flat and layered; where
// the host tells the history state, the step back after the dialog follows
// only a select that left the history where it was, and the user's own
// last edit is never undone. A host that does not tell it keeps the layer
// count's rule, with a log line.
TEST(AutomationRun, TheStepBackAfterTheDialogNeverUndoesTheUsersLastEdit)
{
    struct Case
    {
        const char* what;
        bool currentStateTakesFlattenBack;
        bool tellsHistoryState;
        bool cancel;
        Lines history;
        bool logged;
    };
    const Case cases[] = {
        {"the select keeps the flatten", false, true, false, {"slct HstS CrnH", "slct HstS Prvs"}, false},
        {"the select takes the flatten back", true, true, false, {"slct HstS CrnH"}, false},
        {"cancelled, the select takes the flatten back", true, true, true, {"slct HstS CrnH"}, false},
        {"a host that does not tell the state", false, false, false, {"slct HstS CrnH", "slct HstS Prvs"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeActionHost host;
        ASSERT_EQ(host.layers.size(), 1u);
        host.currentStateTakesFlattenBack = c.currentStateTakesFlattenBack;
        host.tellsHistoryState = c.tellsHistoryState;
        if (c.cancel)
            host.message.playOption = 1;
        else
            chooseInDialog(host, 1800, 1440);
        testing::internal::CaptureStderr();
        EXPECT_EQ(doIt(host), c.cancel ? int32_t(fcc("STOP")) : 0);
        const std::string logged = testing::internal::GetCapturedStderr();
        Lines history;
        for (const std::string& line : host.log)
            if (line.rfind("slct HstS", 0) == 0)
                history.push_back(line);
        EXPECT_EQ(history, c.history);
        EXPECT_TRUE(host.undoneStates.empty());
        // The user's last edit, then the run's one state.
        EXPECT_EQ(host.states, (Lines{"Open", "Brush Tool", "Amplon 3 Filter"}));
        EXPECT_EQ(host.currentState, 2u);
        EXPECT_EQ(logged.find("the host does not tell the history state") != std::string::npos, c.logged) << logged;
    }
}

// The user's choices in the dialog beyond the size reach every render and
// the action, in place of what the action held.
TEST(AutomationRun, TheDialogsSettingsGoToEveryRenderAndIntoTheAction)
{
    FakeActionHost host;
    host.layers = {FakeLayer{}, FakeLayer{}};
    host.recorded.values = {{fcc("SSha"), int32_t(5)},           {fcc("Ssgr"), int32_t(7)}, {fcc("SSom"), int32_t(1)},
                            {fcc("Ssln"), std::string("kept")}, {fcc("SEus"), true}};
    chooseInDialog(host, 1800, 1440);
    host.dialogChoices = {{fcc("SSha"), int32_t(40)}, {fcc("Ssta"), int32_t(25)}, {fcc("SSoa"), int32_t(3)},
                          {fcc("SSso"), 0.8},         {fcc("SSrr"), 240.0},       {fcc("Sscl"), 0.1},
                          {fcc("Ssct"), 0.2},         {fcc("Sscr"), 0.9},         {fcc("Sscb"), 7.0}};
    std::vector<LvDescriptor> renders;
    host.onFilter = [&](const std::string&, const LvDescriptor* d) -> int32_t {
        renders.push_back(*d);
        return 0;
    };
    EXPECT_EQ(doIt(host), 0);
    ASSERT_EQ(renders.size(), 2u);
    // The dialog's amounts, and the action's where the dialog gave none.
    const std::pair<uint32_t, int32_t> amounts[] = {
        {fcc("SSha"), 40}, {fcc("Ssta"), 25}, {fcc("SSoa"), 3}, {fcc("Ssgr"), 7}, {fcc("SSom"), 1}};
    for (const LvDescriptor& d : renders)
    {
        for (const auto& [key, value] : amounts)
        {
            EXPECT_EQ(std::get<int32_t>(d.values.at(key)), value) << fccText(key);
            EXPECT_EQ(std::get<int32_t>(host.recorded.values.at(key)), value) << fccText(key) << " recorded";
        }
        EXPECT_EQ(std::get<double>(d.values.at(fcc("SSso"))), 0.8);
        EXPECT_EQ(std::get<double>(d.values.at(fcc("SSrr"))), 240.0);
        // The dialog's crop box as it returned it (the filter holds an edge
        // past the picture inside), not cropped to; the application's
        // marker; the render not suppressed.
        const std::pair<uint32_t, double> crop[] = {
            {fcc("Sscl"), 0.1}, {fcc("Ssct"), 0.2}, {fcc("Sscr"), 0.9}, {fcc("Sscb"), 7.0}};
        for (const auto& [key, edge] : crop)
            EXPECT_EQ(std::get<double>(d.values.at(key)), edge) << fccText(key);
        EXPECT_FALSE(std::get<bool>(d.values.at(fcc("Sscx"))));
        EXPECT_FALSE(std::get<bool>(d.values.at(fcc("Sscy"))));
        EXPECT_EQ(std::get<int32_t>(d.values.at(fcc("SSsh"))), int32_t(fcc("ShSh")));
        EXPECT_FALSE(std::get<bool>(d.values.at(fcc("BFsf"))));
    }
    EXPECT_EQ(std::get<double>(host.recorded.values.at(fcc("SSso"))), 0.8);
    EXPECT_EQ(host.log.back(), "ImgS 240");
    // Both canvas steps add white.
    EXPECT_EQ(host.canvasFills, (Lines{"Wht ", "Wht "}));
    // What the action held for others stays in it unchanged.
    EXPECT_EQ(std::get<std::string>(host.recorded.values.at(fcc("Ssln"))), "kept");
    EXPECT_TRUE(std::get<bool>(host.recorded.values.at(fcc("SEus"))));

    // How the source fits the new size: the dialog's choice, else the
    // action's, else cropping to the crop box ('SSrm'), sent and recorded.
    struct Case
    {
        const char* what;
        std::map<uint32_t, DescriptorValue> action, dialog;
        int32_t expected;
    };
    const Case cases[] = {
        {"chosen", {{fcc("SSrm"), int32_t(fcc("SSrm"))}}, {{fcc("SSrm"), int32_t(fcc("SSrs"))}}, int32_t(fcc("SSrs"))},
        {"recorded", {{fcc("SSrm"), int32_t(fcc("SSrt"))}}, {}, int32_t(fcc("SSrt"))},
        {"neither", {}, {}, int32_t(fcc("SSrm"))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeActionHost run;
        run.recorded.values = c.action;
        chooseInDialog(run, 1800, 1440);
        run.dialogChoices = c.dialog;
        std::vector<int32_t> methods;
        run.onFilter = [&](const std::string&, const LvDescriptor* d) -> int32_t {
            const auto it = d->values.find(fcc("SSrm"));
            methods.push_back(it == d->values.end() ? 0 : std::get<int32_t>(it->second));
            return 0;
        };
        const auto asked = [&] {
            const auto it = run.dialogAsked.values.find(fcc("SSrm"));
            return it == run.dialogAsked.values.end() ? 0 : std::get<int32_t>(it->second);
        };
        EXPECT_EQ(doIt(run), 0);
        EXPECT_EQ(methods, std::vector<int32_t>{c.expected});
        EXPECT_EQ(asked(), c.action.empty() ? int32_t(fcc("SSrm")) : std::get<int32_t>(c.action.begin()->second));
        ASSERT_EQ(run.recorded.values.count(fcc("SSrm")), 1u);
        EXPECT_EQ(std::get<int32_t>(run.recorded.values.at(fcc("SSrm"))), c.expected);
    }

    // A size chosen as percentages of the document's.
    FakeActionHost percent;
    chooseInDialog(percent, 10, 10);
    percent.dialogChoices = {{fcc("SSru"), int32_t(1)}, {fcc("SSpw"), 250.0}, {fcc("SSph"), 250.0}};
    EXPECT_EQ(doIt(percent), 0);
    EXPECT_EQ(percent.log[5], "CnvS 2500x2000");
    EXPECT_EQ(std::get<int32_t>(percent.recorded.values.at(fcc("SSru"))), 1);
    EXPECT_EQ(std::get<double>(percent.recorded.values.at(fcc("SSpw"))), 250.0);
}

// Recording the enlargement into a new action: the host has no parameters
// yet, the run hands it the ones it used, and playing the action repeats the
// enlargement without the dialog.
TEST(AutomationRun, ANewlyRecordedActionGetsTheParametersAndPlaysTheSameEnlargement)
{
    FakeActionHost host;
    host.message.descriptor = nullptr;
    chooseInDialog(host, 1800, 1440);
    host.dialogChoices = {{fcc("SSha"), int32_t(40)}};
    EXPECT_EQ(doIt(host), 0);
    ASSERT_NE(host.message.descriptor, nullptr);
    host.recorded = *host.message.descriptor;
    FakeActionHost::procs().freeDescriptor(&host, host.message.descriptor);
    EXPECT_EQ(recordedSide(host, fcc("SSrw")).value, 1800.0);
    EXPECT_EQ(std::get<int32_t>(host.recorded.values.at(fcc("SSha"))), 40);

    FakeActionHost played;
    played.recorded = host.recorded;
    std::vector<int32_t> sharpening;
    played.onFilter = [&](const std::string&, const LvDescriptor* d) -> int32_t {
        sharpening.push_back(std::get<int32_t>(d->values.at(fcc("SSha"))));
        return 0;
    };
    EXPECT_EQ(doIt(played), 0);
    EXPECT_EQ(played.log[1], "CnvS 1800x1440");
    EXPECT_EQ(sharpening, std::vector<int32_t>{40});

    // A cancelled dialog records nothing.
    FakeActionHost cancelled;
    cancelled.message.descriptor = nullptr;
    cancelled.message.playOption = 1;
    EXPECT_EQ(doIt(cancelled), int32_t(fcc("STOP")));
    EXPECT_EQ(cancelled.message.descriptor, nullptr);
}

// "Work on a copy", recorded or chosen in the dialog: the copy is made
// before any change, so the original stays as it was.
TEST(AutomationRun, ADuplicateIsEnlargedAndTheOriginalLeftAlone)
{
    FakeActionHost recorded;
    recordSize(recorded, 2000, 1600);
    recorded.recorded.values[fcc("SSdi")] = true;
    EXPECT_EQ(doIt(recorded), 0);
    EXPECT_EQ(recorded.originals, Lines{"1000x800"});
    ASSERT_FALSE(recorded.log.empty());
    EXPECT_EQ(recorded.log.front(), "Dplc");
    EXPECT_EQ(recorded.log[1], "slct RGB ");
    EXPECT_EQ(recorded.log[2], "CnvS 2000x1600");
    EXPECT_TRUE(std::get<bool>(recorded.recorded.values.at(fcc("SSdi"))));

    FakeActionHost chosen;
    chooseInDialog(chosen, 1800, 1440);
    chosen.dialogChoices = {{fcc("SSdi"), true}};
    EXPECT_EQ(doIt(chosen), 0);
    EXPECT_EQ(chosen.originals, Lines{"1000x800"});
    EXPECT_EQ(chosen.log[4], "Dplc");
    EXPECT_TRUE(std::get<bool>(chosen.recorded.values.at(fcc("SSdi"))));

    // Not asked for: no copy, and the action says so.
    FakeActionHost inPlace;
    recordSize(inPlace, 2000, 1600);
    EXPECT_EQ(doIt(inPlace), 0);
    EXPECT_TRUE(inPlace.originals.empty());
    EXPECT_FALSE(std::get<bool>(inPlace.recorded.values.at(fcc("SSdi"))));

    // A run refused for its size makes no copy.
    FakeActionHost refused;
    recordSize(refused, 0, 0);
    refused.recorded.values[fcc("SSdi")] = true;
    EXPECT_EQ(doIt(refused), int32_t(fcc("PARM")));
    EXPECT_TRUE(refused.originals.empty());
}

// The action's parameters after a run are a new descriptor of what the run
// used: sides as unit floats carrying the resize unit, the resolution only
// where it differs from the document's, nothing left of the old recording
// but the texts and the flag it keeps for others.
TEST(AutomationRun, TheRecordedActionIsANewDescriptorOfWhatTheRunUsed)
{
    FakeActionHost host;
    host.recorded.values = {{fcc("SSrw"), 2000.0},
                            {fcc("SSrh"), 1600.0},
                            {fcc("SSrr"), UnitValue{fcc("#Rsl"), 300.0004}},
                            {fcc("SSor"), 300.0},
                            {fcc("Ssln"), std::string("Portrait")},
                            {fcc("SEus"), true}};
    EXPECT_EQ(doIt(host), 0);
    std::vector<std::string> keys;
    for (const auto& [key, value] : host.recorded.values)
        keys.push_back(fccText(key));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (Lines{"SEus", "SSa8", "SSdi", "SSha", "SSoa", "SSom", "SSph", "SSpw", "SSrh", "SSrm", "SSru",
                           "SSrw", "SSso", "Ssar", "Ssgr", "Sslc", "Ssln", "Ssta"}));
    // No resize unit given: the sides carry the document's, pixels.
    EXPECT_EQ(recordedSide(host, fcc("SSrw")).unit, fcc("#Pxl"));
    EXPECT_EQ(recordedSide(host, fcc("SSrh")).value, 1600.0);
    EXPECT_EQ(std::get<std::string>(host.recorded.values.at(fcc("Ssln"))), "Portrait");
    EXPECT_EQ(std::get<std::string>(host.recorded.values.at(fcc("Sslc"))), "");
    EXPECT_TRUE(std::get<bool>(host.recorded.values.at(fcc("SEus"))));
    // The recording plays the same enlargement again.
    FakeActionHost replayed;
    replayed.recorded.values = host.recorded.values;
    EXPECT_EQ(doIt(replayed), 0);
    EXPECT_EQ(replayed.log[1], "CnvS 2000x1600");

    // The resize unit goes under 'SSru' once and into both sides' units.
    FakeActionHost percent;
    percent.recorded.values = {{fcc("SSru"), int32_t(1)}, {fcc("SSpw"), 200.0}, {fcc("SSph"), 200.0},
                               {fcc("SSrr"), UnitValue{fcc("#Rsl"), 240.0}}};
    EXPECT_EQ(doIt(percent), 0);
    EXPECT_EQ(percent.log[1], "CnvS 2000x1600");
    EXPECT_EQ(percent.log.back(), "ImgS 240");
    EXPECT_EQ(recordedSide(percent, fcc("SSrw")).unit, 1u);
    EXPECT_EQ(recordedSide(percent, fcc("SSrh")).unit, 1u);
    EXPECT_EQ(std::get<int32_t>(percent.recorded.values.at(fcc("SSru"))), 1);
    EXPECT_EQ(std::get<double>(percent.recorded.values.at(fcc("SSrr"))), 240.0);
}

// A kept text is read into 1024 bytes with its terminator: a longer one
// keeps its first 1023 bytes, in the action it is recorded back into too.
TEST(AutomationRun, AKeptTextTooLongForItsFieldIsRecordedBackCutNotLost)
{
    const struct
    {
        std::size_t length, kept;
    } cases[] = {{1023, 1023}, {1024, 1023}, {1500, 1023}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        std::string text;
        for (std::size_t i = 0; i < c.length; ++i)
            text.push_back(char('a' + i % 26));
        FakeActionHost host;
        recordSize(host, 2000, 1600);
        host.recorded.values[fcc("Ssln")] = text;
        host.recorded.values[fcc("Sslc")] = text;
        EXPECT_EQ(doIt(host), 0);
        for (const uint32_t key : {fcc("Ssln"), fcc("Sslc")})
            EXPECT_EQ(std::get<std::string>(host.recorded.values.at(key)), text.substr(0, c.kept)) << fccText(key);
    }
}

// What the filter is told: the dialog pass and every render carry the keys
// of their descriptors and no others.
TEST(AutomationRun, TheDialogPassAndTheRendersCarryTheirOwnKeys)
{
    FakeActionHost host;
    host.layers = {FakeLayer{}, FakeLayer{fcc("Pxel"), true}};
    host.channels = 4;
    chooseInDialog(host, 1800, 1440);
    std::vector<Lines> renders;
    host.onFilter = [&](const std::string&, const LvDescriptor* d) -> int32_t {
        Lines keys;
        for (const auto& [key, value] : d->values)
            keys.push_back(fccText(key));
        std::sort(keys.begin(), keys.end());
        renders.push_back(keys);
        return 0;
    };
    EXPECT_EQ(doIt(host), 0);
    Lines asked;
    for (const auto& [key, value] : host.dialogAsked.values)
        asked.push_back(fccText(key));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (Lines{"BFsf", "SSa8", "SScp", "SSdi", "SSha", "SSoa", "SSoh", "SSom", "SSor", "SSow", "SSpv",
                            "SSrh", "SSrm", "SSrr", "SSrw", "SSsh", "SSso", "Ssar", "Ssgr", "Ssta"}));
    // Background, layer, its mask and the extra channel.
    ASSERT_EQ(renders.size(), 4u);
    const Lines render{"BFsf", "SScp", "SSha", "SSoa", "SSoh", "SSom", "SSow", "SSrh", "SSrm", "SSrr", "SSrw", "SSsh",
                       "SSso", "Ssar", "Sscb", "Sscl", "Sscr", "Ssct", "Sscx", "Sscy", "Ssgr", "Sspe", "Ssps", "Ssta"};
    for (const Lines& keys : renders)
        EXPECT_EQ(keys, render);
}

// The dialog answers every value it shows; an answer without one of them
// ends the run with the host's code, the document given its layers back and
// nothing recorded.
TEST(AutomationRun, ADialogAnswerWithoutAnyOfItsValuesEndsTheRun)
{
    for (const char* key : {"SSrw", "SSpw", "SSru", "SSrr", "SSrm", "SSso", "SSwl", "Sscl", "Sscb"})
    {
        SCOPED_TRACE(key);
        FakeActionHost host;
        host.layers = {FakeLayer{}, FakeLayer{}};
        chooseInDialog(host, 1800, 1440);
        host.dialogOmits = {fcc(*reinterpret_cast<const char(*)[5]>(key))};
        // The host's -1715 (no such key) by its meaning.
        EXPECT_EQ(doIt(host), int32_t(fcc("PARM")));
        EXPECT_EQ(host.log,
                  (Lines{"FltI", "dialog 1000x800", "slct HstS CrnH", "slct HstS Prvs", "slct Lyr  1"}));
        EXPECT_EQ(host.layers.size(), 2u);
        EXPECT_TRUE(host.recorded.values.empty());
    }
    // A crop edge that is no number is no box.
    FakeActionHost host;
    chooseInDialog(host, 1800, 1440);
    host.dialogChoices = {{fcc("Sscr"), std::nan("")}};
    EXPECT_EQ(doIt(host), int32_t(fcc("PARM")));
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "CnvS 1800x1440"), 0);
}

// An action recorded without a change of resolution keeps the resolution of
// each document it plays on; a chosen one is recorded and applied.
TEST(AutomationRun, OnlyAChangedResolutionIsRecorded)
{
    FakeActionHost host;
    chooseInDialog(host, 2000, 1600);
    EXPECT_EQ(doIt(host), 0);
    EXPECT_EQ(host.recorded.values.count(fcc("SSrr")), 0u);

    FakeActionHost other;
    other.resolution = 72;
    other.recorded = host.recorded;
    EXPECT_EQ(doIt(other), 0);
    EXPECT_EQ(other.resolution, 72.0);
    EXPECT_EQ(std::count_if(other.log.begin(), other.log.end(),
                            [](const std::string& line) { return line.rfind("ImgS", 0) == 0; }),
              0);

    FakeActionHost changed;
    chooseInDialog(changed, 2000, 1600);
    changed.dialogChoices = {{fcc("SSrr"), 240.0}};
    EXPECT_EQ(doIt(changed), 0);
    EXPECT_EQ(std::get<double>(changed.recorded.values.at(fcc("SSrr"))), 240.0);
    FakeActionHost replayed;
    replayed.resolution = 72;
    replayed.recorded = changed.recorded;
    EXPECT_EQ(doIt(replayed), 0);
    EXPECT_EQ(replayed.log.back(), "ImgS 240");
}

TEST(AutomationRun, TheModuleAnswersItsMessagesAndDropsItsObjectOnUnload)
{
    void* module = dlopen(LV_PLUGIN_MODULES "/../automation/Amplon3Automation.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<LvAutomationEntryPoint>(dlsym(module, "AutoPluginMain"));
    ASSERT_NE(entry, nullptr);
    FakeActionHost host;
    void* globals = nullptr;
    LvAutomationMessage message{LV_HOST_ABI_VERSION, &globals, &host.message};
    EXPECT_EQ(entry("SP Interface", "Startup", &message), 0);
    EXPECT_NE(globals, nullptr);
    EXPECT_EQ(entry("SP Interface", "Frobnicate", &message), int32_t(fcc("!MSG")));
    EXPECT_NE(globals, nullptr);
    recordSize(host, 2000, 1600);
    EXPECT_EQ(entry("PS Vudivoder", "Do It", &message), 0);
    EXPECT_EQ(host.log.size(), 4u);
    EXPECT_EQ(entry("SP Access", "Unload", &message), 0);
    EXPECT_EQ(globals, nullptr);
    // A "Do It" without start-up makes its object anew.
    host.log.clear();
    EXPECT_EQ(doIt(host, entry), 0);
    EXPECT_EQ(host.log.size(), 4u);
    dlclose(module);
}

TEST(AutomationRun, OnceThroughTheAmplonPlugInAndApplication)
{
    // A 300 x 200 16-bit RGB background enlarged to 600 x 400: each filter
    // event runs the Amplon 3 plug-in in the fake filter host on the layer
    // as the canvas has it then, and the plug-in starts the real amplon3.
    ASSERT_TRUE(QFileInfo(QStringLiteral(LV_AMPLON_BINARY)).isExecutable());
    FilterCallRun run;
    run.env.insert(QStringLiteral("LV_AMPLON_PLUGIN_APPLICATION"), QStringLiteral(LV_AMPLON_BINARY));
    int width = 300, height = 200;
    std::vector<uint16_t> layer(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                layer[(std::size_t(y) * width + x) * 3 + c] = uint16_t(FilterCallRun::gradient(x, width, c, 32768.0));

    FakeActionHost host;
    host.width = width;
    host.height = height;
    recordSize(host, 600, 400);
    host.onCanvas = [&](int w, int h) {
        // Anchored top left; what is new is black.
        std::vector<uint16_t> grown(std::size_t(w) * h * 3, 0);
        for (int y = 0; y < std::min(h, height); ++y)
            for (int x = 0; x < std::min(w, width); ++x)
                for (int c = 0; c < 3; ++c)
                    grown[(std::size_t(y) * w + x) * 3 + c] = layer[(std::size_t(y) * width + x) * 3 + c];
        layer.swap(grown);
        width = w;
        height = h;
    };
    std::string lines;
    host.onFilter = [&](const std::string& target, const LvDescriptor* d) -> int32_t {
        if (target != "Lyr  0")
            return -1;
        QFile raw(run.file("layer.raw"));
        if (!raw.open(QIODevice::WriteOnly))
            return -1;
        raw.write(QStringLiteral("LVRAW %1 %2 3 2\n").arg(width).arg(height).toUtf8());
        raw.write(reinterpret_cast<const char*>(layer.data()), qint64(layer.size() * 2));
        raw.close();
        // The filter's parameters as the host stores them from the event.
        hostplugin::ParameterMap parameters;
        for (const char* key : {"SSow", "SSoh", "SSha", "Ssgr"})
            parameters.set(hostplugin::fourCharCode(*reinterpret_cast<const char(*)[5]>(key)),
                           std::get<int32_t>(d->values.at(fcc(*reinterpret_cast<const char(*)[5]>(key)))));
        for (const char* key : {"SSrw", "SSrh"})
            parameters.set(hostplugin::fourCharCode(*reinterpret_cast<const char(*)[5]>(key)),
                           std::get<double>(d->values.at(fcc(*reinterpret_cast<const char(*)[5]>(key)))));
        if (!FilterCallRun::writeParameters(run.file("params"), parameters))
            return -1;
        run.run({QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so")),
                 QStringLiteral("entry=AmplonEntryPoint"), QStringLiteral("area=0,0,%1,%2").arg(width).arg(height),
                 QStringLiteral("bpc=2"), QStringLiteral("in=") + run.file("layer.raw"),
                 QStringLiteral("params=") + run.file("params"), QStringLiteral("out=") + run.file("out.raw")},
                150000);
        lines += run.lines.join(QLatin1Char('\n')).toStdString();
        if (run.starting(QStringLiteral("result 4")) != QStringList{"result 4 0"})
            return -1;
        const FilterCallRun::Layer out = run.layer("out.raw");
        if (out.width != width || out.height != height || out.samples.size() != int(layer.size() * 2))
            return -1;
        std::memcpy(layer.data(), out.samples.constData(), layer.size() * 2);
        return 0;
    };
    ASSERT_EQ(doIt(host), 0) << lines;
    EXPECT_EQ(host.log, (Lines{"slct RGB ", "CnvS 600x400", "filter Lyr  0 300x200>600x400 scripted",
                               "CnvS 600x400"}));
    ASSERT_EQ(width, 600);
    ASSERT_EQ(height, 400);
    double worst = 0;
    for (int y = 10; y < 390; y += 9)
        for (int x = 10; x < 590; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const double sourceX = (x + 0.5) / 2.0 - 0.5;
                const double expected = 32768.0 * (0.05 + 0.45 * sourceX / 299.0) * (1.0 - 0.2 * c);
                worst = std::max(worst, std::abs(layer[(std::size_t(y) * 600 + x) * 3 + c] - expected));
            }
    EXPECT_LE(worst, 328.0) << lines; // 1 % of the range
}

TEST(AutomationRun, EachRenderIsToldTheCropBoxThePreviousRenderReturned)
{
    // A background and two layers; each render's filter answers a box of its
    // own, and one answer is no number at all.
    FakeActionHost host;
    host.layers = {FakeLayer{}, FakeLayer{}, FakeLayer{}};
    recordSize(host, 2000, 1600);
    std::vector<double> toldLeft;
    host.onFilter = [&](const std::string&, const LvDescriptor* d) -> int32_t {
        toldLeft.push_back(std::get<double>(d->values.at(fcc("Sscl"))));
        return 0;
    };
    const std::vector<std::map<uint32_t, DescriptorValue>> answers = {
        {{fcc("Sscl"), 0.25}, {fcc("Sscr"), 0.75}}, {{fcc("Sscl"), std::nan("")}}, {}};
    std::size_t call = 0;
    host.filterAnswer = [&](const std::string&, const LvDescriptor*) { return answers[std::min(call++, answers.size() - 1)]; };
    EXPECT_EQ(doIt(host), 0);
    // Whole picture first, then the first answer, kept over the one that is
    // not a number.
    EXPECT_EQ(toldLeft, (std::vector<double>{0.0, 0.25, 0.25}));
}

TEST(AutomationRun, ASizeOfOtherProportionsCropsEveryLayerToTheFiltersBoxFirst)
{
    // 1000 x 800 with a background, a pixel layer with a mask and a text
    // layer, enlarged to 1500 x 1500 fitted by cropping, with proportions not
    // kept. The crop box 100 .. 900 x 160 .. 640 in pixels is 800 x 480.
    struct Case
    {
        const char* what;
        // The dialog's box, fractions; an empty one has the filter asked.
        double left, right;
        Lines before; // the steps before the crop pass's first render
        Lines after;  // the canvas steps between the crop pass and the layer pass
        // (the layer that was current is chosen again after the query and
        // after the crop pass)
    };
    const Case cases[] = {
        {"the dialog's box", 0.1, 0.9, {}, {}},
        {"asked of the filter",
         0.5,
         0.5,
         {"FltI", "filter Lyr  0 1000x800>1500x1500 asked", "slct HstS CrnH", "slct HstS Prvs", "slct Lyr  2"},
         {"CnvS 1500x1500"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeActionHost host;
        host.layers = {FakeLayer{}, FakeLayer{fcc("Pxel"), true}, FakeLayer{fcc("Txt ")}};
        chooseInDialog(host, 1500, 1500);
        host.dialogChoices = {{fcc("SSrm"), int32_t(fcc("SSrm"))}, {fcc("Sscl"), c.left}, {fcc("Ssct"), 0.2},
                              {fcc("Sscr"), c.right},               {fcc("Sscb"), 0.8}};
        host.onFilter = [&](const std::string&, const LvDescriptor* d) -> int32_t {
            if (std::get<bool>(d->values.at(fcc("Sscy"))))
                host.log.back() += " asked";
            if (std::get<bool>(d->values.at(fcc("Sscx"))))
                host.log.back() += " cropped to " + std::to_string(std::get<double>(d->values.at(fcc("Sscl")))) + "," +
                                   std::to_string(std::get<double>(d->values.at(fcc("Ssct"))));
            return 0;
        };
        // The filter reports the box in pixels when asked.
        host.filterAnswer = [&](const std::string&, const LvDescriptor* d) {
            std::map<uint32_t, DescriptorValue> box;
            if (std::get<bool>(d->values.at(fcc("Sscy"))))
                box = {{fcc("Sscl"), 100.0}, {fcc("Ssct"), 160.0}, {fcc("Sscr"), 900.0}, {fcc("Sscb"), 640.0}};
            return box;
        };
        automation::EnlargementRun run(host.message);
        run.setKeepProportions(false);
        EXPECT_EQ(run.execute(), 0);

        const auto grown = std::find(host.log.begin(), host.log.end(), "CnvS 1500x1500");
        ASSERT_NE(grown, host.log.end());
        // After a dialog no render is scripted: the filter keeps the box the
        // user chose there.
        Lines expected = c.before;
        const std::string crop = " cropped to 100.000000,160.000000";
        for (const std::string& line :
             Lines{"slct Lyr  0", "filter Lyr  0 1000x800>800x480" + crop, "slct Lyr  1",
                   "filter Lyr  1 1000x800>800x480" + crop, "slct Msk  1",
                   "filter Msk  1 1000x800>800x480" + crop, "slct RGB ", "slct Lyr  2", "move Lyr  2 -100x-160",
                   // the layer that was current
                   "slct Lyr  2"})
            expected.push_back(line);
        for (const std::string& line : c.after)
            expected.push_back(line);
        // The layer pass starts from the cut picture, its box the whole of it:
        // the text is scaled from 800 x 480, not moved again.
        for (const std::string& line :
             Lines{"slct Lyr  0", "filter Lyr  0 800x480>1500x1500", "slct Lyr  1",
                   "filter Lyr  1 800x480>1500x1500", "slct Msk  1", "filter Msk  1 800x480>1500x1500", "slct RGB ",
                   "slct Lyr  2", "Trnf Lyr  2 187.50%x312.50%"})
            expected.push_back(line);
        const Lines steps(grown + 1, std::min(host.log.end(), grown + 1 + long(expected.size())));
        EXPECT_EQ(steps, expected);
    }

    // A host whose history step does not bring the layers back after the
    // query ends the run before any layer is cut.
    FakeActionHost flat;
    flat.layers = {FakeLayer{}, FakeLayer{}};
    chooseInDialog(flat, 1500, 1500);
    flat.dialogChoices = {{fcc("SSrm"), int32_t(fcc("SSrm"))}, {fcc("Sscl"), 0.5}, {fcc("Sscr"), 0.5}};
    automation::EnlargementRun flatRun(flat.message);
    flatRun.setKeepProportions(false);
    // The dialog pass's own step back works; from the grown canvas on the
    // history keeps the flattened picture.
    flat.onCanvas = [&](int, int) { flat.historyKeepsFlatten = true; };
    EXPECT_EQ(flatRun.execute(), int32_t(fcc("CANT")));
    EXPECT_EQ(flat.alerts, (Lines{"Amplon 3 could not enlarge this document.|The document's layers could not be restored after the crop box."}));
    EXPECT_EQ(std::count_if(flat.log.begin(), flat.log.end(),
                            [](const std::string& line) { return line.rfind("filter", 0) == 0; }),
              1);

    // With proportions kept (every run of the plug-in) the same size is never
    // cut first.
    FakeActionHost kept;
    chooseInDialog(kept, 1500, 1500);
    kept.dialogChoices = {{fcc("SSrm"), int32_t(fcc("SSrm"))}};
    bool cropped = false;
    kept.onFilter = [&](const std::string&, const LvDescriptor* d) -> int32_t {
        cropped = cropped || std::get<bool>(d->values.at(fcc("Sscx"))) || std::get<bool>(d->values.at(fcc("Sscy")));
        return 0;
    };
    EXPECT_EQ(doIt(kept), 0);
    EXPECT_FALSE(cropped);
}


namespace {

// The host program (FakeActionHost) started on the real automation and
// filter plug-ins, which start the real amplon3, with the document given by
// arguments; its work folder is run's "work".
void startHostProgram(QProcess& host, FilterCallRun& run, const QStringList& arguments)
{
    run.env.insert(QStringLiteral("LV_AMPLON_PLUGIN_APPLICATION"), QStringLiteral(LV_AMPLON_BINARY));
    const QString work = run.file(QStringLiteral("work"));
    QDir().mkpath(work);
    host.setProcessEnvironment(run.env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(FilterCallRun::program(QStringLiteral("FakeActionHost")),
               QStringList{QStringLiteral("plugin=" LV_PLUGIN_MODULES "/../automation/Amplon3Automation.so"),
                           QStringLiteral("filter=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so")),
                           QStringLiteral("filterhost=") + FilterCallRun::program(QStringLiteral("FakeFilterHost")),
                           QStringLiteral("work=") + work} +
                   arguments);
}

} // namespace

// The dialog pass through the real Amplon 3 plug-in and application under an
// X server: the filter's dialog is shown on the flattened picture with the
// document's own size, OK is pressed on the keyboard, and the size it had
// comes back as the run's and the action's.
// The host as a program of its own, as a host editor loads the module: a
// background, two layers (the top one with a mask) and an alpha channel,
// each enlarged by its own filter call of the Amplon 3 Plug-in, which
// starts the real amplon3; every layer, the mask and the channel come back
// enlarged from their own pixels.
TEST(AutomationRun, EveryLayerMaskAndChannelThroughTheHostProgramThePlugInAndApplication)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(LV_AMPLON_BINARY)).isExecutable());
    FilterCallRun run;
    QProcess host;
    startHostProgram(host, run,
                     {QStringLiteral("size=300x200"), QStringLiteral("to=600x400"), QStringLiteral("layers=3"),
                      QStringLiteral("masks=2"), QStringLiteral("channels=4")});
    ASSERT_TRUE(host.waitForFinished(600000));
    const QStringList lines = QString::fromUtf8(host.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::string context = lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(host.exitCode(), 0) << context;
    ASSERT_EQ(lines.last(), QStringLiteral("result 0")) << context;
    QStringList events;
    QStringList filters;
    for (const QString& line : lines)
    {
        if (line.startsWith(QStringLiteral("event ")))
            events << line.mid(6);
        if (line.startsWith(QStringLiteral("filter ")))
            filters << line;
    }
    const QString f = QStringLiteral(" 300x200>600x400 scripted");
    EXPECT_EQ(events, (QStringList{"slct RGB ", "CnvS 600x400", "slct Lyr  0", "filter Lyr  0" + f, "slct Lyr  1",
                                   "filter Lyr  1" + f, "slct Lyr  2", "filter Lyr  2" + f, "slct Msk  2",
                                   "filter Msk  2" + f, "slct RGB ", "slct Chnl 1", "filter Chnl 1" + f, "slct RGB ", "slct Lyr  2",
                                   "CnvS 600x400"}))
        << context;
    EXPECT_EQ(filters, (QStringList{"filter Lyr  0 0", "filter Lyr  1 0", "filter Lyr  2 0", "filter Msk  2 0",
                                    "filter Chnl 1 0"}))
        << context;
    EXPECT_TRUE(lines.contains(QStringLiteral("history Amplon 3 Filter"))) << context;

    // Plane set k holds the gradient scaled by 1 - 0.1 k: each came back as
    // its own content enlarged twice, within 1 % of the range.
    const char* const targets[] = {"Lyr  0", "Lyr  1", "Lyr  2", "Msk  2", "Chnl 1"};
    for (int k = 0; k < 5; ++k)
    {
        SCOPED_TRACE(targets[k]);
        const FilterCallRun::Layer out = run.layer(QStringLiteral("work/%1.raw").arg(QLatin1String(targets[k])));
        ASSERT_EQ(out.width, 600);
        ASSERT_EQ(out.height, 400);
        double worst = 0;
        for (int y = 10; y < 390; y += 9)
            for (int x = 10; x < 590; ++x)
                for (int c = 0; c < out.planes; ++c)
                {
                    const double sourceX = (x + 0.5) / 2.0 - 0.5;
                    const double expected =
                        32768.0 * (0.05 + 0.45 * sourceX / 299.0) * (1.0 - 0.2 * c) * (1.0 - 0.1 * k);
                    worst = std::max(worst, std::abs(out.sample(x, y, c) - expected));
                }
        EXPECT_LE(worst, 328.0) << context;
    }
}

// The host program whose filter call dies in the middle of its render (the
// fake filter host killed, with the Amplon 3 Plug-in in it, while amplon3
// renders a 3000 x 2000 layer to 12000 x 8000): amplon3 stops its render and
// ends within 2 s of its host, and the failed run gives the document back
// as it was: the canvas and the layer's pixels of their own size again.
TEST(AutomationRun, AFilterHostKilledInItsRenderEndsItsServerAndTheDocumentIsGivenBack)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(LV_AMPLON_BINARY)).isExecutable());
    FilterCallRun run;
    QProcess host;
    startHostProgram(host, run, {QStringLiteral("size=3000x2000"), QStringLiteral("to=12000x8000")});
    ASSERT_TRUE(host.waitForStarted());
    // The filter host, the host program's child, and amplon3, its child.
    int filterHost = 0, server = 0;
    // Processor time of all of a process's threads, in clock ticks.
    auto ticks = [](int pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return qint64(-1);
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return rest.size() > 12 ? rest[11].toLongLong() + rest[12].toLongLong() : qint64(-1);
    };
    // The render under way: amplon3 has had three seconds of processor time,
    // more than the layer's read and its preview levels take.
    const bool rendering = FilterCallRun::waitFor(
        [&] {
            for (int child : FilterCallRun::childrenOf(host.processId()))
                for (int grandchild : FilterCallRun::childrenOf(child))
                {
                    filterHost = child;
                    server = grandchild;
                }
            return server > 0 && ticks(server) >= 3 * ::sysconf(_SC_CLK_TCK);
        },
        120000);
    if (!rendering)
        host.kill();
    ASSERT_TRUE(rendering) << host.readAll().toStdString();
    ::kill(filterHost, SIGKILL);
    QElapsedTimer ending;
    ending.start();
    EXPECT_TRUE(FilterCallRun::waitFor([&] { return FilterCallRun::ended(server); }, 30000));
    EXPECT_LT(ending.elapsed(), 2000) << "amplon3 outlived its host";
    if (!FilterCallRun::ended(server))
        ::kill(server, SIGKILL);
    ASSERT_TRUE(host.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(host.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::string context = lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_NE(lines.last(), QStringLiteral("result 0")) << context;
    EXPECT_TRUE(lines.contains(QStringLiteral("filter Lyr  0 -1"))) << context;
    QStringList events;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("event ")))
            events << line.mid(6);
    ASSERT_FALSE(events.isEmpty()) << context;
    EXPECT_EQ(events.last(), QStringLiteral("slct HstS Prvs")) << context;
    // The layer as it was: its own size and gradient.
    const FilterCallRun::Layer layer = run.layer(QStringLiteral("work/Lyr  0.raw"));
    ASSERT_EQ(layer.width, 3000) << context;
    ASSERT_EQ(layer.height, 2000) << context;
    double worst = 0;
    for (int y = 0; y < 2000; y += 97)
        for (int x = 0; x < 3000; x += 7)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(layer.sample(x, y, c) - FilterCallRun::gradient(x, 3000, c, 32768.0)));
    EXPECT_EQ(worst, 0.0);
}

TEST(AutomationRun, TheDialogPassThroughTheAmplonPlugInAndApplication)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(LV_AMPLON_BINARY)).isExecutable());
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    const QString display = QString::fromStdString(server.display());
    FilterCallRun run;
    run.env.insert(QStringLiteral("LV_AMPLON_PLUGIN_APPLICATION"), QStringLiteral(LV_AMPLON_BINARY));
    run.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.env.insert(QStringLiteral("DISPLAY"), display);

    FakeActionHost host;
    host.width = 300;
    host.height = 200;
    host.message.playOption = 1;
    std::string lines;
    host.onDialog = [&](const LvDescriptor& asked) -> LvDescriptor* {
        // The event's descriptor as the host hands it to the filter.
        std::string script;
        for (const auto& [key, value] : asked.values)
        {
            const std::string name = fccText(key) + ":";
            if (const auto* i = std::get_if<int32_t>(&value))
                script += name + "long:" + std::to_string(*i) + ";";
            else if (const auto* d = std::get_if<double>(&value))
                script += name + "doub:" + std::to_string(*d) + ";";
            else if (const auto* b = std::get_if<bool>(&value))
                script += name + "bool:" + (*b ? "1" : "0") + ";";
        }
        QProcess filter;
        filter.setProcessEnvironment(run.env);
        filter.setProcessChannelMode(QProcess::MergedChannels);
        filter.start(FilterCallRun::program(QStringLiteral("FakeFilterHost")),
                     {QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so")),
                      QStringLiteral("entry=AmplonEntryPoint"), QStringLiteral("area=0,0,300,200"),
                      QStringLiteral("bpc=2"), QStringLiteral("dialog=1"),
                      QStringLiteral("script=") + QString::fromStdString(script),
                      QStringLiteral("paramsout=") + run.file("params.out"),
                      QStringLiteral("out=") + run.file("out.raw")});
        if (!filter.waitForStarted())
            return nullptr;
        const bool pressed = FilterCallRun::pressInWindow(display, QStringLiteral("Amplon"), QStringLiteral("alt+o"));
        if (!filter.waitForFinished(150000))
        {
            filter.kill();
            filter.waitForFinished(5000);
        }
        lines = QString::fromUtf8(filter.readAll()).toStdString();
        if (!pressed)
            return nullptr;
        // What the filter stored after OK is the dialog's answer.
        QFile kept(run.file("params.out"));
        if (!kept.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = kept.readAll();
        const hostplugin::ParameterBytes::Result back = hostplugin::ParameterBytes::unflatten(
            reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()), true);
        // The host answers with every value the filter stored.
        auto* answer = new LvDescriptor;
        for (const auto& [at, value] : back.parameters.values())
        {
            if (const auto* i = std::get_if<int32_t>(&value))
                answer->values[uint32_t(at)] = *i;
            else if (const auto* d = std::get_if<double>(&value))
                answer->values[uint32_t(at)] = *d;
            else if (const auto* b = std::get_if<bool>(&value))
                answer->values[uint32_t(at)] = *b;
        }
        return answer;
    };
    EXPECT_EQ(doIt(host), 0) << lines;
    EXPECT_EQ(host.log, (Lines{"FltI", "dialog 300x200", "slct HstS CrnH", "slct HstS Prvs", "slct RGB ", "CnvS 300x200",
                               "filter Lyr  0 300x200>300x200", "CnvS 300x200"}))
        << lines;
    // The filter call ended well, and its dialog's size is the run's.
    EXPECT_NE(lines.find("result 5 0"), std::string::npos) << lines;
    EXPECT_EQ(recordedSide(host, fcc("SSrw")).value, 300.0);
    EXPECT_EQ(recordedSide(host, fcc("SSrh")).value, 200.0);
}
