// Revealing files against a file manager of our own: a private session bus,
// on it an org.freedesktop.FileManager1 that answers ShowItems (or refuses
// it), and an "xdg-open" on PATH that notes what it was asked to open.
#include "PlatformHelpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <functional>

namespace {

// Each ShowItems call is noted with its arguments and then answered. For any other message
// handleMessage returns false, and Qt sends the caller a D-Bus error itself.
class FakeFileManager : public QDBusVirtualObject
{
public:
    // Read afresh for each call, so setting it between two calls changes just the later answer.
    bool refuse = false;
    QList<QVariantList> calls;

    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1")
            || message.member() != QLatin1String("ShowItems"))
            return false;
        // Noted before the answer is chosen, so a refused call is counted as well.
        calls.append(message.arguments());
        connection.send(refuse ? message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("no"))
                               : message.createReply());
        return true;
    }
};

// Polls the condition and runs the event loop in between, which is what lets an object living on
// this thread receive its messages. The condition is tested first, so one that already holds
// returns true without any event being handled.
bool waitFor(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// Lets the event loop run for a while, for what must not happen.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

TEST(RevealInFileViewer, AsksTheFileManagerWithoutWaitingAndOpensTheFolderOnlyWhenRefused)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    const QString opened = tools.filePath(QStringLiteral("opened.txt"));
    {
        QFile opener(tools.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // Each run appends its first argument as a line of its own, so a second opening would show
        // up as a second line.
        opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(opened).toUtf8());
        // Closed before anything runs it: Linux refuses to execute a file that is still open for
        // writing.
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Our folder goes in front so that this xdg-open is found before an installed one. The old
    // value stays behind it because dbus-daemon is still to be looked up by name.
    qputenv("PATH", tools.path().toUtf8() + ':' + qgetenv("PATH"));

    QProcess daemon;
    // With --nofork the daemon stays the direct child of this QProcess, so kill() reaches it. With
    // --print-address it writes its address to standard output, where readLine() picks it up.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QByteArray address = daemon.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    // Before anything in this process opens the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // QCoreApplication keeps a reference to argc and uses argv later on, so both have to outlive
    // it.
    int argc = 1;
    char name[] = "reveal-test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    {
        QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-fm"));
        ASSERT_TRUE(service.isConnected());
        FakeFileManager manager;
        // On this very thread: it can answer only once the call has returned.
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
        // The name is claimed after the object is in place, so a caller that finds the name also
        // finds the object.
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        // A blank, an apostrophe and a comma need care in a URI or a list of them. The checks
        // below compare decoded paths and so leave the exact escaping open.
        const QStringList paths{QStringLiteral("/photos/a b.jpg"), QStringLiteral("/photos/it's,1.jpg")};
        revealInFileViewer(paths);
        EXPECT_TRUE(manager.calls.isEmpty());
        ASSERT_TRUE(waitFor([&] { return !manager.calls.isEmpty(); }, 5000));
        ASSERT_EQ(manager.calls.size(), 1);
        const QStringList uris = manager.calls.first().value(0).toStringList();
        ASSERT_EQ(uris.size(), 2);
        EXPECT_EQ(QUrl(uris.at(0)).toLocalFile(), paths.at(0));
        EXPECT_EQ(QUrl(uris.at(1)).toLocalFile(), paths.at(1));
        EXPECT_EQ(manager.calls.first().value(1).toString(), QString());
        // An opening that must not happen cannot be waited for, so the script gets 300 ms in which
        // it could have run.
        settle(300);
        EXPECT_FALSE(QFile::exists(opened)) << "the folder was opened although the file manager answered";

        // Refused: the first path's folder is opened instead.
        manager.refuse = true;
        revealInFileViewer({QStringLiteral("/trip/day1/x.jpg")});
        ASSERT_TRUE(waitFor([&] { return QFile::exists(opened); }, 5000));
        QFile file(opened);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The whole file is compared, so a line left by the earlier, answered request would fail
        // here too.
        EXPECT_EQ(file.readAll().trimmed(), QByteArray("/trip/day1"));

        // The manager is a local object, while the named connection stays open until
        // disconnectFromBus below, so it is taken off the bus before it is destroyed.
        service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-fm"));
    daemon.kill();
    daemon.waitForFinished(5000);
}

} // namespace
