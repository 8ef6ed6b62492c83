/*
 * Finds a screen's ICC profile in a chain of blocking D-Bus calls: the screen's name leads to a
 * device, the device to its list of profiles, the first profile to a file name, and the file gives
 * the bytes. A step that yields nothing ends the chain with an empty array. Nothing is cached, so
 * asking again repeats the calls.
 */
#include "ColordProfileSource.h"

#include "LogToConsole.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QScreen>

namespace {

const QString Service = QStringLiteral("org.freedesktop.ColorManager");

// The reply to Get wraps the value in a QDBusVariant, which is unwrapped here. An error or a
// timeout becomes an invalid QVariant.
QVariant property(const QString& path, const QString& interface, const QString& name)
{
    QDBusInterface properties(Service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                              QDBusConnection::systemBus());
    properties.setTimeout(ColordProfileSource::CallTimeoutMs);
    QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), interface, name);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

} // namespace

QByteArray ColordProfileSource::profileFor(const QScreen* screen, int) const
{
    if (!screen)
        return {};
    QDBusConnection bus = QDBusConnection::systemBus();
    // Asked first, so an absent daemon does not cost the timeouts of the calls below.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(Service))
        return {};
    QDBusInterface manager(Service, QStringLiteral("/org/freedesktop/ColorManager"), Service, bus);
    manager.setTimeout(CallTimeoutMs);
    QDBusReply<QDBusObjectPath> device
        = manager.call(QStringLiteral("FindDeviceByProperty"), QStringLiteral("XRANDR_name"), screen->name());
    if (!device.isValid())
        return {};
    const QVariant profiles = property(device.value().path(), Service + QStringLiteral(".Device"),
                                       QStringLiteral("Profiles"));
    // A list of object paths arrives as a raw QDBusArgument and has to be streamed out; an invalid
    // property leaves the list empty.
    QList<QDBusObjectPath> paths;
    if (profiles.canConvert<QDBusArgument>())
        profiles.value<QDBusArgument>() >> paths;
    if (paths.isEmpty())
        return {};
    const QString file = property(paths.first().path(), Service + QStringLiteral(".Profile"),
                                  QStringLiteral("Filename"))
                             .toString();
    QFile profile(file);
    if (file.isEmpty() || !profile.open(QIODevice::ReadOnly))
        return {};
    // Checked before reading, so an oversized file is not loaded; exactly 16 MiB still passes.
    if (profile.size() > MaximumProfileBytes) {
        LogToConsole(QStringLiteral("[Warning] - ColordProfileSource: the profile %1 of screen %2 is too large")
                         .arg(file, screen->name()));
        return {};
    }
    return profile.readAll();
}
