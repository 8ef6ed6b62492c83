// The plug-ins against the real programs in server mode, started by the
// plug-in itself from the fake host.

#include "FilterCallRun.h"
#include "FourCharCode.h"
#include "ParameterBytes.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cmath>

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

} // namespace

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
