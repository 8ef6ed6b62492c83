// The preview's display correction in plug-in mode, end to end: the fake
// host loads the real Amplon 3 plug-in, which starts a program that makes
// the application's own adapter on the plug-in's channel and has pictures
// corrected through it (programs/CorrectingApplication.cpp). The fake host's
// display shows RGB inverted and opaque, and refuses CMYK.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// The lines of one filter call with the dialog, for a host of version.
QStringList CallWithDialog(int hostVersion)
{
    QTemporaryDir home, runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LV_AMPLON_PLUGIN_APPLICATION"), QStringLiteral(AMPLON_CORRECTING_APPLICATION));
    QProcess host;
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(AMPLON_FAKE_HOST),
               {QStringLiteral("plugin=" AMPLON_PLUGIN_MODULE), QStringLiteral("entry=AmplonEntryPoint"),
                QStringLiteral("area=0,0,64,48"), QStringLiteral("dialog=1"), QStringLiteral("colours=1"),
                QStringLiteral("hostversion=%1").arg(hostVersion)});
    if (!host.waitForFinished(90000))
    {
        host.kill();
        host.waitForFinished(5000);
    }
    return QString::fromUtf8(host.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Starting(QStringList const& lines, QString const& prefix)
{
    for (QString const& line : lines)
        if (line.startsWith(prefix + QLatin1Char(' ')))
            return line;
    return QString();
}

} // namespace

TEST(HostDisplayCorrection, PicturesComeBackAsTheHostsDisplayShowsThemOrUncorrected)
{
    // Version 12 corrects: RGB inverted, in place or as B, G, R, A with the
    // picture's own alpha, also after the buffers grew. CMYK the host does
    // not show: its samples (0, 51, 255, 102), full scale less the ink as
    // the host keeps them, come back as C K / 255 and so on, rounded: R 0,
    // G 20, B 102; never what an earlier request left. Version 11 corrects nothing and
    // every picture comes back uncorrected.
    // In place with alpha, the alpha stays; an older host leaves those
    // pixels as they were too.
    struct Case
    {
        int version;
        char const* inPlace;
        char const* alpha;
        char const* larger;
        char const* inPlaceAlpha;
    } const cases[] = {
        {12, "inplace 245 235 225 215 205 195 185 175 165 254 253 252 251 250 249 248 247 246",
         "alpha 225 235 245 40 205 155 55 60", "larger 1200 1", "inplacealpha 245 235 225 40 55 155 205 60"},
        {11, "inplace 10 20 30 40 50 60 70 80 90 1 2 3 4 5 6 7 8 9", "alpha 30 20 10 40 50 100 200 60",
         "larger 0 0", "inplacealpha 10 20 30 40 200 100 50 60"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.version);
        QStringList const lines = CallWithDialog(c.version);
        std::string const context = lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Starting(lines, QStringLiteral("inplace")), QString::fromLatin1(c.inPlace)) << context;
        EXPECT_EQ(Starting(lines, QStringLiteral("alpha")), QString::fromLatin1(c.alpha)) << context;
        EXPECT_EQ(Starting(lines, QStringLiteral("larger")), QString::fromLatin1(c.larger)) << context;
        EXPECT_EQ(Starting(lines, QStringLiteral("cmyk")), QStringLiteral("cmyk 102 20 0 255")) << context;
        QString again = QString::fromLatin1(c.alpha);
        again.replace(QStringLiteral("alpha"), QStringLiteral("rgbagain"));
        EXPECT_EQ(Starting(lines, QStringLiteral("rgbagain")), again) << context;
        // The call ends as a cancelled dialog, nothing refused.
        EXPECT_EQ(Starting(lines, QStringLiteral("inplacealpha")), QString::fromLatin1(c.inPlaceAlpha)) << context;
        EXPECT_TRUE(lines.contains(QStringLiteral("cancelled"))) << context;
        EXPECT_TRUE(lines.contains(QStringLiteral("result 3 1"))) << context;
        EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("refused"))) << context;
        EXPECT_TRUE(lines.contains(QStringLiteral("done"))) << context;
    }
}
