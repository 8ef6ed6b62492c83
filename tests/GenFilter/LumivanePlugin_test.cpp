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

// The host pixels of the peer's pattern=gradient in a 16-bit layer: 5 % to
// 50 % of the host's range 32768 from left to right, the channels scaled by
// 1, 0.8 and 0.6.
double gradientEncoded(int x, int width, int channel)
{
    const double t = double(x) / double(width - 1);
    return std::floor(32768.0 * (0.05 + 0.45 * t) * (1.0 - 0.2 * channel) + 0.5) / 32768.0;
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

// The written-back layer of one run of the peer with pattern=gradient over
// (100, 50, 1300, 750) and the given exposure, as linear values per channel;
// empty (after failures) when the run did not succeed.
struct Returned
{
    static constexpr int width = 1200;
    static constexpr int height = 700;
    std::vector<double> linear;
    double at(int x, int y, int c) const { return linear[(size_t(y) * width + x) * 3 + c]; }
};

TEST_F(LumivanePlugin, TheHostGetsItsLayerBackRenderedWithTheEditItSet)
{
    registerEditParameters();
    for (const double exposure : {0.0, 1.0}) {
        SCOPED_TRACE(exposure);
        const QStringList lines = run({QStringLiteral("area=100,50,1300,750"), QStringLiteral("bpc=2"),
                                       QStringLiteral("pattern=gradient"), QStringLiteral("params=1"),
                                       QStringLiteral("paramtext=") + exposureText(exposure),
                                       QStringLiteral("paramsout=") + file(QStringLiteral("params.txt")),
                                       QStringLiteral("dump=") + file(QStringLiteral("out.raw"))});
        ASSERT_FALSE(lines.isEmpty()) << "the peer did not end; " << log().toStdString();
        const std::string context = (lines.join(QLatin1Char('|')) + QStringLiteral("\n") + log()).toStdString();
        EXPECT_EQ(startingWith(lines, QStringLiteral("setparams")), QStringList{QStringLiteral("setparams 0")})
            << context;
        ASSERT_EQ(startingWith(lines, QStringLiteral("finished")), QStringList{QStringLiteral("finished 0 0")})
            << context;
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
        EXPECT_DOUBLE_EQ(layer >= 0 ? edit.value(fourCharCode("CFex"), layer).toDouble() : 0.0, exposure)
            << stored.toStdString();

        QFile out(file(QStringLiteral("out.raw")));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        ASSERT_EQ(bytes.size(), Returned::width * Returned::height * 3 * 2);
        const auto* samples = reinterpret_cast<const uint16_t*>(bytes.constData());
        Returned back;
        for (int i = 0; i < Returned::width * Returned::height * 3; ++i)
            back.linear.push_back(linearFromEncoded(samples[i] / 32768.0));

        double sumIn[3] = {0, 0, 0};
        double sumOut[3] = {0, 0, 0};
        double worstCodes = 0;
        bool rising = true;
        for (int y = 0; y < Returned::height; y += 7) {
            for (int x = 0; x < Returned::width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const double in = gradientEncoded(x, Returned::width, c);
                    sumIn[c] += linearFromEncoded(in);
                    sumOut[c] += back.at(x, y, c);
                    const double got = samples[(size_t(y) * Returned::width + x) * 3 + c];
                    worstCodes = std::max(worstCodes, std::abs(got - in * 32768.0));
                    if (x > 0 && back.at(x, y, c) < back.at(x - 1, y, c))
                        rising = false;
                }
            }
        }
        if (exposure == 0.0) {
            // Without an edit the host's pixels come back where they were,
            // within the rounding of the colour conversions.
            EXPECT_LE(worstCodes, 2.0);
        } else {
            // One stop doubles the mean linear value, within the same band
            // as the batch runs (the exposure eases into the highlights).
            for (int c = 0; c < 3; ++c) {
                EXPECT_GT(sumOut[c] / sumIn[c], 1.8) << "channel " << c;
                EXPECT_LT(sumOut[c] / sumIn[c], 3.5) << "channel " << c;
            }
        }
        // The gradient still rises from left to right.
        EXPECT_TRUE(rising);
    }
}

TEST_F(LumivanePlugin, ARunThatIsCancelledOrCannotReadTheHostImageIsNotReportedAsDone)
{
    struct Case
    {
        QString option;
        QString finished;
    };
    // The host's user cancels while the image is read, or once the first
    // tile of the result has arrived; or the host cannot give its pixels.
    for (const Case& c : {Case{QStringLiteral("cancelatread=2"), QStringLiteral("finished 0 1")},
                          Case{QStringLiteral("cancelatwrite=1"), QStringLiteral("finished 0 1")},
                          Case{QStringLiteral("readresult=-1"), QStringLiteral("finished 0 -1")}}) {
        SCOPED_TRACE(c.option.toStdString());
        const QStringList lines = run({QStringLiteral("area=0,0,1200,1100"), QStringLiteral("bpc=2"),
                                       QStringLiteral("pattern=gradient"), c.option});
        ASSERT_FALSE(lines.isEmpty()) << "the peer did not end; " << log().toStdString();
        const std::string context = (lines.join(QLatin1Char('|')) + QStringLiteral("\n") + log()).toStdString();
        EXPECT_EQ(startingWith(lines, QStringLiteral("finished")), QStringList{c.finished}) << context;
        // Nothing more is handed over once the user cancelled.
        EXPECT_LE(startingWith(lines, QStringLiteral("write ")).size(), c.option == QLatin1String("cancelatwrite=1") ? 1 : 0)
            << context;
        EXPECT_EQ(startingWith(lines, QStringLiteral("exit")), QStringList{QStringLiteral("exit 0")}) << context;
    }
}

} // namespace
