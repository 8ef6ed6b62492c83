// The disk-service question against a disk service of our own: a private
// dbus-daemon, and on it an object tree that answers UDisks2's property
// calls for a few drives.
#include "UDisksDriveQuery.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace {

// Answers org.freedesktop.DBus.Properties.Get from a table of paths.
class FakeUDisks : public QDBusVirtualObject
{
public:
    // Full object path to that object's properties by name. It is filled before the object moves
    // to its own thread and just read afterwards, so it needs no lock.
    QHash<QString, QVariantMap> objects;

    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties")
            || message.member() != QLatin1String("Get") || message.arguments().size() != 2)
            return false;
        const auto object = objects.constFind(message.path());
        const QString name = message.arguments().at(1).toString();
        // An unlisted path and an unlisted property both get an error reply, so a caller asking
        // for an unknown device hears back at once and does not run into a timeout.
        if (object == objects.constEnd() || !object->contains(name)) {
            connection.send(message.createErrorReply(QDBusError::UnknownObject, message.path()));
            return true;
        }
        // Properties.Get returns a D-Bus variant, hence the QDBusVariant wrapper. Without it the
        // reply would carry a bare boolean, string or object path.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(object->value(name)))));
        return true;
    }
};

// The properties of one drive object. Below, Sd and Ssd are both neither removable nor ejectable
// and differ in the bus alone: "sdio" must lead to Removable, an empty bus to Fixed.
QVariantMap drive(bool removable, bool ejectable, const char* connection)
{
    return {{QStringLiteral("Removable"), removable},
            {QStringLiteral("Ejectable"), ejectable},
            {QStringLiteral("ConnectionBus"), QString::fromLatin1(connection)}};
}

// The drive has to travel as an object path, which D-Bus treats as a type apart from a string.
QVariantMap block(const char* drivePath)
{
    return {{QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(drivePath)))}};
}

TEST(UDisksDriveQuery, AsksThePrivateDiskService)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    int argc = 1;
    char name[] = "udisks-test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());

    {
        // Service and client both get the daemon's address directly, so the session bus named in
        // the environment plays no part.
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fake-udisks"));
        ASSERT_TRUE(service.isConnected());
        // On the heap because it is handed to another thread and has to be deleted there.
        auto* udisks = new FakeUDisks;
        const QString base = QStringLiteral("/org/freedesktop/UDisks2");
        // A block device names its drive, and the drive has an entry of its own: sdb1 leads to
        // drives/Card, whose flags and bus give the answer Removable.
        udisks->objects.insert(base + QStringLiteral("/block_devices/sdb1"), block("/org/freedesktop/UDisks2/drives/Card"));
        udisks->objects.insert(base + QStringLiteral("/drives/Card"), drive(true, true, "usb"));
        udisks->objects.insert(base + QStringLiteral("/block_devices/mmcblk0p1"), block("/org/freedesktop/UDisks2/drives/Sd"));
        udisks->objects.insert(base + QStringLiteral("/drives/Sd"), drive(false, false, "sdio"));
        udisks->objects.insert(base + QStringLiteral("/block_devices/sda2"), block("/org/freedesktop/UDisks2/drives/Ssd"));
        udisks->objects.insert(base + QStringLiteral("/drives/Ssd"), drive(false, false, ""));
        udisks->objects.insert(base + QStringLiteral("/block_devices/loop0"), block("/"));
        // With SubPath this one object answers for every path below the base, and message.path()
        // tells it which one was meant.
        ASSERT_TRUE(service.registerVirtualObject(base, udisks, QDBusConnection::SubPath));
        // The service answers on a thread of its own, as another process would.
        QThread serviceThread;
        // Moved before the service name is claimed, so no request by that name arrives halfway.
        // ask() returns its answer directly, which keeps this thread busy while the reply is being
        // made.
        udisks->moveToThread(&serviceThread);
        serviceThread.start();
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.UDisks2")));

        QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("client"));
        // The device may be given with or without /dev/ in front; the table has both forms.
        struct Case {
            const char* device;
            UDisksDriveQuery::Answer answer;
        };
        const Case cases[] = {
            {"/dev/sdb1", UDisksDriveQuery::Answer::Removable},
            {"mmcblk0p1", UDisksDriveQuery::Answer::Removable}, // an SD slot
            {"/dev/sda2", UDisksDriveQuery::Answer::Fixed},
            {"/dev/loop0", UDisksDriveQuery::Answer::Fixed},    // no drive behind it
            {"/dev/nvme0n1p1", UDisksDriveQuery::Answer::Unknown},
            {"/dev/sd-b", UDisksDriveQuery::Answer::Unknown},   // not an object path element
            {"", UDisksDriveQuery::Answer::Unknown},
        };
        // The answers are compared as int so that a failure prints plain numbers, with the device
        // name behind them.
        for (const Case& c : cases)
            EXPECT_EQ(int(UDisksDriveQuery::ask(QString::fromLatin1(c.device), client)), int(c.answer)) << c.device;
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        // UnregisterTree takes away the base and all below it, the counterpart of SubPath. It
        // comes before the delete so that no later message is handed to a dead object.
        service.unregisterObject(base, QDBusConnection::UnregisterTree);
        // The delete runs on the object's own thread and this call waits for it. That thread's
        // event loop must still be running: after quit() the wait would never end.
        QMetaObject::invokeMethod(udisks, [udisks] { delete udisks; }, Qt::BlockingQueuedConnection);
        serviceThread.quit();
        // Destroying a QThread that is still running aborts the program, so its end is awaited
        // before it leaves scope.
        serviceThread.wait();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-udisks"));
    // No bus at all: Unknown, so /sys decides.
    EXPECT_EQ(int(UDisksDriveQuery::ask(QStringLiteral("sdb1"), QDBusConnection(QStringLiteral("none")))),
              int(UDisksDriveQuery::Answer::Unknown));
    daemon.kill();
    daemon.waitForFinished(5000);
}

} // namespace
