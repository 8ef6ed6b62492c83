// Whole filter calls: the fake host loads the Lumivane plug-in, which starts
// the scripted application on the real channel.

#include "FilterCallRun.h"
#include "FourCharCode.h"
#include "ParameterBytes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace hostplugin;

namespace {

const QString Lumivane = QStringLiteral("LumivaneX7Plugin.so");

QStringList hostArguments(FilterCallRun& run, const QStringList& more = {})
{
    return QStringList{QStringLiteral("plugin=") + FilterCallRun::module(Lumivane),
                       QStringLiteral("entry=LumivaneEntryPoint"), QStringLiteral("out=") + run.file("out.raw"),
                       QStringLiteral("paramsout=") + run.file("params.out")} +
           more;
}

ParameterMap readParameters(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    return ParameterBytes::unflatten(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()),
                                     false)
        .parameters;
}

int elapsedMs(const FilterCallRun& run)
{
    const QStringList lines = run.starting(QStringLiteral("elapsed "));
    return lines.isEmpty() ? -1 : lines.last().section(QLatin1Char(' '), 1, 1).toInt();
}

// Every sample of the 640 x 480 gradient layer, inverted or as it was.
int samplesDifferingFrom(const FilterCallRun::Layer& layer, bool inverted)
{
    const double range = layer.bytes == 2 ? 32768.0 : 255.0;
    int wrong = 0;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            for (int c = 0; c < layer.planes; ++c)
            {
                const double sent = FilterCallRun::gradient(x, layer.width, c, range);
                if (layer.sample(x, y, c) != (inverted ? range - sent : sent))
                    ++wrong;
            }
    return wrong;
}

void expectNoApplicationLeft(const FilterCallRun& run)
{
    // Reaped by the plug-in while the host still ran, after every call.
    for (const QString& line : run.starting(QStringLiteral("zombies ")))
        EXPECT_EQ(line, QStringLiteral("zombies 0"));
    EXPECT_FALSE(run.starting(QStringLiteral("zombies ")).isEmpty());
    for (int pid : run.applications())
        EXPECT_TRUE(FilterCallRun::gone(pid)) << "application " << pid << " is still there";
}

} // namespace

TEST(FilterCall, APlayedBackCallRendersEveryBlockIntoTheLayerAndStoresTheSettings)
{
    for (int bytes : {1, 2})
    {
        SCOPED_TRACE(bytes);
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        ParameterMap stored;
        stored.set(keys::SettingsText, std::string("{\"CFex\": 0.5}"));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
        run.run(hostArguments(run, {QStringLiteral("bpc=%1").arg(bytes), QStringLiteral("params=") + run.file("params.in")}));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("result ")),
                  (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
            << context;
        EXPECT_EQ(run.starting(QStringLiteral("settings ")), QStringList{"settings {\"CFex\": 0.5}"}) << context;
        EXPECT_EQ(run.starting(QStringLiteral("quit")).size(), 1) << context;
        // The application inverted each of the five blocks of 100 rows.
        const FilterCallRun::Layer layer = run.layer("out.raw");
        ASSERT_EQ(layer.width, 640);
        ASSERT_EQ(layer.height, 480);
        EXPECT_EQ(samplesDifferingFrom(layer, true), 0);
        // Its last progress, 1000 of 1000, is the whole range of 10000.
        EXPECT_EQ(run.starting(QStringLiteral("progress ")), QStringList{"progress 10000 10000"}) << context;
        // The settings it reported, with its new-layer flag 0.
        ParameterMap expected = stored;
        expected.set(keys::NewLayer, int32_t(0));
        EXPECT_EQ(readParameters(run.file("params.out")), expected);
        expectNoApplicationLeft(run);
        EXPECT_EQ(run.sharedFiles(), QStringList()) << context;
    }
}

// A host that hands a new record to continue and finish (the old one wiped):
// the render and the stored settings go through the record of each call.
TEST(FilterCall, ACallWhoseRecordMovesBetweenSelectorsWorksThroughTheLatestOne)
{
    for (const bool dialog : {false, true})
    {
        SCOPED_TRACE(dialog ? "dialog" : "played back");
        FilterCallRun run;
        run.useScripted(dialog ? QStringLiteral("dialog-ok") : QStringLiteral("good"));
        run.run(hostArguments(run, {QStringLiteral("moverecord=1"), QStringLiteral("dialog=%1").arg(dialog ? 1 : 0)}));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("result ")),
                  (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
            << context;
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), true), 0);
        EXPECT_TRUE(readParameters(run.file("params.out")).contains(keys::NewLayer)) << context;
        expectNoApplicationLeft(run);
    }
}

// The host's suites are taken at each of the five selectors and given back;
// the parameters travel in the host's handle, the old one disposed of; the
// areas are the 32-bit ones once switched on, the 16-bit ones for a host
// without them; a host of the record before handles and suites is served
// through its parameter block.
TEST(FilterCall, SuitesHandlesAndCoordinatesAreTheHostsOwn)
{
    struct Case
    {
        const char* options;
        const char* host; // the fake host's report, "" for an older record
    };
    const Case cases[] = {
        // Six suites at five selectors; a host without colours refuses its
        // colour-space suite.
        {"colours=1", "handles 0 suites 30 30 coordinates 32"},
        {"", "handles 0 suites 25 25 coordinates 32"},
        {"big=0", "handles 0 suites 25 25 coordinates 16"},
        {"nosuites=1", "handles 0 suites 0 0 coordinates 32"},
        {"recordsize=short", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        ParameterMap stored;
        stored.set(keys::SettingsText, std::string("{\"CFex\": 0.5}"));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
        QStringList more{QStringLiteral("params=") + run.file("params.in")};
        if (*c.options)
            more << QString::fromLatin1(c.options);
        run.run(hostArguments(run, more));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(run.starting(QStringLiteral("handles ")), *c.host ? QStringList{c.host} : QStringList()) << context;
        EXPECT_EQ(run.starting(QStringLiteral("settings ")), QStringList{"settings {\"CFex\": 0.5}"}) << context;
        EXPECT_EQ(run.starting(QStringLiteral("result 5")), QStringList{"result 5 0"}) << context;
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), true), 0);
        ParameterMap expected = stored;
        expected.set(keys::NewLayer, int32_t(0));
        EXPECT_EQ(readParameters(run.file("params.out")), expected);
    }
}

// An application that is not where the plug-in's file says (uninstalled,
// moved): the host is told why through its alert procedure, with or without
// a dialog, and the call fails at its start without a channel left behind.
TEST(FilterCall, AMissingApplicationIsToldToTheHostThroughItsAlert)
{
    for (int dialog : {1, 0})
    {
        SCOPED_TRACE(dialog);
        FilterCallRun run;
        const QString missing = run.file("gone/bin/lumivane");
        run.env.insert(QStringLiteral("LV_LUMIVANE_PLUGIN_APPLICATION"), missing);
        run.run(hostArguments(run, {QStringLiteral("dialog=%1").arg(dialog)}));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("alert ")),
                  QStringList{QStringLiteral("alert Error|Unable to launch server. The application does not exist: ") +
                              missing + QStringLiteral(" (from LV_LUMIVANE_PLUGIN_APPLICATION)")})
            << context;
        EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{"result 3 -1"}) << context;
        EXPECT_TRUE(run.starting(QStringLiteral("result 4")).isEmpty()) << context;
        EXPECT_TRUE(run.applications().empty()) << context;
        EXPECT_EQ(run.sharedFiles(), QStringList()) << context;
    }
}

