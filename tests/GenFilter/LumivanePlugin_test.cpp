// The plug-in road of the built main program, end to end: the peer program
// plays the host's filter plug-in, starts the main program as its server the
// way the plug-in does, hands it a 16-bit image and an edit, asks it to render
// everything and keeps what comes back.

#include "ChildProgram.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRunLimitMs = 150000;

// An edit that sets only the exposure.
QString exposureText(double exposure)
{
    return QStringLiteral("[{\"header\": {\"bfxml_version\": \"20210901\", \"filter\": \"\", \"set\": \"Lumivane X7\"}},"
                          "{\"layer0\": [[], {\"CFex\": %1}]}]")
        .arg(exposure);
}

// The sRGB transfer function, decoded.
double linearFromEncoded(double e)
{
    return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
}

// The host pixels of the peer's pattern=gradient: 5 % to 50 % of the host's
// range (255, or 32768 for 16 bits) from left to right, the channels scaled
// by 1, 0.8, 0.6 and 0.4 (the last one is the alpha of a layer that has one).
double gradientCode(int x, int width, int channel, double range)
{
    const double t = double(x) / double(width - 1);
    return std::floor(range * (0.05 + 0.45 * t) * (1.0 - 0.2 * channel) + 0.5);
}

class LumivanePlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = ChildProgram::lumivane();
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "main program not built: " << program.toStdString();
        peer.setProcessEnvironment(ChildProgram::environmentIn(root.path()));
    }

    void TearDown() override
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(10000);
        }
    }

    QString file(const QString& name) const { return QDir(root.path()).filePath(name); }

    // Runs the peer to its end; its lines, or empty when it did not end.
    QStringList run(const QStringList& options)
    {
        static int counter = 0;
        const QString channel = QString::number(getpid()) + QStringLiteral("x") + QString::number(++counter);
        peer.start(ChildProgram::helper(QStringLiteral("RemotePeer")),
                   QStringList{channel, QStringLiteral("launch=") + program,
                               QStringLiteral("applog=") + file(QStringLiteral("lumivane.log"))}
                       + options);
        if (!peer.waitForFinished(kRunLimitMs))
            return {};
        return QString::fromUtf8(peer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString log() const
    {
        QFile in(file(QStringLiteral("lumivane.log")));
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    static QStringList startingWith(const QStringList& lines, const QString& prefix)
    {
        QStringList found;
        for (const QString& line : lines) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

    QTemporaryDir root;
    QString program;
    QProcess peer;
};

struct RenderCase
{
    double exposure;
    QStringList options;
    int channels;
    int bytes;
};

TEST_F(LumivanePlugin, TheHostGetsItsLayerBackRenderedWithTheEditItSet)
{
    registerEditParameters();
    const int width = 1200;
    const int height = 700;
    // Without an edit the layer comes back as it went, in every layout a host
    // may have; one stop more exposure brightens it.
    const QList<RenderCase> cases = {
        {0.0, {QStringLiteral("bpc=2")}, 3, 2},
        {0.0, {QStringLiteral("bpc=1")}, 3, 1},
        {0.0, {QStringLiteral("bpc=2"), QStringLiteral("alpha=1")}, 4, 2},
        {0.0, {QStringLiteral("bpc=2"), QStringLiteral("channels=1")}, 1, 2},
        {0.0, {QStringLiteral("bpc=4")}, 3, 4},
        {1.0, {QStringLiteral("bpc=2")}, 3, 2},
    };
    for (const RenderCase& c : cases) {
        SCOPED_TRACE((QString::number(c.exposure) + QLatin1Char(' ') + c.options.join(QLatin1Char(' '))).toStdString());
        const QStringList lines = run(QStringList{QStringLiteral("area=100,50,1300,750"),
                                                  QStringLiteral("pattern=gradient"), QStringLiteral("params=1"),
                                                  QStringLiteral("paramtext=") + exposureText(c.exposure),
                                                  QStringLiteral("paramsout=") + file(QStringLiteral("params.txt")),
                                                  QStringLiteral("dump=") + file(QStringLiteral("out.raw"))}
                                      + c.options);
        ASSERT_FALSE(lines.isEmpty()) << "the peer did not end; " << log().toStdString();
        const std::string context = (lines.join(QLatin1Char('|')) + QStringLiteral("\n") + log()).toStdString();
        EXPECT_EQ(startingWith(lines, QStringLiteral("setparams")), QStringList{QStringLiteral("setparams 0")})
            << context;
        ASSERT_EQ(startingWith(lines, QStringLiteral("finished")), QStringList{QStringLiteral("finished 0 0")})
            << context;
        EXPECT_FALSE(startingWith(lines, QStringLiteral("progress")).isEmpty()) << context;
        EXPECT_TRUE(startingWith(lines, QStringLiteral("baddump")).isEmpty()) << context;
        EXPECT_EQ(startingWith(lines, QStringLiteral("exit")), QStringList{QStringLiteral("exit 0")}) << context;

        // The edit the host stores with its document is the one it set.
        QFile paramsFile(file(QStringLiteral("params.txt")));
        ASSERT_TRUE(paramsFile.open(QIODevice::ReadOnly));
        const QString stored = QString::fromLocal8Bit(paramsFile.readAll());
        ASSERT_TRUE(stored.startsWith(QLatin1Char('1'))) << stored.toStdString();
        MediaParams edit;
        QString error;
        ASSERT_TRUE(MediaParams::fromXmlString(stored.mid(1), edit, 2, &error)) << error.toStdString();
        const int layer = edit.findLayerWithKey(fourCharCode("CFex"));
        EXPECT_DOUBLE_EQ(layer >= 0 ? edit.value(fourCharCode("CFex"), layer).toDouble() : 0.0, c.exposure)
            << stored.toStdString();

        QFile out(file(QStringLiteral("out.raw")));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        ASSERT_EQ(bytes.size(), width * height * c.channels * c.bytes);
        // Float hosts count in 65536ths of 1 here.
        const double range = c.bytes == 4 ? 65536.0 : c.bytes == 2 ? 32768.0 : 255.0;
        auto code = [&](int x, int y, int channel) {
            const size_t at = (size_t(y) * width + x) * c.channels + channel;
            if (c.bytes == 4)
                return double(reinterpret_cast<const float*>(bytes.constData())[at]) * range;
            return c.bytes == 2 ? double(reinterpret_cast<const uint16_t*>(bytes.constData())[at])
                                : double(uint8_t(bytes.constData()[at]));
        };
        double sumIn[4] = {0, 0, 0, 0};
        double sumOut[4] = {0, 0, 0, 0};
        double worstCodes = 0;
        bool rising = true;
        for (int y = 0; y < height; y += 7) {
            for (int x = 0; x < width; ++x) {
                for (int channel = 0; channel < c.channels; ++channel) {
                    const double sent = gradientCode(x, width, channel, range);
                    sumIn[channel] += linearFromEncoded(sent / range);
                    sumOut[channel] += linearFromEncoded(code(x, y, channel) / range);
                    worstCodes = std::max(worstCodes, std::abs(code(x, y, channel) - sent));
                    if (x > 0 && code(x, y, channel) < code(x - 1, y, channel))
                        rising = false;
                }
            }
        }
        if (c.exposure == 0.0) {
            // Within the rounding of the colour conversions.
            EXPECT_LE(worstCodes / range, c.bytes == 1 ? 1.0 / 255 : c.bytes == 2 ? 2.0 / 32768 : 1e-4);
        } else {
            // One stop doubles the mean linear value, within the same band
            // as the batch runs (the exposure eases into the highlights).
            for (int channel = 0; channel < c.channels; ++channel) {
                EXPECT_GT(sumOut[channel] / sumIn[channel], 1.8) << "channel " << channel;
                EXPECT_LT(sumOut[channel] / sumIn[channel], 3.5) << "channel " << channel;
            }
        }
        // The gradient still rises from left to right.
        EXPECT_TRUE(rising);
    }
}

TEST_F(LumivanePlugin, ARunThatIsCancelledOrFailsIsNotReportedAsDone)
{
    struct Case
    {
        QString option;
        QString finished;
        QString logged;
    };
    // The host's user cancels while the image is read, or once the first
    // tile of the result has arrived, or the host answers a tile with its
    // user's cancel; or the host cannot give its pixels; or
    // it has four colour channels, which the render does not take (and says so).
    for (const Case& c : {Case{QStringLiteral("cancelatread=2"), QStringLiteral("finished 0 1"), QString()},
                          Case{QStringLiteral("cancelatwrite=1"), QStringLiteral("finished 0 1"), QString()},
                          Case{QStringLiteral("readresult=-1"), QStringLiteral("finished 0 -1"), QString()},
                          Case{QStringLiteral("readresult=-128"), QStringLiteral("finished 0 1"), QString()},
                          Case{QStringLiteral("channels=4"), QStringLiteral("finished 0 -1"),
                               QStringLiteral("could not be rendered")}}) {
        SCOPED_TRACE(c.option.toStdString());
        const QStringList lines = run({QStringLiteral("area=0,0,1200,1100"), QStringLiteral("bpc=2"),
                                       QStringLiteral("pattern=gradient"), c.option});
        ASSERT_FALSE(lines.isEmpty()) << "the peer did not end; " << log().toStdString();
        const std::string context = (lines.join(QLatin1Char('|')) + QStringLiteral("\n") + log()).toStdString();
        EXPECT_EQ(startingWith(lines, QStringLiteral("finished")), QStringList{c.finished}) << context;
        // Nothing more is handed over once the user cancelled.
        EXPECT_LE(startingWith(lines, QStringLiteral("write ")).size(), c.option == QLatin1String("cancelatwrite=1") ? 1 : 0)
            << context;
        // A cancel in the start's first moments may find a start-up job (the
        // first render's warm-up building its kernels) still busy after the
        // shut-down's wait: the program then ends at once with its code for that.
        const bool poolBusy = log().contains(QStringLiteral("Global thread pool not empty on shutdown"));
        EXPECT_EQ(startingWith(lines, QStringLiteral("exit")),
                  QStringList{poolBusy ? QStringLiteral("exit 253") : QStringLiteral("exit 0")})
            << context;
        EXPECT_TRUE(log().contains(c.logged)) << context;
    }
}

// A plug-in run has the lens profiles a standalone run has: a host's layer
// may carry a lens that its edit corrects.
TEST_F(LumivanePlugin, APluginRunHasTheLensProfiles)
{
    const QStringList lines = run({QStringLiteral("area=0,0,600,400"), QStringLiteral("bpc=2"),
                                   QStringLiteral("pattern=gradient")});
    ASSERT_FALSE(lines.isEmpty()) << "the peer did not end; " << log().toStdString();
    EXPECT_EQ(startingWith(lines, QStringLiteral("exit")), QStringList{QStringLiteral("exit 0")});
    ASSERT_TRUE(log().contains(QStringLiteral("Creating StandaloneHostApplication"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("Startup: lens-profile manager not available"))) << log().toStdString();
}

TEST_F(LumivanePlugin, ASecondRenderRequestDuringARunIsRefusedAndTheRunEndsOnce)
{
    const QStringList lines = run({QStringLiteral("area=0,0,1200,700"), QStringLiteral("bpc=2"),
                                   QStringLiteral("pattern=gradient"), QStringLiteral("renderall=2")});
    ASSERT_FALSE(lines.isEmpty()) << "the peer did not end; " << log().toStdString();
    const std::string context = (lines.join(QLatin1Char('|')) + QStringLiteral("\n") + log()).toStdString();
    EXPECT_EQ(startingWith(lines, QStringLiteral("finished")),
              (QStringList{QStringLiteral("finished 1 -1"), QStringLiteral("finished 0 0")}))
        << context;
    // The layer went back once: one message per block of 500 pixels.
    EXPECT_EQ(startingWith(lines, QStringLiteral("write ")).size(), 2) << context;
    EXPECT_EQ(startingWith(lines, QStringLiteral("exit")), QStringList{QStringLiteral("exit 0")}) << context;
}

} // namespace

TEST_F(LumivanePlugin, TheHostMaskIsReadOnlyWhenTheHostHasASelection)
{
    struct Case
    {
        QStringList options;
        bool maskRead;
    };
    // A host that answers the mask request without pixels selects everything.
    for (const Case& c : {Case{{QStringLiteral("sel=100,50,600,400"), QStringLiteral("maskanswer=pixels")}, true},
                          Case{{QStringLiteral("sel=100,50,600,400"), QStringLiteral("maskanswer=none")}, true},
                          Case{{}, false}}) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const QStringList lines = run(QStringList{QStringLiteral("area=0,0,1200,700"), QStringLiteral("doc=0,0,1200,700"),
                                                  QStringLiteral("mask=1"), QStringLiteral("bpc=2"),
                                                  QStringLiteral("pattern=gradient")}
                                      + c.options);
        ASSERT_FALSE(lines.isEmpty()) << "the peer did not end; " << log().toStdString();
        const std::string context = (lines.join(QLatin1Char('|')) + QStringLiteral("\n") + log()).toStdString();
        EXPECT_EQ(!startingWith(lines, QStringLiteral("mask ")).isEmpty(), c.maskRead) << context;
        EXPECT_EQ(startingWith(lines, QStringLiteral("finished")), QStringList{QStringLiteral("finished 0 0")})
            << context;
    }
}
