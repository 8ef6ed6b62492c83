/*
 * Checks how an adapter settles on launch mode 1 (standalone) or 2 (external editor), and what it
 * answers afterwards. Parent processes are mostly made up in memory and passed to the constructor,
 * so the decision can be tested without starting those programs; one test reads real processes
 * instead. A constructor mode of 0 asks for the parent to be examined, while 1 or 2 settles the
 * matter at once. Later tests call the adapter through its host interface, expecting fixed answers
 * and no signals. The last ones cover window flags and a proxy style.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <unistd.h>

#include "LaunchingProcess.h"
#include "StandaloneHostAdapter.h"

namespace {

LaunchingProcess process(const QString& name, const QString& exe, int pid = 4242)
{
    LaunchingProcess p;
    p.pid = pid;
    p.name = name;
    p.executablePath = exe;
    return p;
}

// One row of the decision table. The label serves twice: in failure messages and, with its
// punctuation replaced, as the name of the generated test.
struct LaunchCase
{
    const char* label;
    const char* name;
    const char* exe;
    // The two override lists move a parent to mode 2 or mode 1 respectively. Entries are compared
    // with the exact letter case: "Digikam" leaves the parent "digikam" in mode 2.
    QStringList externalOverrides;
    QStringList standaloneOverrides;
    int expectedMode;
    // Empty for shells, desktop programs and ordinary system tools. Mode 1 alone does not imply an
    // empty name: gdb under /opt gives mode 1 and keeps "gdb".
    const char* expectedLauncherName;
};

class LaunchModeDecision : public ::testing::TestWithParam<LaunchCase>
{
};

TEST_P(LaunchModeDecision, FollowsTheParentProcess)
{
    const LaunchCase& c = GetParam();
    // Mode 0 makes the constructor examine the given parent; with 1 or 2 the row's process and
    // overrides would have no effect.
    StandaloneHostAdapter adapter(0, process(QString::fromUtf8(c.name), QString::fromUtf8(c.exe)),
                                  c.externalOverrides, c.standaloneOverrides);
    EXPECT_EQ(adapter.launchMode(), c.expectedMode) << c.label;
    EXPECT_EQ(adapter.isStandalone(), c.expectedMode == 1) << c.label;
    EXPECT_EQ(adapter.launcherName(), QString::fromUtf8(c.expectedLauncherName)) << c.label;
}

// The rows show which rule wins. Under /usr/bin, convert counts as a plain tool (mode 1) but
// darktable as a host (mode 2). Under /opt an unknown program gives 2, a known launcher 1, and an
// external override turns that launcher back to 2. "gnome-terminal-" is cut short because Linux
// keeps only 15 characters of a process name. "Viewer.app" loses its suffix, while "Snapp" stays
// whole because it has no dot before "app".
INSTANTIATE_TEST_SUITE_P(
    ParentProcesses, LaunchModeDecision,
    ::testing::Values(
        LaunchCase{"shell", "bash", "/usr/bin/bash", {}, {}, 1, ""},
        LaunchCase{"dash", "sh", "/usr/bin/dash", {}, {}, 1, ""},
        LaunchCase{"terminal", "gnome-terminal-", "/usr/libexec/gnome-terminal-server", {}, {}, 1, ""},
        LaunchCase{"desktop shell", "gnome-shell", "/usr/bin/gnome-shell", {}, {}, 1, ""},
        LaunchCase{"file manager", "dolphin", "/usr/bin/dolphin", {}, {}, 1, ""},
        LaunchCase{"session manager", "systemd", "/usr/lib/systemd/systemd", {}, {}, 1, ""},
        LaunchCase{"program in /usr/bin", "convert", "/usr/bin/convert", {}, {}, 1, ""},
        LaunchCase{"photo library host", "darktable", "/usr/bin/darktable", {}, {}, 2, "darktable"},
        LaunchCase{"Lightroom under wine", "Lightroom.exe", "/opt/wine/Lightroom.exe", {}, {}, 2,
                   "Lightroom.exe"},
        LaunchCase{"host listed as standalone", "digikam", "/usr/bin/digikam", {}, {"digikam"}, 1, "digikam"},
        LaunchCase{"override is case-sensitive", "digikam", "/usr/bin/digikam", {}, {"Digikam"}, 2, "digikam"},
        LaunchCase{"unknown program in /opt", "PhotoTool", "/opt/phototool/PhotoTool", {}, {}, 2, "PhotoTool"},
        LaunchCase{"known launcher in /opt", "FastRawViewer", "/opt/frv/FastRawViewer", {}, {}, 1,
                   "FastRawViewer"},
        LaunchCase{"known launcher as editor", "FastRawViewer", "/opt/frv/FastRawViewer", {"FastRawViewer"}, {},
                   2, "FastRawViewer"},
        LaunchCase{"known launcher inside a longer name", "VendorBridge2024", "/opt/v/VendorBridge2024", {}, {},
                   1, "VendorBridge2024"},
        LaunchCase{"lower-case editor override does not match", "FastRawViewer", "/opt/frv/FastRawViewer",
                   {"fastrawviewer"}, {}, 1, "FastRawViewer"},
        LaunchCase{"debugger", "gdb", "/opt/tools/gdb", {}, {}, 1, "gdb"},
        LaunchCase{"bundle suffix removed", "Viewer.app", "/opt/apps/Viewer.app", {}, {}, 2, "Viewer"},
        LaunchCase{"name only ending in app", "Snapp", "/opt/snap/Snapp", {}, {}, 2, "Snapp"}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "program in /usr/bin"
        // becomes "program_in__usr_bin". Labels that differ only in punctuation would collide, and
        // test names must be unique.
        std::string name;
        // The cast matters because std::isalnum is undefined for negative char values.
        for (const char* c = info.param.label; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(StandaloneHostAdapter, UnknownParentStartsStandalone)
{
    StandaloneHostAdapter adapter(0, LaunchingProcess(), {}, {});
    EXPECT_EQ(adapter.launchMode(), 1);
    EXPECT_TRUE(adapter.launcherPath().isEmpty());
    EXPECT_TRUE(adapter.hostApplicationName().isEmpty());
}

TEST(StandaloneHostAdapter, GivenModeSkipsTheExamination)
{
    // An examination of darktable would yield mode 2 and a launcher name. For mode 2 the number
    // alone could not show that it was skipped, so the empty strings are the real evidence.
    for (int mode : {1, 2}) {
        StandaloneHostAdapter adapter(mode, process("darktable", "/usr/bin/darktable"), {}, {});
        EXPECT_EQ(adapter.launchMode(), mode);
        EXPECT_TRUE(adapter.launcherPath().isEmpty());
        EXPECT_TRUE(adapter.launcherName().isEmpty());
        EXPECT_TRUE(adapter.hostApplicationName().isEmpty());
    }
}

TEST(StandaloneHostAdapter, LaunchModeTextOverridesDetection)
{
    struct Case
    {
        // Letter case is ignored and extra text is allowed, as in "external-editor". When both
        // words occur, standalone wins. Unrecognised text gives 0, which the constructor takes as
        // a request to examine the parent.
        const char* text;
        int mode;
    } cases[] = {{"standalone", 1}, {"Standalone", 1}, {"EXTERNAL", 2}, {"external-editor", 2},
                 {"standalone external", 1}, {"plugin", 0}, {"", 0}, {"whatever", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(StandaloneHostAdapter::modeForLaunchModeText(QString::fromUtf8(c.text)), c.mode) << c.text;

    // The mode a "-launchmode:" text gives wins over a host parent.
    StandaloneHostAdapter adapter(StandaloneHostAdapter::modeForLaunchModeText("Standalone"),
                                  process("darktable", "/usr/bin/darktable"), {}, {});
    EXPECT_TRUE(adapter.isStandalone());
}

TEST(StandaloneHostAdapter, HostDisplayNames)
{
    EXPECT_EQ(hostDisplayName(process("bash", "/usr/bin/bash")), "bash");
    EXPECT_EQ(hostDisplayName(process("Lightroom.exe", "/opt/wine/Lightroom.exe")), "LR");
    EXPECT_EQ(hostDisplayName(process("aperture", "")), "Aperture");
    EXPECT_EQ(hostDisplayName(process("vudivoder", "/opt/x/vudivoder")), "PS");
    // This name also contains the shorter one from the line above, so the longer match has to take
    // precedence or the result would be "PS".
    EXPECT_EQ(hostDisplayName(process("vudivoder-elements", "/opt/x/vudivoder-elements")), "PSE");
    EXPECT_TRUE(hostDisplayName(LaunchingProcess()).isEmpty());
}

TEST(StandaloneHostAdapter, ReadsProcessesFromProc)
{
    const LaunchingProcess self = LaunchingProcess::ofProcess(static_cast<int>(getpid()));
    EXPECT_EQ(self.pid, static_cast<int>(getpid()));
    EXPECT_FALSE(self.name.isEmpty());
    // Ties the test to the name of its own executable; renaming that target means changing this
    // string.
    EXPECT_TRUE(self.executablePath.endsWith(QStringLiteral("/GenFilterApp_tests")));
    EXPECT_FALSE(LaunchingProcess::ofProcess(0).isKnown());
    EXPECT_FALSE(LaunchingProcess::ofProcess(-5).isKnown());
    EXPECT_TRUE(LaunchingProcess::parentOfCurrentProcess().isKnown());
}

TEST(StandaloneHostAdapter, AnswersTheHostQuestionsWithFixedValues)
{
    StandaloneHostAdapter adapter(1);
    IHostAdapter& host = adapter;

    // Starting values differ from the expected answers, so a call that wrote nothing would fail.
    int model = 7;
    // Only the first three components are written; 999 in the fourth must survive both calls.
    uint16_t c[4] = {1, 2, 3, 999};
    host.foregroundColor(model, c[0], c[1], c[2], c[3]);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(c[0], 170);
    EXPECT_EQ(c[1], 170);
    EXPECT_EQ(c[2], 170);
    EXPECT_EQ(c[3], 999);
    // Set again because the foreground call left 0 here, which would hide a missing write.
    model = 7;
    host.backgroundColor(model, c[0], c[1], c[2], c[3]);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(c[0], 85);
    EXPECT_EQ(c[2], 85);
    EXPECT_EQ(c[3], 999);

    EXPECT_TRUE(host.wholeAreaSelected());
    EXPECT_FALSE(host.selectionExists());
    EXPECT_FALSE(host.selectionMatchesLayer());
    EXPECT_TRUE(host.documentArea().IsEmpty());
    EXPECT_FALSE(host.outputOnNewLayerAvailable());
    EXPECT_FALSE(host.maskFromLayerTransparency());
    EXPECT_FALSE(host.hasParameterBlock());
    EXPECT_FALSE(host.inSmartLayer());
    EXPECT_FALSE(host.playedBackInAction());
    EXPECT_FALSE(host.applyingInNewLayer());
    EXPECT_TRUE(host.workRequested());
    EXPECT_EQ(host.launchMode(), 1);
}

// Files reach the application, not the adapter; results, progress and
// cancelling are told to it and it asks nothing of anyone in return.
TEST(StandaloneHostAdapter, TakesResultsAndCancellingWithoutSignalling)
{
    StandaloneHostAdapter adapter(2);
    IHostAdapter& host = adapter;
    // The spies have to exist before the calls below, since they count only signals emitted after
    // they connect.
    QSignalSpy exitSpy(&adapter, &IHostAdapter::exitApplication);
    QSignalSpy showSpy(&adapter, &IHostAdapter::showUI);
    QSignalSpy hideSpy(&adapter, &IHostAdapter::hideUI);
    QSignalSpy renderSpy(&adapter, &IHostAdapter::RenderFiles);

    for (int result : {0, 1, -108, -1})
        host.onFinishedRendering(1, result);
    host.onOK();
    host.onCancel();
    // Confirming again after a cancel checks that the earlier cancel leaves nothing behind that
    // would trigger a signal.
    host.onOK();

    EXPECT_EQ(exitSpy.count(), 0);
    EXPECT_EQ(showSpy.count(), 0);
    EXPECT_EQ(hideSpy.count(), 0);
    EXPECT_EQ(renderSpy.count(), 0);
    EXPECT_EQ(host.launchMode(), 2);
    EXPECT_FALSE(host.isStandalone());
    EXPECT_TRUE(host.workRequested());
}

TEST(StandaloneHostAdapter, KnownLaunchersMatchIgnoringCase)
{
    // With the mode given, no parent is examined, so the answers depend on the argument alone. A
    // launcher's name may sit inside a longer one, and case is ignored here, unlike in the
    // override lists.
    StandaloneHostAdapter adapter(1);
    EXPECT_TRUE(adapter.launchedFromKnownLauncher("fastrawviewer"));
    EXPECT_TRUE(adapter.launchedFromKnownLauncher("Adobe Bridge 2024"));
    EXPECT_TRUE(adapter.launchedFromKnownLauncher("Lumivane X6"));
    EXPECT_FALSE(adapter.launchedFromKnownLauncher("darktable"));
    EXPECT_FALSE(adapter.launchedFromKnownLauncher(""));
}

} // namespace

#include <QMainWindow>
#include <QStyle>

#include "StandaloneProxyStyle.h"

namespace {

TEST(StandaloneHostAdapter, RemoveMiniaturizeButtonClearsTheHint)
{
    QMainWindow window;
    window.setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The id is taken after the flags are set, because changing flags can recreate the native
    // window. Only the id is passed, yet the widget's own flags must change, with the close button
    // hint left as it was.
    removeMiniaturizeButton(window.winId());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    removeMiniaturizeButton(WId(0)); // an unknown window is left alone
}

TEST(StandaloneProxyStyle, AltDoesNotNavigateTheMenuBar)
{
    StandaloneProxyStyle style;
    EXPECT_EQ(style.styleHint(QStyle::SH_MenuBar_AltKeyNavigation), 0);
    // The tooltip delay stands for hints the proxy does not alter: comparing with the base style,
    // not a fixed number, keeps the check independent of the platform's style.
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), style.baseStyle()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
}

} // namespace