TEST(FilterCall, NoRequestAsksTheHostForMoreThanItsMaxSpace)
{
    // 640 x 480 of 16-bit RGB: 3840 bytes a row. With 10000 bytes the
    // application's blocks of 100 rows go to the host two rows at a time.
    FilterCallRun run;
    run.useScripted(QStringLiteral("good"));
    run.run(hostArguments(run, {QStringLiteral("bpc=2"), QStringLiteral("maxspace=10000")}));
    EXPECT_EQ(run.starting(QStringLiteral("result 4")), QStringList{"result 4 0"});
    EXPECT_EQ(run.starting(QStringLiteral("largest ")), QStringList{"largest 7680"});
    EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), true), 0);
}

TEST(FilterCall, PrepareCapsTheHostsMemoryAtFiftyMebibytes)
{
    for (const auto& [offered, kept] : {std::pair<int, int>{100000000, 52428800}, {10000000, 10000000}})
    {
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        run.run(hostArguments(run, {QStringLiteral("maxspace=%1").arg(offered)}));
        EXPECT_EQ(run.starting(QStringLiteral("maxspace ")), QStringList{QStringLiteral("maxspace %1").arg(kept)});
    }
}

TEST(FilterCall, AnApplicationThatEndsOrHangsGivesTheHostAnErrorInTime)
{
    struct Case
    {
        const char* mode;
        const char* failingSelector; // the selector that reports -1
        int limitMs;
    };
    // Hangs are waited for 1.5 s here (the limit's override), deaths are
    // seen by the liveness check within its 2 s and a slice.
    const Case cases[] = {
        {"die-at-ping", "3", 3000},    {"die-at-params", "3", 3000}, {"die-in-render", "4", 3000},
        {"die-at-read", "4", 3000},    {"hang-at-ping", "3", 4500},  {"hang-in-render", "4", 4500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        FilterCallRun run;
        run.useScripted(QString::fromLatin1(c.mode));
        run.env.insert(QStringLiteral("LV_PLUGIN_LIMITS_MS"), QStringLiteral("1500,1500"));
        ParameterMap stored;
        stored.set(keys::SettingsText, std::string("{}"));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
        run.run(hostArguments(run, {QStringLiteral("params=") + run.file("params.in")}), 30000);
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("result ") + c.failingSelector),
                  QStringList{QStringLiteral("result %1 -1").arg(c.failingSelector)})
            << context;
        EXPECT_LE(elapsedMs(run), c.limitMs) << context;
        EXPECT_EQ(run.starting(QStringLiteral("done")).size(), 1) << context;
        // The layer is as it was, and no application or zombie is left.
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), false), 0);
        ASSERT_EQ(run.applications().size(), 1u) << context;
        expectNoApplicationLeft(run);
    }
}

// The user may take longer over the application's dialog than an
// application may go silent in a render: the call waits for the answer.
TEST(FilterCall, TheDialogWaitsForTheUserPastTheSilenceLimit)
{
    FilterCallRun run;
    run.useScripted(QStringLiteral("dialog-later+dialog-ok"));
    run.env.insert(QStringLiteral("LV_PLUGIN_LIMITS_MS"), QStringLiteral("1500,1500"));
    ParameterMap stored;
    stored.set(keys::SettingsText, std::string("{}"));
    ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
    run.run(hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("params=") + run.file("params.in")}),
            60000);
    const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(run.finished) << context;
    EXPECT_EQ(run.starting(QStringLiteral("result ")),
              (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
        << context;
    EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), true), 0);
    expectNoApplicationLeft(run);
}

TEST(FilterCall, ARequestTheLayerCannotHonourEndsTheCallWithNothingCopied)
{
    for (const char* mode : {"bad-stride", "bad-rows", "bad-name", "bad-bpc", "bad-rect", "bad-channels", "bad-rate"})
    {
        SCOPED_TRACE(mode);
        FilterCallRun run;
        run.useScripted(QString::fromLatin1(mode));
        run.run(hostArguments(run, {QStringLiteral("bpc=2")}), 30000);
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("untouched ")), QStringList{"untouched -1"}) << context;
        EXPECT_EQ(run.starting(QStringLiteral("result 4")), QStringList{"result 4 -1"}) << context;
        EXPECT_EQ(run.starting(QStringLiteral("alert ")),
                  QStringList{"alert Error|The application asked for pixels that the document does not have."})
            << context;
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), false), 0);
        expectNoApplicationLeft(run);
    }
}

// Each time the user goes back to the waiting host's window, the
// application's dialog is raised again.
TEST(FilterCall, GoingBackToTheHostsWindowRaisesTheDialogAgain)
{
    for (const auto& [entry, returns, raised] : {std::make_tuple("LumivaneEntryPoint", 0, 1),
                                                std::make_tuple("LumivaneEntryPoint", 1, 2),
                                                std::make_tuple("AmplonEntryPoint", 1, 2)})
    {
        SCOPED_TRACE(std::string(entry) + " " + std::to_string(returns));
        FilterCallRun run;
        QStringList arguments = hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("returns=%1").arg(returns)});
        if (std::string(entry) == "AmplonEntryPoint")
        {
            run.useScriptedOlderPair(QStringLiteral("dialog-ok"));
            arguments[0] = QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so"));
            arguments[1] = QStringLiteral("entry=AmplonEntryPoint");
        }
        else
            run.useScripted(QStringLiteral("dialog-ok"));
        run.run(arguments);
        EXPECT_EQ(run.starting(QStringLiteral("front")).size(), raised) << run.lines.join('\n').toStdString();
        EXPECT_EQ(run.starting(QStringLiteral("result 5")), QStringList{"result 5 0"});
    }
}

TEST(FilterCall, TheDialogsOkRendersAndItsCancelLeavesTheStoredParameters)
{
    ParameterMap stored;
    stored.set(keys::SettingsText, std::string("before"));
    {
        FilterCallRun run;
        run.useScripted(QStringLiteral("dialog-ok"));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
        run.run(hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("params=") + run.file("params.in")}));
        EXPECT_EQ(run.starting(QStringLiteral("result ")),
                  (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}));
        // The dialog is raised over the host; OK hides it and keeps it for
        // the render.
        EXPECT_EQ(run.starting(QStringLiteral("front")).size(), 1);
        EXPECT_EQ(run.starting(QStringLiteral("hideui")).size(), 1);
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), true), 0);
        expectNoApplicationLeft(run);
    }
    {
        FilterCallRun run;
        run.useScripted(QStringLiteral("dialog-cancel"));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
        run.run(hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("params=") + run.file("params.in")}));
        // Cancelled: the start answers 1, the host calls neither continue nor
        // finish, the application is told to quit and nothing is stored.
        EXPECT_EQ(run.starting(QStringLiteral("result ")), (QStringList{"result 1 0", "result 2 0", "result 3 1"}));
        EXPECT_EQ(run.starting(QStringLiteral("quit")).size(), 1);
        EXPECT_TRUE(run.starting(QStringLiteral("hideui")).isEmpty());
        EXPECT_EQ(readParameters(run.file("params.out")), stored);
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), false), 0);
        expectNoApplicationLeft(run);
    }
}

