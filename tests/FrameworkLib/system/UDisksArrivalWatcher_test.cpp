// The disk service's arrival signals, over a private message bus with a
// stand-in for the service: drives and mounts are told, other property
// changes are not, and a missing bus or service leaves the watcher quiet.
#include "UDisksArrivalWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Each test gets its own message bus: the fixture starts a daemon, reads the address it prints and
// opens named connections to it. One connection plays the disk service and sends hand-made
// signals, while the watcher listens on another and a spy counts what it reports. The connections
// are dropped before the daemon is stopped.
class PrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "no dbus-daemon";
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(bus.waitForStarted());
        // The printed address is the only way to reach this bus, so nothing can connect until that
        // line has arrived.
        ASSERT_TRUE(bus.waitForReadyRead(5000));
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override
    {
        // Qt keeps connections by name for the whole process; one left open would be handed to the
        // next test, still tied to this daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        // TearDown also runs after a skip in SetUp, when no daemon was started.
        if (bus.state() != QProcess::NotRunning) {
            bus.terminate();
            bus.waitForFinished(3000);
        }
    }
    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address, name); }
    static void send(QDBusConnection& from, const QString& path, const QString& interface, const QString& member,
                     const QVariantList& arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, member);
        signal.setArguments(arguments);
        ASSERT_TRUE(from.send(signal));
    }

    QProcess bus;
    QString address;
};

TEST_F(PrivateBus, DrivesAndMountsOfTheServiceAreTold)
{
    QDBusConnection service = connect(QStringLiteral("service"));
    ASSERT_TRUE(service.isConnected());
    // The name is taken before the watcher is built, since a watcher built without the service on
    // the bus reports that it is not watching.
    ASSERT_TRUE(service.registerService(QLatin1String(UDisksArrivalWatcher::kService)));
    UDisksArrivalWatcher watcher(connect(QStringLiteral("watcher")));
    ASSERT_TRUE(watcher.isWatching());
    QSignalSpy changed(&watcher, &UDisksArrivalWatcher::volumesChanged);

    const QString root = QStringLiteral("/org/freedesktop/UDisks2");
    const QString manager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
    send(service, root, manager, QStringLiteral("InterfacesAdded"),
         {QVariant::fromValue(QDBusObjectPath(root + "/block_devices/sdb1")), QVariantMap()});
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_EQ(changed.size(), 1);

    // A mount changes the file system's properties; a block's own do not count.
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    // The block change goes first on the same connection, so it arrives before the file system
    // change.
    send(service, root + "/block_devices/sdb1", properties, QStringLiteral("PropertiesChanged"),
         {QStringLiteral("org.freedesktop.UDisks2.Block"), QVariantMap(), QStringList()});
    send(service, root + "/block_devices/sdb1", properties, QStringLiteral("PropertiesChanged"),
         {QStringLiteral("org.freedesktop.UDisks2.Filesystem"), QVariantMap(), QStringList()});
    ASSERT_TRUE(changed.wait(3000));
    // The wait above ends at the first report; this pause lets a surplus one arrive, so a counted
    // block change would give 3 instead of 2.
    QTest::qWait(100);
    EXPECT_EQ(changed.size(), 2);

    // A removal is reported too, bringing the total to 3.
    send(service, root, manager, QStringLiteral("InterfacesRemoved"),
         {QVariant::fromValue(QDBusObjectPath(root + "/block_devices/sdb1")), QStringList()});
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_EQ(changed.size(), 3);
}

TEST_F(PrivateBus, WithoutTheServiceOrABusNothingIsHeard)
{
    // The bus runs here, but nobody has registered the service's name on it.
    UDisksArrivalWatcher withoutService(connect(QStringLiteral("watcher")));
    EXPECT_FALSE(withoutService.isWatching());
    UDisksArrivalWatcher withoutBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                  QStringLiteral("nowhere")));
    EXPECT_FALSE(withoutBus.isWatching());
    // TearDown drops only the fixture's two names, so this third one is dropped here.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace
