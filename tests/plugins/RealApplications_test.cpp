// The plug-ins against the real programs in server mode, started by the
// plug-in itself from the fake host.

#include "FilterCallRun.h"
#include "FourCharCode.h"
#include "IPCGetSharedMemoryDir.h"
#include "ParameterBytes.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace hostplugin;

namespace {

std::string exposureEdit(double exposure)
{
    return QStringLiteral("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},"
                          "{\"layer0\": [[], {\"CFex\": %1}]}]")
        .arg(exposure)
        .toStdString();
}

double linearFromEncoded(double e)
{
    return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
}

// A plug-in and its real program, for calls of a small layer.
struct Pair
{
    QString module;
    QString entry;
    QString variable;
    QString binary;
    ParameterMap stored;

    QStringList arguments(const FilterCallRun& run) const
    {
        return {QStringLiteral("plugin=") + FilterCallRun::module(module), QStringLiteral("entry=") + entry,
                QStringLiteral("area=0,0,300,200"), QStringLiteral("bpc=2"),
                QStringLiteral("params=") + run.file("params.in"), QStringLiteral("out=") + run.file("out.raw")};
    }
};

Pair lumivanePair()
{
    Pair pair{QStringLiteral("LumivaneX7Plugin.so"), QStringLiteral("LumivaneEntryPoint"),
              QStringLiteral("LV_LUMIVANE_PLUGIN_APPLICATION"), QStringLiteral(LV_LUMIVANE_BINARY), {}};
    pair.stored.set(keys::SettingsText, exposureEdit(0.5));
    return pair;
}

Pair amplonPair()
{
    Pair pair{QStringLiteral("Amplon3Plugin.so"), QStringLiteral("AmplonEntryPoint"),
              QStringLiteral("LV_AMPLON_PLUGIN_APPLICATION"), QStringLiteral(LV_AMPLON_BINARY), {}};
    pair.stored.set(keys::SourceWidth, int32_t(150));
    pair.stored.set(keys::SourceHeight, int32_t(100));
    pair.stored.set(fourCharCode("SSrw"), 300.0);
    pair.stored.set(fourCharCode("SSrh"), 200.0);
    pair.stored.set(fourCharCode("SSha"), int32_t(0));
    pair.stored.set(fourCharCode("Ssgr"), int32_t(0));
    return pair;
}

const QStringList AllDone{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"};

} // namespace

// One side of a call is killed while the program shows its dialog: a server
// whose plug-in is gone ends by itself within seconds (on a screen, after
// its message closed by itself), a plug-in whose server is gone ends the
// call; either way neither side's files or semaphores are left, and the next
// call in the same home starts its own server and renders.
TEST(RealApplications, AKilledPeerLeavesNothingAndTheNextCallWorks)
{
    struct Case
    {
        const char* name;
        bool amplon;
        bool killServer; // else the host, with the plug-in in it
        bool onAScreen;
    };
    const Case cases[] = {
        {"Lumivane, host killed", false, false, false}, {"Lumivane, server killed", false, true, false},
        {"Amplon, host killed", true, false, false},    {"Amplon, server killed", true, true, false},
        {"Lumivane, host killed, on a screen", false, false, true},
        {"Amplon, host killed, on a screen", true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Pair pair = c.amplon ? amplonPair() : lumivanePair();
        ASSERT_TRUE(QFileInfo(pair.binary).isExecutable());
        FilterCallRun run;
        run.env.insert(pair.variable, pair.binary);
        std::unique_ptr<XvfbServer> screen;
        if (c.onAScreen)
        {
            screen = std::make_unique<XvfbServer>(std::vector<XvfbServer::Screen>{{1280, 800}});
            if (!screen->running())
            {
                if (XvfbServer::required())
                    ADD_FAILURE() << "Xvfb could not be started (it is needed under CI)";
                continue;
            }
            run.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            run.env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(screen->display()));
        }
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), pair.stored));
        // The main program logs to this file when it exists (Amplon to its
        // standard error, which goes with the host).
        QFile log(run.file("lumivane.log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.close();
        QProcess host;
        host.setProcessEnvironment(run.env);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(FilterCallRun::program(QStringLiteral("FakeFilterHost")),
                   pair.arguments(run) << QStringLiteral("dialog=1"));
        ASSERT_TRUE(host.waitForStarted());
        const int hostPid = int(host.processId());
        // The server is up once it made its own channel.
        int server = 0;
        const bool up = FilterCallRun::waitFor(
            [&] {
                for (int pid : FilterCallRun::childrenOf(hostPid))
                    for (const QString& file : run.sharedFiles())
                        if (file.startsWith(QLatin1String("bfipcrsp")) && file.endsWith(QString::number(pid)))
                            server = pid;
                return server > 0;
            },
            60000);
        if (!up)
            host.kill();
        ASSERT_TRUE(up) << host.readAll().toStdString();
        // The call reaches the dialog, which waits for the user.
        EXPECT_TRUE(FilterCallRun::waitUntilQuiet(server, 180000)) << "the server never waited for the user";

        QElapsedTimer ending;
        ending.start();
        if (c.killServer)
        {
            ::kill(server, SIGKILL);
            ASSERT_TRUE(host.waitForFinished(30000));
            const QStringList lines = QString::fromUtf8(host.readAll()).split(QLatin1Char('\n'));
            EXPECT_TRUE(lines.contains(QStringLiteral("result 3 -1"))) << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(lines.contains(QStringLiteral("done"))) << lines.join(QLatin1Char('|')).toStdString();
        }
        else
        {
            ::kill(hostPid, SIGKILL);
            host.waitForFinished(10000);
            // The plug-in's silence is looked into after a second (Amplon's) or three; on a screen the
            // message stays 10 s.
            const int limitMs = c.onAScreen ? 20000 : 8000;
            EXPECT_TRUE(FilterCallRun::waitFor([&] { return FilterCallRun::ended(server); }, 60000));
            EXPECT_LT(ending.elapsed(), limitMs);
            if (!FilterCallRun::ended(server))
            {
                ::kill(server, SIGKILL);
                FilterCallRun::waitFor([&] { return FilterCallRun::ended(server); }, 10000);
            }
            if (!c.amplon)
            {
                ASSERT_TRUE(log.open(QIODevice::ReadOnly));
                const QByteArray said = log.readAll();
                EXPECT_TRUE(said.contains("the session with the plug-in is over; the application ends"));
                EXPECT_TRUE(said.contains("The image editor that started Lumivane X7 (process "));
                EXPECT_TRUE(said.contains("has closed or no longer answers, so the edit cannot be handed back to "
                                          "it. Lumivane X7 closes now."));
                // The box says what every filter says when its host goes.
                EXPECT_EQ(said.contains("shown: An unexpected error has occurred.  The filter will now exit."),
                          c.onAScreen);
                log.close();
            }
        }
        EXPECT_EQ(run.sharedFiles().join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_EQ((FilterCallRun::semaphoresOf(hostPid) + FilterCallRun::semaphoresOf(server))
                      .join(QLatin1Char(' '))
                      .toStdString(),
                  "");

        // The main program's one-run-per-user lock file stays behind its
        // dead owner; the next server takes it over.
        if (!c.amplon)
        {
            EXPECT_TRUE(QFile::exists(run.file(QStringLiteral("data/Lumivane Software/Lumivane X7/running.lock"))));
        }
        run.run(pair.arguments(run), 150000);
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(run.starting(QStringLiteral("result ")), AllDone) << context;
        EXPECT_EQ(run.sharedFiles().join(QLatin1Char(' ')).toStdString(), "") << context;
    }
}

// Without a runtime folder the channel falls back on a folder of the user's
// in the temporary folder, which another user may have made first: both
// plug-ins then work in a fresh folder of their own and hand it to their
// programs, and the folder goes with the call.
TEST(RealApplications, BothPairsWorkWhenAnotherUserTookTheFallbackFolder)
{
    for (const Pair& pair : {lumivanePair(), amplonPair()})
    {
        SCOPED_TRACE(pair.module.toStdString());
        FilterCallRun run;
        run.env.insert(pair.variable, pair.binary);
        const QString tmp = run.file(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(tmp));
        ASSERT_EQ(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);
        const QString planted = tmp + QStringLiteral("/%1-%2").arg(QLatin1String(IPCSharedFolderName)).arg(::geteuid());
        ASSERT_TRUE(QDir().mkpath(planted));
        // As root, a stand-in user's folder; otherwise one of ours that
        // anyone may enter.
        if (::geteuid() == 0)
        {
            ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
        }
        else
        {
            ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0777), 0);
        }
        run.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        run.env.insert(QStringLiteral("TMPDIR"), tmp);
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), pair.stored));
        run.run(pair.arguments(run), 150000);
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(run.starting(QStringLiteral("result ")), AllDone) << context;
        EXPECT_TRUE(QDir(planted).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        for (const QString& name : QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_FALSE(IPCIsFreshFolderName(name.toStdString())) << name.toStdString() << " is left";
    }
}

TEST(RealApplications, TheMainProgramRendersAPlayedBackCallIntoTheHostsLayer)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(LV_LUMIVANE_BINARY)).isExecutable());
    // 1200 x 700 of 16 bits at (100, 50); no edit, then one stop more.
    for (double exposure : {0.0, 1.0})
    {
        SCOPED_TRACE(exposure);
        FilterCallRun run;
        run.env.insert(QStringLiteral("LV_LUMIVANE_PLUGIN_APPLICATION"), QStringLiteral(LV_LUMIVANE_BINARY));
        ParameterMap stored;
        stored.set(keys::SettingsText, exposureEdit(exposure));
        ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
        run.run({QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("LumivaneX7Plugin.so")),
                 QStringLiteral("entry=LumivaneEntryPoint"), QStringLiteral("area=100,50,1300,750"),
                 QStringLiteral("bpc=2"), QStringLiteral("params=") + run.file("params.in"),
                 QStringLiteral("out=") + run.file("out.raw")},
                150000);
        const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(run.finished) << context;
        ASSERT_EQ(run.starting(QStringLiteral("result ")),
                  (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
            << context;
        const FilterCallRun::Layer layer = run.layer("out.raw");
        ASSERT_EQ(layer.width, 1200);
        ASSERT_EQ(layer.height, 700);
        double worst = 0;
        double sumIn = 0, sumOut = 0;
        for (int y = 0; y < 700; y += 7)
            for (int x = 0; x < 1200; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    const double sent = FilterCallRun::gradient(x, 1200, c, 32768.0);
                    worst = std::max(worst, std::abs(layer.sample(x, y, c) - sent));
                    sumIn += linearFromEncoded(sent / 32768.0);
                    sumOut += linearFromEncoded(layer.sample(x, y, c) / 32768.0);
                }
        if (exposure == 0.0)
            EXPECT_LE(worst, 2.0) << context; // the rounding of the colour conversions
        else
        {
            // One stop doubles the mean linear value (eased in the highlights).
            EXPECT_GT(sumOut / sumIn, 1.8);
            EXPECT_LT(sumOut / sumIn, 3.5);
        }
        for (int pid : run.applications())
            EXPECT_TRUE(FilterCallRun::gone(pid));
    }
}