// Recording an action: the dialog's settings become the step, and playing
// the action gives the application those settings, not what the filter
// stored since.
TEST(FilterCall, AnActionRecordedWithTheDialogPlaysBackItsSettings)
{
    ParameterMap recorded, later;
    recorded.set(keys::SettingsText, std::string("{\"CFex\": 0.5}"));
    later.set(keys::SettingsText, std::string("{\"CFex\": 2}"));
    {
        FilterCallRun run;
        run.useScripted(QStringLiteral("dialog-ok"));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), recorded));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("later.in"), later));
        run.run(hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("record=1"), QStringLiteral("calls=2"),
                                    QStringLiteral("params=") + run.file("params.in"),
                                    QStringLiteral("laterparams=") + run.file("later.in")}));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("result ")),
                  (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0", "result 1 0",
                               "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
            << context;
        EXPECT_EQ(run.starting(QStringLiteral("recorded ")),
                  QStringList{QStringLiteral("recorded NLnl:long:0;SsPS:TEXT:{\"CFex\": 0.5};")})
            << context;
        EXPECT_EQ(run.starting(QStringLiteral("settings ")),
                  (QStringList{"settings {\"CFex\": 0.5}", "settings {\"CFex\": 0.5}"}))
            << context;
        // Rendered twice: inverted back.
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), false), 0);
        expectNoApplicationLeft(run);
    }
    {
        FilterCallRun run;
        run.useScripted(QStringLiteral("dialog-cancel"));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), recorded));
        run.run(hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("record=1"),
                                    QStringLiteral("params=") + run.file("params.in")}));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("recorded ")), QStringList()) << "a cancelled dialog records no step";
        expectNoApplicationLeft(run);
    }
    {
        // A host built before step recording: the call runs, nothing recorded.
        FilterCallRun run;
        run.useScripted(QStringLiteral("dialog-ok"));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), recorded));
        run.run(hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("record=1"), QStringLiteral("oldrecord=1"),
                                    QStringLiteral("params=") + run.file("params.in")}));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("result ")),
                  (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
            << context;
        EXPECT_EQ(run.starting(QStringLiteral("recorded ")), QStringList()) << context;
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), true), 0);
        expectNoApplicationLeft(run);
    }
}

TEST(FilterCall, LockedTransparencyIsRefusedBeforeAnyApplicationStarts)
{
    for (int dialog : {0, 1})
    {
        SCOPED_TRACE(dialog);
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        run.run(hostArguments(run, {QStringLiteral("alpha=1"), QStringLiteral("locked=1"),
                                    QStringLiteral("dialog=%1").arg(dialog)}));
        EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{"result 3 1"});
        EXPECT_TRUE(run.applications().empty());
        // Only a call with its dialog says why.
        EXPECT_EQ(run.starting(QStringLiteral("alert ")).size(), dialog);
    }
}

// A document the plug-in cannot serve (here an output of six planes) is
// refused before any application starts, and said only with the dialog.
TEST(FilterCall, ADocumentThePlugInCannotServeIsRefusedAndSaidWithTheDialog)
{
    for (int dialog : {0, 1})
    {
        SCOPED_TRACE(dialog);
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        run.run(hostArguments(run, {QStringLiteral("outplanes=6"), QStringLiteral("dialog=%1").arg(dialog)}));
        EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{"result 3 1"});
        EXPECT_TRUE(run.applications().empty());
        const QStringList said =
            dialog ? QStringList{"alert Error|The filter cannot work on this document: the output's plane count is "
                                 "not one the plug-in serves."}
                   : QStringList{};
        EXPECT_EQ(run.starting(QStringLiteral("alert ")), said);
    }
}

// An output that would gain or lose the layer's transparency is refused
// the same way: said only with the dialog.
TEST(FilterCall, InputAndOutputDifferingInTransparencyAreRefused)
{
    struct Case
    {
        QString alpha, outPlanes;
    } const cases[] = {{QStringLiteral("alpha=0"), QStringLiteral("outplanes=4")},
                       {QStringLiteral("alpha=1"), QStringLiteral("outplanes=3")}};
    for (Case const& c : cases)
        for (int dialog : {0, 1})
        {
            SCOPED_TRACE((c.alpha + " " + c.outPlanes).toStdString() + " dialog " + std::to_string(dialog));
            FilterCallRun run;
            run.useScripted(QStringLiteral("good"));
            run.run(hostArguments(run, {c.alpha, c.outPlanes, QStringLiteral("dialog=%1").arg(dialog)}));
            EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{"result 3 1"});
            QStringList const said = dialog ? QStringList{"alert Error|This filter requires editable transparency.  "
                                                          "Please turn off Lock Transparent Pixels in the Layers "
                                                          "palette."}
                                            : QStringList{};
            EXPECT_EQ(run.starting(QStringLiteral("alert ")), said);
        }
}

// The dialog's end goes to the host as the application reported it; a
// dialog that breaks (its application ends during a preview's read) ends
// the start with -1 and leaves the host no request. Nothing is stored.
TEST(FilterCall, TheDialogsOutcomeIsTheStartsResult)
{
    struct Case
    {
        const char* mode;
        const char* start;
    };
    const Case cases[] = {
        {"dialog-memory", "result 3 -108"},
        {"dialog-render+die-at-read", "result 3 -1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        FilterCallRun run;
        run.useScripted(QString::fromLatin1(c.mode));
        run.run(hostArguments(run, {QStringLiteral("dialog=1")}));
        const std::string context = run.lines.join('\n').toStdString();
        EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{c.start}) << context;
        EXPECT_TRUE(run.starting(QStringLiteral("result 4")).isEmpty()) << context;
        EXPECT_TRUE(run.starting(QStringLiteral("pending ")).isEmpty()) << context;
        EXPECT_TRUE(readParameters(run.file("params.out")).empty()) << context;
        expectNoApplicationLeft(run);
    }
}

TEST(FilterCall, TheHostsCancelDuringTheRenderEndsItAsCancelled)
{
    FilterCallRun run;
    run.useScripted(QStringLiteral("good"));
    run.run(hostArguments(run, {QStringLiteral("abortafter=1")}));
    EXPECT_EQ(run.starting(QStringLiteral("result 4")), QStringList{"result 4 1"});
    expectNoApplicationLeft(run);
}

TEST(FilterCall, ANewLayerCallDetachesAndItsReplayReattachesToTheSameApplication)
{
    FilterCallRun run;
    run.useScripted(QStringLiteral("dialog-ok+newlayer"));
    run.run(hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("newlayer=1"), QStringLiteral("calls=2"),
                                QStringLiteral("replay=1")}));
    const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(run.finished) << context;
    EXPECT_EQ(run.starting(QStringLiteral("result ")),
              (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0", //
                           "result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
        << context;
    // One application: detached by the first call, re-joined by the replay,
    // which rendered once and told it to quit.
    EXPECT_EQ(run.applications().size(), 1u) << context;
    EXPECT_EQ(run.starting(QStringLiteral("detached ")), QStringList{"detached 600"}) << context;
    EXPECT_EQ(run.starting(QStringLiteral("attached")).size(), 1) << context;
    EXPECT_EQ(run.starting(QStringLiteral("quit")).size(), 1) << context;
    EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), true), 0);
    // The replay's channel and process are not kept for another replay.
    const ParameterMap after = readParameters(run.file("params.out"));
    EXPECT_FALSE(after.contains(keys::ReplayChannel));
    EXPECT_FALSE(after.contains(keys::ReplayProcess));
    expectNoApplicationLeft(run);
    EXPECT_EQ(run.sharedFiles(), QStringList()) << context;
}

