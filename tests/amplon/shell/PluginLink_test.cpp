// amplon3 as the server of its host plug-in, process to process: a scripted
// peer (programs/PluginPeer.cpp) starts it, sends a 1200 x 700 16-bit image
// and settings and checks what comes back.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

struct PeerRun
{
    int status = -1;
    QString output;
    QString peerErrors;
    QString appErrors;
};

PeerRun RunPeer(QString const& mode, QTemporaryDir const& dir)
{
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    peer.setProcessEnvironment(env);
    QString const errors = dir.filePath("amplon3-" + mode + ".txt");
    peer.start(AMPLON_PEER_PROGRAM, {mode, AMPLON3_PROGRAM, errors});
    PeerRun run;
    if (!peer.waitForFinished(300000))
    {
        peer.kill();
        peer.waitForFinished();
    }
    run.status = peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
    run.output = QString::fromLocal8Bit(peer.readAllStandardOutput());
    run.peerErrors = QString::fromLocal8Bit(peer.readAllStandardError());
    QFile file(errors);
    if (file.open(QIODevice::ReadOnly))
        run.appErrors = QString::fromLocal8Bit(file.readAll());
    return run;
}

} // namespace

class PluginLink : public ::testing::TestWithParam<char const*>
{
};

// show: six block reads bottom row first, render-all at twice the size with
// the pixels checked. malformed: broken images, settings and buffer names
// refused, state unchanged. midrender: show, an image and a second
// render-all sent during a render wait for its end. detach: the program
// ends by itself after the deadline and leaves no shared object behind.
// unserved: a request it does not serve is answered "not supported", a
// one-way message it does not serve dropped, and the render after them ends
// well.
TEST_P(PluginLink, ScriptedPeer)
{
    QTemporaryDir dir;
    PeerRun const run = RunPeer(QString::fromLatin1(GetParam()), dir);
    EXPECT_EQ(run.status, 0) << "peer:\n"
                             << run.peerErrors.toStdString() << "amplon3:\n"
                             << run.appErrors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, PluginLink, ::testing::Values("show", "malformed", "midrender", "detach", "unserved"));

// A host that does not serve the display correction answers it "not
// supported", a silent one never answers it: either way the preview shows
// uncorrected, one line says why, and the call runs to its end.
TEST(PluginLinkWithoutCorrection, ThePreviewShowsUncorrectedAndTheCallEndsNormally)
{
    struct Case
    {
        char const* mode;
        char const* said;
    } const cases[] = {
        {"uncorrected", "the host cannot correct the preview for the display (-1); it is shown uncorrected"},
        {"silent", "the host did not answer the display correction within 3 s; the preview is shown uncorrected"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.mode);
        QTemporaryDir dir;
        PeerRun const run = RunPeer(QString::fromLatin1(c.mode), dir);
        std::string const context =
            "peer:\n" + run.peerErrors.toStdString() + "amplon3:\n" + run.appErrors.toStdString();
        EXPECT_EQ(run.status, 0) << context;
        EXPECT_TRUE(run.appErrors.contains(QString::fromLatin1(c.said))) << context;
        EXPECT_EQ(run.appErrors.count(QStringLiteral("shown uncorrected")), 1) << context;
        EXPECT_FALSE(run.appErrors.contains(QStringLiteral("Coms are broken"))) << context;
        EXPECT_FALSE(run.appErrors.contains(QStringLiteral("is gone"))) << context;
    }
}

// The peer is killed in the middle of a render: amplon3 stops the render,
// shows its critical message and ends by itself within 2 s.
TEST(PluginLinkPeerDeath, AKilledPeerEndsTheProgramWithItsMessage)
{
    QTemporaryDir dir;
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    peer.setProcessEnvironment(env);
    QString const errors = dir.filePath("amplon3-die.txt");
    peer.start(AMPLON_PEER_PROGRAM, {"die", AMPLON3_PROGRAM, errors});
    ASSERT_TRUE(peer.waitForStarted());
    QString output;
    int app = 0;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("writing") && clock.elapsed() < 120000)
    {
        peer.waitForReadyRead(100);
        output += QString::fromLocal8Bit(peer.readAllStandardOutput());
    }
    ASSERT_TRUE(output.contains("writing")) << QString::fromLocal8Bit(peer.readAllStandardError()).toStdString();
    app = output.section("app ", 1).section('\n', 0, 0).toInt();
    ASSERT_GT(app, 0);
    peer.kill();
    peer.waitForFinished();
    clock.restart();
    // amplon3 was the peer's child: once it ends it stays a zombie (or is
    // reaped by whoever adopted it).
    auto running = [app] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(app));
        return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
    };
    while (running() && clock.elapsed() < 30000)
        usleep(20000);
    EXPECT_LT(clock.elapsed(), 2000) << "amplon3 outlived its peer";
    QFile file(errors);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString const said = QString::fromLocal8Bit(file.readAll());
    EXPECT_TRUE(said.contains("An unexpected error has occurred.  The filter will now exit.")) << said.toStdString();
}
