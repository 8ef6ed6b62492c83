/*
 * Decides in two steps over D-Bus: the block device's object names its drive, then the drive's
 * object tells whether it can be taken away. The one-argument ask only supplies the system bus,
 * while the other does the work on whichever connection it is given. A step that fails ends in
 * Unknown, so Fixed is returned only after the service has answered.
 */
#include "UDisksDriveQuery.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

bool readProperty(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& name,
                  QVariant& value)
{
    // A plain call: an interface object would introspect the service first.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Get"));
    call << interface << name;
    // Blocks the calling thread for up to kTimeoutMs. One ask makes at most four of these calls
    // and gives up at the first that fails.
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, UDisksDriveQuery::kTimeoutMs);
    if (!reply.isValid())
        return false;
    // Get delivers the value wrapped in a D-Bus variant, so it is unwrapped once here.
    value = reply.value().variant();
    return true;
}

} // namespace

UDisksDriveQuery::Answer UDisksDriveQuery::ask(const QString& device)
{
    if (!QCoreApplication::instance())
        return Answer::Unknown;
    return ask(device, QDBusConnection::systemBus());
}

UDisksDriveQuery::Answer UDisksDriveQuery::ask(const QString& device, const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return Answer::Unknown;
    // Object paths carry the kernel name with characters other than
    // [A-Za-z0-9_] escaped; block device names never need it.
    const QString name = QFileInfo(device).fileName();
    if (name.isEmpty())
        return Answer::Unknown;
    // isLetterOrNumber also accepts letters outside ASCII, so the bound of 127 is needed to keep
    // them out of the object path.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
            return Answer::Unknown;
    QVariant drive;
    if (!readProperty(bus, QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name,
                      QStringLiteral("org.freedesktop.UDisks2.Block"), QStringLiteral("Drive"), drive))
        return Answer::Unknown;
    const QString drivePath = drive.value<QDBusObjectPath>().path();
    if (drivePath.isEmpty() || drivePath == QLatin1String("/"))
        return Answer::Fixed; // a loop device or a partition of no drive
    const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
    QVariant removable;
    QVariant ejectable;
    QVariant bus_;
    // All three must be readable, even when the first already says true.
    if (!readProperty(bus, drivePath, driveInterface, QStringLiteral("Removable"), removable)
        || !readProperty(bus, drivePath, driveInterface, QStringLiteral("Ejectable"), ejectable)
        || !readProperty(bus, drivePath, driveInterface, QStringLiteral("ConnectionBus"), bus_))
        return Answer::Unknown;
    const QString connection = bus_.toString();
    // The bus counts as well: a USB hard disk that reports neither removable nor ejectable is
    // still Removable.
    const bool takeAway = removable.toBool() || ejectable.toBool() || connection == QLatin1String("usb")
        || connection == QLatin1String("sdio");
    return takeAway ? Answer::Removable : Answer::Fixed;
}