TEST(FilterCall, ARecordedNewLayerCallKeepsTheApplicationsNewLayerSettingsInItsStep)
{
    // The application answers "Warm", "Soft", flags 1, 0, 1 (the older pair
    // 0, 1, after an implicit first 1) and the name "Ebene ü"; the layer has
    // no transparency ('NLis' false). The step lists every key in ascending
    // order; the channel and process of the detached session ride along.
    struct Case
    {
        QString module, entry;
        bool older;
        const char* settings;
    };
    const Case cases[] = {
        {FilterCallRun::module(Lumivane), QStringLiteral("entry=LumivaneEntryPoint"), false,
         "NLab:bool:1;NLav:TEXT:6;NLde:bool:1;NLdu:bool:0;NLfi:TEXT:Soft;NLfn:TEXT:Warm;NLis:bool:0;"
         "NLln:TEXT:Ebene \xc3\xbc;NLnl:long:1;"},
        {FilterCallRun::module(QStringLiteral("Amplon3Plugin.so")), QStringLiteral("entry=AmplonEntryPoint"), true,
         "NLab:bool:1;NLav:TEXT:4;NLde:bool:1;NLdu:bool:0;NLfi:TEXT:Soft;NLfn:TEXT:Warm;NLis:bool:0;"
         "NLln:TEXT:Ebene \xc3\xbc;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry.toStdString());
        FilterCallRun run;
        if (c.older)
            run.useScriptedOlderPair(QStringLiteral("dialog-ok+newlayer"));
        else
            run.useScripted(QStringLiteral("dialog-ok+newlayer"));
        QStringList arguments =
            hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("newlayer=1"), QStringLiteral("record=1")});
        arguments[0] = QStringLiteral("plugin=") + c.module;
        arguments[1] = c.entry;
        run.run(arguments);
        const QStringList recorded = run.starting(QStringLiteral("recorded "));
        ASSERT_EQ(recorded.size(), 1) << run.lines.join('\n').toStdString();
        EXPECT_TRUE(recorded[0].startsWith(QStringLiteral("recorded ") + QString::fromUtf8(c.settings)))
            << recorded[0].toStdString();
        EXPECT_TRUE(recorded[0].contains(QStringLiteral("NLri:long:")) && recorded[0].contains(QStringLiteral("NLrt:TEXT:")))
            << recorded[0].toStdString();
        // The layer's name goes to the host as the application's whole
        // field: 64 code units, the name and its zeros.
        EXPECT_EQ(run.starting(QStringLiteral("units ")), QStringList{"units NLln 64"});
        // The stored parameters keep no new-layer settings.
        const ParameterMap stored = readParameters(run.file("params.out"));
        EXPECT_FALSE(stored.contains(fourCharCode("NLav")));
        EXPECT_EQ(run.starting(QStringLiteral("result 5")), QStringList{"result 5 0"});
    }
}

TEST(FilterCall, ARecordedNewLayerStepKeepsEmptyTextsAndANamelessLayer)
{
    // The application gives no texts and no layer name: the step still has
    // 'NLfi', 'NLfn' and 'NLln', the name as 64 zero code units.
    for (const bool older : {false, true})
    {
        SCOPED_TRACE(older ? "older pair" : "newer pair");
        FilterCallRun run;
        if (older)
            run.useScriptedOlderPair(QStringLiteral("dialog-ok+newlayer+unnamed"));
        else
            run.useScripted(QStringLiteral("dialog-ok+newlayer+unnamed"));
        QStringList arguments =
            hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("newlayer=1"), QStringLiteral("record=1")});
        if (older)
        {
            arguments[0] = QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so"));
            arguments[1] = QStringLiteral("entry=AmplonEntryPoint");
        }
        run.run(arguments);
        const QStringList recorded = run.starting(QStringLiteral("recorded "));
        ASSERT_EQ(recorded.size(), 1) << run.lines.join('\n').toStdString();
        for (const char* key : {"NLfi:TEXT:;", "NLfn:TEXT:;", "NLln:TEXT:;"})
            EXPECT_TRUE(recorded[0].contains(QLatin1String(key))) << key << " in " << recorded[0].toStdString();
        EXPECT_EQ(run.starting(QStringLiteral("units ")), QStringList{"units NLln 64"});
    }
}

TEST(FilterCall, AReplaysDescriptorSaysWhetherTheRejoinedApplicationKeepsItsImage)
{
    // The replay's descriptor: 'NLap' its new-layer flag, 'NLsl' that the
    // application keeps the image it has.
    struct Case
    {
        const char* script;
        int images;
        const char* newLayer;
    };
    const Case cases[] = {
        {"", 1, "newlayer 1"},
        {"script=NLap:bool:1;NLsl:bool:1", 0, "newlayer 1"},
        {"script=NLap:bool:0;NLsl:bool:0", 1, "newlayer 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        FilterCallRun run;
        run.useScripted(QStringLiteral("dialog-ok+newlayer"));
        QStringList arguments = hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("newlayer=1"),
                                                    QStringLiteral("calls=2"), QStringLiteral("replay=1")});
        if (*c.script)
            arguments << QString::fromLatin1(c.script);
        run.run(arguments);
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(run.starting(QStringLiteral("attached")).size(), 1) << context;
        EXPECT_EQ(run.starting(QStringLiteral("image again")).size(), c.images) << context;
        EXPECT_EQ(run.starting(QStringLiteral("newlayer ")), QStringList{c.newLayer}) << context;
    }
}

// The host's replay flag alone is no replay: without 'NLap' in the
// descriptor the second call starts an application of its own and joins
// none.
TEST(FilterCall, AReplayFlagWithoutItsDescriptorKeyIsNoReplay)
{
    FilterCallRun run;
    run.useScripted(QStringLiteral("dialog-ok+newlayer"));
    run.run(hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("newlayer=1"), QStringLiteral("calls=2"),
                                QStringLiteral("replay=1"), QStringLiteral("replaykey=0")}));
    const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.starting(QStringLiteral("attached")).isEmpty()) << context;
    EXPECT_EQ(run.applications().size(), 2u) << context;
    EXPECT_TRUE(run.starting(QStringLiteral("newlayer ")).isEmpty()) << context;
    EXPECT_EQ(run.starting(QStringLiteral("result 4")), (QStringList{"result 4 0", "result 4 0"})) << context;
    // The first call's application waits for a replay that never comes.
    for (int pid : run.applications())
        ::kill(pid, SIGKILL);
}

// The older pair's 'NLnl' is a bool; an int there fails the call.
TEST(FilterCall, TheOlderPairsNewLayerFlagOfAnotherTypeFailsTheCall)
{
    FilterCallRun run;
    run.useScriptedOlderPair(QStringLiteral("dialog-ok+newlayer-int"));
    QStringList arguments = hostArguments(run, {QStringLiteral("dialog=1"), QStringLiteral("newlayer=1")});
    arguments[0] = QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so"));
    arguments[1] = QStringLiteral("entry=AmplonEntryPoint");
    run.run(arguments);
    const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{"result 3 -1"}) << context;
    EXPECT_TRUE(readParameters(run.file("params.out")).empty()) << context;
    expectNoApplicationLeft(run);
}

// The newer pair's settings text must be a text: stored as an int, the call
// fails before the application gets anything for it.
TEST(FilterCall, AStoredSettingsTextOfAnotherTypeFailsTheCall)
{
    FilterCallRun run;
    run.useScripted(QStringLiteral("good"));
    ParameterMap stored;
    stored.set(keys::SettingsText, int32_t(5));
    stored.set(fourCharCode("SSha"), int32_t(4));
    ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
    run.run(hostArguments(run, {QStringLiteral("params=") + run.file("params.in")}));
    const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{"result 3 -1"}) << context;
    EXPECT_TRUE(run.starting(QStringLiteral("settings ")).isEmpty()) << context;
    expectNoApplicationLeft(run);
}