TEST(RealApplications, AmplonEnlargesAPlayedBackCallToTwiceItsSize)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(LV_AMPLON_BINARY)).isExecutable());
    // The automation grows the canvas first: the 300 x 200 source lies in the
    // top-left of a 600 x 400 layer, and 'SSow' x 'SSoh' tell the application
    // so. Without sharpening or grain the enlarged gradient at x is the
    // source's at x / 2.
    FilterCallRun run;
    run.env.insert(QStringLiteral("LV_AMPLON_PLUGIN_APPLICATION"), QStringLiteral(LV_AMPLON_BINARY));
    ParameterMap stored;
    stored.set(keys::SourceWidth, int32_t(300));
    stored.set(keys::SourceHeight, int32_t(200));
    stored.set(fourCharCode("SSrw"), 600.0);
    stored.set(fourCharCode("SSrh"), 400.0);
    stored.set(fourCharCode("SSha"), int32_t(0));
    stored.set(fourCharCode("Ssgr"), int32_t(0));
    ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
    run.run({QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so")),
             QStringLiteral("entry=AmplonEntryPoint"), QStringLiteral("area=0,0,600,400"), QStringLiteral("bpc=2"),
             QStringLiteral("params=") + run.file("params.in"), QStringLiteral("out=") + run.file("out.raw")},
            150000);
    const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(run.finished) << context;
    ASSERT_EQ(run.starting(QStringLiteral("result ")),
              (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
        << context;
    const FilterCallRun::Layer layer = run.layer("out.raw");
    ASSERT_EQ(layer.width, 600);
    double worst = 0;
    for (int y = 10; y < 390; y += 9)
        for (int x = 10; x < 590; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // The source pixel under the enlarged one's centre.
                const double sourceX = (x + 0.5) / 2.0 - 0.5;
                const double expected = 32768.0 * (0.05 + 0.45 * sourceX / 599.0) * (1.0 - 0.2 * c);
                worst = std::max(worst, std::abs(layer.sample(x, y, c) - expected));
            }
    // Within 1 % of the range.
    EXPECT_LE(worst, 328.0) << context;
    for (int pid : run.applications())
        EXPECT_TRUE(FilterCallRun::gone(pid));
}

// The dialog road: the host asks for the filter's dialog, amplon3 shows it
// under a real X server, OK is pressed on the keyboard, the layer is
// rendered, and the host keeps the settings the dialog had, in its stored
// parameters and as the step of the action it records.
TEST(RealApplications, AmplonsDialogOkRendersTheLayerAndTheHostKeepsItsSettings)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(LV_AMPLON_BINARY)).isExecutable());
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    FilterCallRun run;
    const QString display = QString::fromStdString(server.display());
    run.env.insert(QStringLiteral("LV_AMPLON_PLUGIN_APPLICATION"), QStringLiteral(LV_AMPLON_BINARY));
    run.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.env.insert(QStringLiteral("DISPLAY"), display);
    ParameterMap stored;
    stored.set(keys::SourceWidth, int32_t(300));
    stored.set(keys::SourceHeight, int32_t(200));
    stored.set(fourCharCode("SSrw"), 600.0);
    stored.set(fourCharCode("SSrh"), 400.0);
    stored.set(fourCharCode("SSha"), int32_t(0));
    stored.set(fourCharCode("Ssgr"), int32_t(0));
    // Valid parameters, as an automation's dialog pass gives them: the
    // dialog starts from them, not from the last or the built-in setting.
    stored.set(fourCharCode("SSpv"), true);
    ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
    QProcess host;
    host.setProcessEnvironment(run.env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(FilterCallRun::program(QStringLiteral("FakeFilterHost")),
               {QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so")),
                QStringLiteral("entry=AmplonEntryPoint"), QStringLiteral("area=0,0,600,400"), QStringLiteral("bpc=2"),
                QStringLiteral("dialog=1"), QStringLiteral("record=1"), QStringLiteral("params=") + run.file("params.in"),
                QStringLiteral("paramsout=") + run.file("params.out"), QStringLiteral("out=") + run.file("out.raw")});
    ASSERT_TRUE(host.waitForStarted());
    const bool pressed = FilterCallRun::pressInWindow(display, QStringLiteral("Amplon"), QStringLiteral("alt+o"));
    const bool ended = host.waitForFinished(150000);
    if (!ended)
    {
        host.kill();
        host.waitForFinished(5000);
    }
    const QString lines = QString::fromUtf8(host.readAll());
    ASSERT_TRUE(pressed) << lines.toStdString();
    ASSERT_TRUE(ended) << lines.toStdString();
    run.lines = lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(run.starting(QStringLiteral("result ")),
              (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
        << lines.toStdString();
    const FilterCallRun::Layer layer = run.layer("out.raw");
    ASSERT_EQ(layer.width, 600);
    // The enlarged gradient at x is the source's at x / 2 (within 1 % of the
    // range); the layer as sent had the gradient's own value there.
    for (int x : {100, 300, 500})
    {
        const double sourceX = (x + 0.5) / 2.0 - 0.5;
        EXPECT_NEAR(layer.sample(x, 150, 0), 32768.0 * (0.05 + 0.45 * sourceX / 599.0), 328.0) << x;
    }
    QFile kept(run.file("params.out"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray bytes = kept.readAll();
    const ParameterBytes::Result back =
        ParameterBytes::unflatten(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()), true);
    EXPECT_TRUE(back.complete);
    const double* width = back.parameters.get<double>(fourCharCode("SSrw"));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(*width, 600.0);
    // The step an automation's dialog pass reads its choices from.
    const QStringList step = run.starting(QStringLiteral("recorded "));
    ASSERT_EQ(step.size(), 1) << lines.toStdString();
    for (const char* entry : {"SSrw:doub:600;", "SSrh:doub:400;", "SSha:long:0;"})
        EXPECT_TRUE(step.front().contains(QLatin1String(entry))) << entry << " in " << step.front().toStdString();
    for (int pid : run.applications())
        EXPECT_TRUE(FilterCallRun::gone(pid));
}

// Started by the host on a 300 x 200 layer (no grown canvas), the dialog
// takes no size the layer cannot hold: 600 pixels typed with real keys,
// Alt+O does nothing, the host is asked for nothing outside its layer and
// shows no error; Escape ends the call as a cancel, the layer as it was.
TEST(RealApplications, AmplonsDialogOffersNoSizeTheHostsLayerCannotTake)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(LV_AMPLON_BINARY)).isExecutable());
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    FilterCallRun run;
    const QString display = QString::fromStdString(server.display());
    run.env.insert(QStringLiteral("LV_AMPLON_PLUGIN_APPLICATION"), QStringLiteral(LV_AMPLON_BINARY));
    run.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.env.insert(QStringLiteral("DISPLAY"), display);
    QProcess host;
    host.setProcessEnvironment(run.env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(FilterCallRun::program(QStringLiteral("FakeFilterHost")),
               {QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so")),
                QStringLiteral("entry=AmplonEntryPoint"), QStringLiteral("area=0,0,300,200"), QStringLiteral("bpc=2"),
                QStringLiteral("dialog=1"), QStringLiteral("out=") + run.file("out.raw")});
    ASSERT_TRUE(host.waitForStarted());
    QProcessEnvironment toolEnv = QProcessEnvironment::systemEnvironment();
    toolEnv.insert(QStringLiteral("DISPLAY"), display);
    auto xdo = [&toolEnv](const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(toolEnv);
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(30000) && tool.exitCode() == 0;
    };
    // Focused, the width field has the keys (one image: no strip).
    ASSERT_TRUE(FilterCallRun::pressInWindow(display, QStringLiteral("Amplon"), QStringLiteral("ctrl+a")));
    EXPECT_TRUE(xdo({QStringLiteral("type"), QStringLiteral("600")}));
    EXPECT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("alt+o")}));
    QThread::msleep(1500);
    EXPECT_EQ(host.state(), QProcess::Running) << "OK was taken";
    EXPECT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
    const bool ended = host.waitForFinished(60000);
    if (!ended)
    {
        host.kill();
        host.waitForFinished(5000);
    }
    const QString lines = QString::fromUtf8(host.readAll());
    ASSERT_TRUE(ended) << lines.toStdString();
    run.lines = lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(run.starting(QStringLiteral("alert ")).isEmpty()) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("pixels that the document does not have"))) << lines.toStdString();
    // The host's gradient, as sent.
    const FilterCallRun::Layer layer = run.layer("out.raw");
    ASSERT_EQ(layer.width, 300);
    int changed = 0;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            for (int c = 0; c < 3; ++c)
                changed += layer.sample(x, y, c) != FilterCallRun::gradient(x, layer.width, c, 32768.0);
    EXPECT_EQ(changed, 0) << lines.toStdString();
    for (int pid : run.applications())
        EXPECT_TRUE(FilterCallRun::gone(pid));
}