// A host without a procedure the plug-in relies on is refused at the start,
// silently and before any application is started; a record from before the
// colour machinery is not asked for it.
TEST(FilterCall, AHostWithoutTheProceduresTheCallNeedsIsRefused)
{
    for (const char* without : {"without=progress", "without=parameters", "without=handles", "without=buffers",
                                "without=colourservices", "without=display"})
    {
        SCOPED_TRACE(without);
        FilterCallRun run;
        run.useScripted(QStringLiteral("dialog-ok"));
        run.run(hostArguments(run, {QStringLiteral("dialog=1"), QString::fromLatin1(without)}));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{"result 3 1"}) << context;
        EXPECT_TRUE(run.applications().empty()) << context;
        EXPECT_TRUE(run.starting(QStringLiteral("alert ")).isEmpty()) << context;
    }
    FilterCallRun older;
    older.useScripted(QStringLiteral("good"));
    older.run(hostArguments(older, {QStringLiteral("oldrecord=1"), QStringLiteral("without=colourservices")}));
    EXPECT_EQ(older.starting(QStringLiteral("result 4")), QStringList{"result 4 0"})
        << older.lines.join('\n').toStdString();
}

// While the user works in the application's dialog the host shows where the
// filter went, and takes the notice down when the dialog ends, also when
// it breaks; a played-back call shows none.
TEST(FilterCall, TheHostShowsTheDifferentWindowNoticeWhileTheDialogIsOpen)
{
    const QString lumivaneNotice = QStringLiteral(
        "notice The plug-in is running in a different window.|To return to Vudivoder, please go to the plug-in "
        "window|and press Apply or Cancel.");
    const QString amplonNotice = QStringLiteral(
        "notice The plug-in is running in a different window.|To return to Vudivoder, please go to the plug-in "
        "window|and press OK or cancel.");
    struct Case
    {
        const char* mode;
        bool older;
        bool dialog;
        QStringList notices;
    };
    const Case cases[] = {
        {"dialog-ok", false, true, {lumivaneNotice, QStringLiteral("notice hidden")}},
        {"dialog-cancel", false, true, {lumivaneNotice, QStringLiteral("notice hidden")}},
        {"dialog-render+die-at-read", false, true, {lumivaneNotice, QStringLiteral("notice hidden")}},
        {"dialog-ok", true, true, {amplonNotice, QStringLiteral("notice hidden")}},
        {"good", false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + (c.older ? " older" : ""));
        FilterCallRun run;
        QStringList arguments = hostArguments(run, {QStringLiteral("dialog=%1").arg(c.dialog ? 1 : 0)});
        if (c.older)
        {
            run.useScriptedOlderPair(QString::fromLatin1(c.mode));
            arguments[0] = QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so"));
            arguments[1] = QStringLiteral("entry=AmplonEntryPoint");
        }
        else
            run.useScripted(QString::fromLatin1(c.mode));
        run.run(arguments);
        EXPECT_EQ(run.starting(QStringLiteral("notice ")), c.notices) << run.lines.join('\n').toStdString();
    }
}

// Progress with a total of 0 or less says nothing to the host.
TEST(FilterCall, ProgressWithoutATotalIsNotShown)
{
    FilterCallRun run;
    run.useScripted(QStringLiteral("no-total"));
    run.run(hostArguments(run, {}));
    const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(run.finished) << context;
    EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), true), 0) << context;
    EXPECT_TRUE(run.starting(QStringLiteral("progress ")).isEmpty()) << context;
}

// The enlargement pair's plug-in never tells the new-layer flag, although its
// numbering keeps a number for it.
TEST(FilterCall, TheOlderPairsReplayTellsNoNewLayer)
{
    FilterCallRun run;
    run.useScriptedOlderPair(QStringLiteral("good"));
    QStringList arguments =
        hostArguments(run, {QStringLiteral("newlayer=1"), QStringLiteral("replay=2")});
    arguments[0] = QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so"));
    arguments[1] = QStringLiteral("entry=AmplonEntryPoint");
    run.run(arguments);
    const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(run.starting(QStringLiteral("environment ")).isEmpty()) << context;
    EXPECT_TRUE(run.starting(QStringLiteral("newlayer ")).isEmpty()) << context;
}

TEST(FilterCall, AReplayNamingAProcessThisHostDidNotDetachStartsANewApplication)
{
    // A process of this user, but not one the host left waiting.
    const pid_t foreign = fork();
    if (foreign == 0)
    {
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    FilterCallRun run;
    run.useScripted(QStringLiteral("good"));
    ParameterMap stored;
    stored.set(keys::SettingsText, std::string("x"));
    stored.set(keys::ReplayChannel, std::string("123"));
    stored.set(keys::ReplayProcess, int32_t(foreign));
    ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
    run.run(hostArguments(run, {QStringLiteral("params=") + run.file("params.in"), QStringLiteral("replay=2")}));
    kill(foreign, SIGKILL);
    waitpid(foreign, nullptr, 0);
    const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
    // The replay rendered with an application of its own.
    EXPECT_EQ(run.starting(QStringLiteral("result 4")), QStringList{"result 4 0"}) << context;
    EXPECT_EQ(run.applications().size(), 1u) << context;
    EXPECT_TRUE(run.lines.filter(QStringLiteral("is no application this host left waiting")).size() >= 1) << context;
    expectNoApplicationLeft(run);
}

TEST(FilterCall, TheHostsRandomSequenceIsLeftAlone)
{
    std::srand(42);
    const int a = std::rand(), b = std::rand(), c = std::rand();
    FilterCallRun run;
    run.useScripted(QStringLiteral("good"));
    run.run(hostArguments(run, {QStringLiteral("srand=42")}));
    EXPECT_EQ(run.starting(QStringLiteral("result 4")), QStringList{"result 4 0"});
    EXPECT_EQ(run.starting(QStringLiteral("rand ")), QStringList{QStringLiteral("rand %1 %2 %3").arg(a).arg(b).arg(c)});
}

TEST(FilterCall, AnApplicationPathThatIsNotAnInstalledProgramIsNotStarted)
{
    // A relative path, a folder, a file others may change.
    FilterCallRun run;
    QFile script(run.file("writable"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch ran\n");
    script.close();
    QFile::setPermissions(script.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther);
    for (const QString& path : {QStringLiteral("plugins_ScriptedApplication"), run.root.path(), script.fileName()})
    {
        SCOPED_TRACE(path.toStdString());
        run.env.insert(QStringLiteral("LV_LUMIVANE_PLUGIN_APPLICATION"), path);
        run.run(hostArguments(run));
        EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{"result 3 -1"});
        EXPECT_FALSE(QFile::exists(run.file("ran")));
    }
}

TEST(FilterCall, APlugInStartsTheApplicationTheFileBesideItNames)
{
    // An installed copy: the module and its application file in a folder of
    // their own, no override in the environment.
    FilterCallRun run;
    run.env.insert(QStringLiteral("LV_SCRIPTED_MODE"), QStringLiteral("good"));
    QDir().mkpath(run.file("host plug-ins"));
    const QString copy = run.file("host plug-ins/LumivaneX7Plugin.so");
    ASSERT_TRUE(QFile::copy(FilterCallRun::module(Lumivane), copy));
    QFile named(run.file("host plug-ins/LumivaneX7Plugin.application"));
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.write((FilterCallRun::program(QStringLiteral("ScriptedApplication")) + QStringLiteral("\n")).toUtf8());
    named.close();
    QStringList arguments = hostArguments(run);
    arguments[0] = QStringLiteral("plugin=") + copy;
    run.run(arguments);
    EXPECT_EQ(run.starting(QStringLiteral("result 4")), QStringList{"result 4 0"}) << run.lines.join('\n').toStdString();
    EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), true), 0);
    // Without the file there is no application to start.
    ASSERT_TRUE(named.remove());
    run.run(arguments);
    EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{"result 3 -1"});
}

TEST(FilterCall, TheApplicationsColourRequestsUseTheHostsColourServices)
{
    // The scripted application asks RGB (255, 128, 0) as CMYK, RGB (30, 90,
    // 0) as grey, a pick, and three by two RGB pixels with alpha as grey.
    // The fake host converts RGB to grey as its green and refuses RGB to
    // CMYK; its colour-space conversion takes the mean for grey.
    const char* const untouched = "30 90 0 200 255 255 255 10 0 0 0 0 60 0 0 1 0 60 0 2 0 0 60 3";
    // Grey rows padded to four bytes: (40, 255, 0) and (20, 20, 20); the
    // source's second half stays behind them.
    const char* const grey = "40 255 0 0 20 20 20 0 0 0 0 0 60 0 0 1 0 60 0 2 0 0 60 3";
    struct Case
    {
        const char* hostOptions;
        const char* greyLine;
        const char* pickedLine;
        QString imageLine;
    };
    const Case cases[] = {
        // Without colour services: the own formulas ((30 + 90 + 0 + 1) / 3 =
        // 40), no picker, no picture conversion (the buffer as it was).
        {"", "grey 40", "picked 1 0 1 0 0 0", QStringLiteral("imageconverted -1 ") + untouched},
        // A Lab pick comes back as RGB through the host (60 into every
        // channel); the fourth component is the host's.
        {"colours=1 pick=lab", "grey 90", "picked 0 0 60 60 60 3", QStringLiteral("imageconverted 0 ") + grey},
        // A CMYK pick stays CMYK (model 2).
        {"colours=1 pick=cmyk", "grey 90", "picked 0 2 1 2 3 4", QStringLiteral("imageconverted 0 ") + grey},
        {"colours=1 pick=cancel", "grey 90", "picked 1 0 1 0 0 0", QStringLiteral("imageconverted 0 ") + grey},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hostOptions);
        FilterCallRun run;
        run.useScripted(QStringLiteral("colours"));
        run.run(hostArguments(run, QString::fromLatin1(c.hostOptions).split(' ', Qt::SkipEmptyParts)));
        // The host refuses RGB to CMYK: the own formulas, CMYK as the host
        // keeps it (brightest channel 255: each channel plus 0, black 255).
        EXPECT_EQ(run.starting(QStringLiteral("converted ")), QStringList{"converted 255 128 0 255 0"});
        EXPECT_EQ(run.starting(QStringLiteral("grey ")), QStringList{c.greyLine});
        EXPECT_EQ(run.starting(QStringLiteral("picked ")), QStringList{c.pickedLine});
        EXPECT_EQ(run.starting(QStringLiteral("imageconverted ")), QStringList{c.imageLine});
        EXPECT_EQ(run.starting(QStringLiteral("result 4")), QStringList{"result 4 0"});
    }
}

TEST(FilterCall, ARequestThePlugInHasNoHandlerForEndsTheCall)
{
    // 99 is past both pairs' tables: no answer goes back, the render's
    // continue fails, nothing is stored and no application is left.
    FilterCallRun run;
    run.useScripted(QStringLiteral("newer-request"));
    run.run(hostArguments(run, {}));
    EXPECT_TRUE(run.starting(QStringLiteral("newer ")).isEmpty()) << run.lines.join('\n').toStdString();
    EXPECT_EQ(run.starting(QStringLiteral("result 4")), QStringList{"result 4 -1"});
    EXPECT_FALSE(run.lines.filter(QStringLiteral("Unknown selector in handleRequest.")).isEmpty())
        << run.lines.join('\n').toStdString();
    EXPECT_TRUE(readParameters(run.file("params.out")).empty());
    expectNoApplicationLeft(run);
}

TEST(FilterCall, TheHostsConversionsAreProbedOnceAcrossCalls)
{
    // Nine probe conversions (RGB, grey and CMYK each way), then per call
    // the grey conversion and the pick: 9 + 2 + 2 calls of the host for two
    // filter calls, never a second probe.
    FilterCallRun run;
    run.useScripted(QStringLiteral("colours"));
    run.run(hostArguments(run, {QStringLiteral("colours=1"), QStringLiteral("pick=cmyk"), QStringLiteral("calls=2")}));
    const QStringList calls = run.starting(QStringLiteral("colourcalls "));
    ASSERT_FALSE(calls.isEmpty()) << run.lines.join('\n').toStdString();
    EXPECT_EQ(calls.last(), QStringLiteral("colourcalls 13"));
}

TEST(FilterCall, APictureConversionPastItsBufferEndsTheCallAndLeavesTheBuffer)
{
    // Rows of 16 bytes for two rows need 32 bytes; the buffer has 24.
    FilterCallRun run;
    run.useScripted(QStringLiteral("colours+bad-conversion"));
    run.run(hostArguments(run, {QStringLiteral("colours=1")}));
    EXPECT_EQ(run.starting(QStringLiteral("imageconverted ")),
              QStringList{"imageconverted -1 30 90 0 200 255 255 255 10 0 0 0 0 60 0 0 1 0 60 0 2 0 0 60 3"});
    EXPECT_EQ(run.starting(QStringLiteral("result 4")), QStringList{"result 4 -1"});
    EXPECT_EQ(run.starting(QStringLiteral("alert ")).size(), 1);
}

TEST(FilterCall, TheEnlargementPairsDisplayCorrectionNeedsAHostOfVersion12)
{
    // The fake display inverts RGB: pixels (10, 20, 30, alpha 40) and (200,
    // 100, 50, alpha 60) come back as B G R A (225, 235, 245, 40) and (205,
    // 155, 55, 60). An older host answers at once, the result untouched.
    struct Case
    {
        const char* hostVersion;
        const char* line;
    };
    const Case cases[] = {
        {"hostversion=12", "corrected 0 225 235 245 40 205 155 55 60"},
        {"hostversion=11", "corrected 0 7 7 7 7 7 7 7 7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hostVersion);
        FilterCallRun run;
        run.useScriptedOlderPair(QStringLiteral("colours"));
        QStringList arguments = hostArguments(run, {QStringLiteral("colours=1"), QStringLiteral("pick=cmyk"),
                                                    QString::fromLatin1(c.hostVersion)});
        arguments[0] = QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so"));
        arguments[1] = QStringLiteral("entry=AmplonEntryPoint");
        run.run(arguments);
        // The older pair names the host's spaces themselves.
        EXPECT_EQ(run.starting(QStringLiteral("converted ")), QStringList{"converted 255 128 0 255 0"});
        EXPECT_EQ(run.starting(QStringLiteral("picked ")), QStringList{"picked 0 2 1 2 3 4"});
        EXPECT_EQ(run.starting(QStringLiteral("corrected ")), QStringList{c.line});
        EXPECT_EQ(run.starting(QStringLiteral("result 4")), QStringList{"result 4 0"});
    }
}

TEST(FilterCall, TheEnvironmentSaysWhetherANewLayerIsPossibleAndHowTheCallWasMade)
{
    // "environment NEWLAYER SMART PLAYEDBACK PARAMETERS"; the host offers a
    // new layer in every case.
    struct Case
    {
        const char* options;
        const char* line;
    };
    const Case cases[] = {
        {"dialog=1", "environment 1 0 0 0"},
        // Played back without the dialog.
        {"dialog=0", "environment 1 0 1 0"},
        // The host says an action plays the filter: no new layer.
        {"dialog=1 property=plip", "environment 0 0 1 0"},
        // A smart layer takes no new layer either.
        {"dialog=1 property=liss", "environment 0 1 0 0"},
        // The action's own parameters.
        {"dialog=0 script=SSha:long:4", "environment 1 0 1 1"},
        // The Elements edition takes no 16-bit result on a new layer, but an
        // 8-bit one.
        {"dialog=1 elements=1 bpc=2", "environment 0 0 0 0"},
        {"dialog=1 elements=1", "environment 1 0 0 0"},
        {"dialog=1 bpc=2", "environment 1 0 0 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        FilterCallRun run;
        run.useScripted(QStringLiteral("dialog-ok"));
        run.run(hostArguments(run, QStringList{QStringLiteral("newlayer=1")} +
                                       QString::fromLatin1(c.options).split(' ', Qt::SkipEmptyParts)));
        EXPECT_EQ(run.starting(QStringLiteral("environment ")), QStringList{c.line});
    }
    // The enlargement pair has no such rule.
    FilterCallRun amplon;
    amplon.useScriptedOlderPair(QStringLiteral("dialog-ok"));
    QStringList arguments = hostArguments(amplon, {QStringLiteral("newlayer=1"), QStringLiteral("dialog=1"),
                                                   QStringLiteral("elements=1"), QStringLiteral("bpc=2")});
    arguments[0] = QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so"));
    arguments[1] = QStringLiteral("entry=AmplonEntryPoint");
    amplon.run(arguments);
    EXPECT_EQ(amplon.starting(QStringLiteral("environment ")), QStringList{"environment 1 0 0 0"});
}

// The environment's colour blocks: the newer pair carries the host's
// background (255, 255, 255) and foreground (10, 20, 30), each with 255;
// the older pair two fixed blocks.
TEST(FilterCall, TheEnvironmentsColoursAreTheHostsForTheNewerPairAndFixedForTheOlder)
{
    FilterCallRun lumivane;
    lumivane.useScripted(QStringLiteral("dialog-ok"));
    lumivane.run(hostArguments(lumivane, {QStringLiteral("dialog=1")}));
    EXPECT_EQ(lumivane.starting(QStringLiteral("colours ")), QStringList{"colours 255 255 255 255 10 20 30 255"})
        << lumivane.lines.join('\n').toStdString();

    FilterCallRun amplon;
    amplon.useScriptedOlderPair(QStringLiteral("dialog-ok"));
    QStringList arguments = hostArguments(amplon, {QStringLiteral("dialog=1")});
    arguments[0] = QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so"));
    arguments[1] = QStringLiteral("entry=AmplonEntryPoint");
    amplon.run(arguments);
    EXPECT_EQ(amplon.starting(QStringLiteral("colours ")), QStringList{"colours 0 0 0 0 255 255 255 255"})
        << amplon.lines.join('\n').toStdString();
}

// What the start tells of the whole mask: whether one exists (with the
// image), whether it came from the layer's transparency and whether all of
// it is selected (with the environment). The filter covers the default
// 640 x 480 layer; doc= makes the document larger. Without a selection over
// part of the document the Lumivane X7 plug-in sends a filled mask, the
// enlargement pair none; a selection over part of it keeps its unselected
// border, so not all of it is selected.
// The selection's box the application gets is the whole mask's rectangle:
// the filter rectangle for a selection over part of the document, the
// trimmed mask for one over the whole document, the layer without a mask.
TEST(FilterCall, TheSelectionBoxIsTheWholeMasksRectangle)
{
    const std::pair<const char*, const char*> cases[] = {
        {"doc=0,0,800,600 mask=box:10,10,20,20", "selectionbox 0 0 640 480"},
        {"mask=box:10,10,20,20", "selectionbox 10 10 20 20"},
        {"", "selectionbox 0 0 640 480"},
    };
    for (const auto& [options, box] : cases)
    {
        SCOPED_TRACE(options);
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        run.run(hostArguments(run, QString::fromLatin1(options).split(' ', Qt::SkipEmptyParts)));
        EXPECT_EQ(run.starting(QStringLiteral("selectionbox ")), QStringList{box}) << run.lines.join('\n').toStdString();
    }
}

TEST(FilterCall, TheStartTellsTheApplicationOfTheWholeMask)
{
    struct Case
    {
        const char* options;
        bool enlargement;
        const char* hasMask;
        const char* environment;
        // Whether the user selected anything: a filled mask is no selection.
        const char* selection;
    };
    const Case cases[] = {
        {"", false, "hasmask 0", "wholemask 0 1", "selection 0"},
        {"doc=0,0,800,600", false, "hasmask 1", "wholemask 0 1", "selection 0"},
        {"doc=0,0,800,600 mask=box:10,10,20,20", false, "hasmask 1", "wholemask 0 0", "selection 1"},
        {"mask=box:10,10,20,20", false, "hasmask 1", "wholemask 0 1", "selection 1"},
        {"mask=box:10,10,20,20 alpha=1", false, "hasmask 1", "wholemask 0 1", "selection 1"},
        {"doc=0,0,800,600", true, "hasmask 0", "wholemask 0", "selection 0"},
        {"mask=box:10,10,20,20", true, "hasmask 1", "wholemask 0", "selection 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        FilterCallRun run;
        QStringList arguments;
        if (c.enlargement)
        {
            run.useScriptedOlderPair(QStringLiteral("dialog-ok"));
            arguments = hostArguments(run, QStringList{QStringLiteral("dialog=1")} +
                                               QString::fromLatin1(c.options).split(' ', Qt::SkipEmptyParts));
            arguments[0] = QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so"));
            arguments[1] = QStringLiteral("entry=AmplonEntryPoint");
        }
        else
        {
            run.useScripted(QStringLiteral("dialog-ok"));
            arguments = hostArguments(run, QStringList{QStringLiteral("dialog=1")} +
                                               QString::fromLatin1(c.options).split(' ', Qt::SkipEmptyParts));
        }
        run.run(arguments);
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(run.starting(QStringLiteral("hasmask ")), QStringList{c.hasMask}) << context;
        EXPECT_EQ(run.starting(QStringLiteral("wholemask ")), QStringList{c.environment}) << context;
        EXPECT_EQ(run.starting(QStringLiteral("selection ")), QStringList{c.selection}) << context;
    }
}

TEST(FilterCall, TheEnvironmentCarriesTheHostsVersion)
{
    // The host's major version from its record; 0 when it does not say or
    // its record ends before the field.
    struct Case
    {
        const char* options;
        const char* line;
    };
    const Case cases[] = {
        {"hostversion=14", "hostversion 14"},
        {"", "hostversion 0"},
        {"hostversion=14 oldrecord=1", "hostversion 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        FilterCallRun run;
        run.useScripted(QStringLiteral("dialog-ok"));
        run.run(hostArguments(run, QStringList{QStringLiteral("dialog=1")} +
                                       QString::fromLatin1(c.options).split(' ', Qt::SkipEmptyParts)));
        EXPECT_EQ(run.starting(QStringLiteral("hostversion ")), QStringList{c.line});
    }
}

TEST(FilterCall, TheHostsBusyCursorIsTakenOffOnlyForTheDialog)
{
    struct Case
    {
        const char* options;
        QStringList lines;
    };
    const Case cases[] = {{"dialog=1", {"property wtch 1"}}, {"dialog=0", {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        FilterCallRun run;
        run.useScripted(QStringLiteral("dialog-ok"));
        run.run(hostArguments(run, {QString::fromLatin1(c.options)}));
        EXPECT_EQ(run.starting(QStringLiteral("property ")), c.lines);
    }
}

TEST(FilterCall, AMaskTheHostCannotGiveEndsTheStartWithTheMappedResultAndNoApplication)
{
    // A cancel is 1, either lack of memory -108, anything else -1.
    const std::pair<const char*, const char*> cases[] = {
        {"-128", "result 3 1"}, {"-108", "result 3 -108"}, {"-12100", "result 3 -108"}, {"-50", "result 3 -1"}};
    for (const auto& [failure, line] : cases)
    {
        SCOPED_TRACE(failure);
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        run.run(hostArguments(run, {QStringLiteral("mask=box:10,10,100,100"),
                                    QStringLiteral("failmask=") + QString::fromLatin1(failure)}));
        EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{line});
        EXPECT_TRUE(run.applications().empty());
    }
}

// The mask holds only its selected part: a block reaching past it gets the
// overlap and keeps its own bytes around it; a 16-bit mask comes in 8 bits
// too (32768 is 255).
TEST(FilterCall, AMaskBlockGetsTheSelectedPartAtEitherDepth)
{
    const struct
    {
        const char* bpc;
        QStringList lines;
    } cases[] = {
        {"1", {"maskblock 1 0 1", "row 171 171 255 255 255 255 171 171"}},
        {"2",
         {"maskblock 2 0 1", "row 43947 43947 32768 32768 32768 32768 43947 43947", "maskblock 1 0 1",
          "row 171 171 255 255 255 255 171 171"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bpc);
        FilterCallRun run;
        run.useScripted(QStringLiteral("mask-blocks"));
        run.run(hostArguments(run, {QStringLiteral("mask=box:10,10,14,12"), QStringLiteral("bpc=") + c.bpc}));
        QStringList seen = run.starting(QStringLiteral("maskblock ")) + run.starting(QStringLiteral("row "));
        QStringList expected = c.lines;
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(run.starting(QStringLiteral("result 3")), QStringList{QStringLiteral("result 3 0")});
    }
}

// The document's colour profile reaches the application whole, in a buffer
// named by the plug-in's process id alone; without one no buffer is named.
// It comes in the host's handle, or in the plain field of an older host.
TEST(FilterCall, TheDocumentsProfileReachesTheApplication)
{
    for (const char* older : {"", "recordsize=short"})
    {
        SCOPED_TRACE(older);
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        run.run(hostArguments(run, {QStringLiteral("profile=3000"), QString::fromLatin1(older)}));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        if (!*older)
        {
            EXPECT_EQ(run.starting(QStringLiteral("handles ")).value(0).left(9), QStringLiteral("handles 0")) << context;
        }
        const QStringList profiles = run.starting(QStringLiteral("profile "));
        ASSERT_EQ(profiles.size(), 1) << context;
        const QStringList words = profiles.first().split(QLatin1Char(' '));
        ASSERT_EQ(words.size(), 4) << context;
        // 3000 bytes, the last 2999 mod 256.
        EXPECT_EQ(words[2], QStringLiteral("3000"));
        EXPECT_EQ(words[3], QString::number(2999 % 256));
        // No prefix: the name is digits only, the process id and its counter.
        EXPECT_FALSE(words[1].isEmpty());
        EXPECT_TRUE(std::all_of(words[1].begin(), words[1].end(), [](QChar c) { return c.isDigit(); }))
            << words[1].toStdString();
        run.run(hostArguments(run, {QString::fromLatin1(older)}));
        EXPECT_TRUE(run.starting(QStringLiteral("profile ")).isEmpty());
    }
}

TEST(FilterCall, ADocumentNameLongerThanTheFieldIsNotSent)
{
    // 254 letters and a surrogate pair: 256 units, 512 bytes, more than the
    // 511 the field takes before its terminator: the name stays empty.
    FilterCallRun run;
    run.useScripted(QStringLiteral("good"));
    run.run(hostArguments(run, {QStringLiteral("name=long")}));
    EXPECT_EQ(run.starting(QStringLiteral("name ")), QStringList{"name 0 0"});
    // A short one arrives whole: "Fake.psd" ends in 'd' (100).
    run.run(hostArguments(run));
    EXPECT_EQ(run.starting(QStringLiteral("name ")), QStringList{"name 8 100"});
}

TEST(FilterCall, TheEnlargementPairRendersAndFailsAsTheOtherDoesInItsOwnNumbering)
{
    struct Case
    {
        const char* mode;
        QStringList results;
    };
    const Case cases[] = {
        {"good", {"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}},
        {"die-in-render", {"result 1 0", "result 2 0", "result 3 0", "result 4 -1", "result 5 -1"}},
        {"hang-in-render", {"result 1 0", "result 2 0", "result 3 0", "result 4 -1", "result 5 -1"}},
        {"bad-stride", {"result 1 0", "result 2 0", "result 3 0", "result 4 -1", "result 5 -1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        FilterCallRun run;
        run.useScriptedOlderPair(QString::fromLatin1(c.mode));
        run.env.insert(QStringLiteral("LV_PLUGIN_LIMITS_MS"), QStringLiteral("1500,1500"));
        // The whole map goes across as flattened bytes: two entries.
        ParameterMap stored;
        stored.set(fourCharCode("SSrw"), 640.0);
        stored.set(fourCharCode("SSha"), int32_t(20));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
        QStringList arguments = hostArguments(run, {QStringLiteral("params=") + run.file("params.in")});
        arguments[0] = QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so"));
        arguments[1] = QStringLiteral("entry=AmplonEntryPoint");
        run.run(arguments, 30000);
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("result ")), c.results) << context;
        EXPECT_EQ(run.starting(QStringLiteral("settings ")), QStringList{"settings 2 entries"}) << context;
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), std::string(c.mode) == "good"), 0);
        EXPECT_LE(elapsedMs(run), 4500) << context;
        expectNoApplicationLeft(run);
    }
}

// An action's descriptor: its values go to the application in place of the
// stored ones, its progress share is the part of the bar the call fills,
// and its no-render flag leaves the layer as it was.
TEST(FilterCall, AnActionsDescriptorStandsForTheStoredParametersAndSteersTheCall)
{
    {
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        ParameterMap stored;
        stored.set(keys::SettingsText, std::string("{\"CFex\": 0.5}"));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
        run.run(hostArguments(run, {QStringLiteral("bpc=2"), QStringLiteral("params=") + run.file("params.in"),
                                    QStringLiteral("script=SsPS:TEXT:{\"CFex\": 1.5};Ssps:doub:0.2;Sspe:doub:0.4")}));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("settings ")), QStringList{"settings {\"CFex\": 1.5}"}) << context;
        EXPECT_EQ(run.starting(QStringLiteral("progress ")), QStringList{"progress 4000 10000"}) << context;
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), true), 0);
        expectNoApplicationLeft(run);
    }
    {
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        run.run(hostArguments(run, {QStringLiteral("bpc=2"), QStringLiteral("script=BFsf:bool:1")}));
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        EXPECT_EQ(run.starting(QStringLiteral("result ")),
                  (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
            << context;
        EXPECT_EQ(samplesDifferingFrom(run.layer("out.raw"), false), 0) << "rendered though the action said not to";
        expectNoApplicationLeft(run);
    }
}

TEST(FilterCall, TheApplicationIsToldTheDocumentsColourModel)
{
    // RGB 0, CMYK 2, Lab 3, grey 4; a duotone's one plane goes as grey.
    const std::pair<const char*, const char*> cases[] = {{"mode=rgb", "layout 0"},   {"mode=cmyk colour=4", "layout 2"},
                                                         {"mode=lab", "layout 3"},   {"mode=gray colour=1", "layout 4"},
                                                         {"mode=duotone colour=1", "layout 4"}};
    for (const auto& [options, line] : cases)
    {
        SCOPED_TRACE(options);
        FilterCallRun run;
        run.useScripted(QStringLiteral("good"));
        run.run(hostArguments(run, QString::fromLatin1(options).split(' ')));
        EXPECT_EQ(run.starting(QStringLiteral("layout ")), QStringList{line});
    }
}
