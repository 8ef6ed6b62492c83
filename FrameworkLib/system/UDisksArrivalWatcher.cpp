/*
 * Subscribes once, at construction, to the disk service's D-Bus signals and turns them into one
 * signal without details, so a listener has to look up the volumes itself. Added and removed
 * objects pass straight on, while property changes are filtered by interface first. A missing bus,
 * a service that cannot be started or a refused subscription is logged and leaves isWatching
 * false; nothing here tries again later.
 */
#include "UDisksArrivalWatcher.h"

#include "LogToConsole.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");

} // namespace

UDisksArrivalWatcher::UDisksArrivalWatcher(QObject* parent)
    : UDisksArrivalWatcher(QDBusConnection::systemBus(), parent)
{
}

UDisksArrivalWatcher::UDisksArrivalWatcher(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus)
{
    watch();
}

UDisksArrivalWatcher::~UDisksArrivalWatcher() = default;

void UDisksArrivalWatcher::watch()
{
    const QString service = QLatin1String(kService);
    if (!bus_.isConnected()) {
        LogToConsole(QStringLiteral("UDisksArrivalWatcher: no system bus (%1); cards are noticed through the mount "
                                    "table only")
                         .arg(bus_.lastError().message()));
        return;
    }
    QDBusConnectionInterface* names = bus_.interface();
    if (!names || !names->isServiceRegistered(service).value()) {
        // The service may be started on demand; it is asked to.
        if (!names || !names->startService(service).isValid()) {
            LogToConsole(QStringLiteral("UDisksArrivalWatcher: the disk service %1 is not running; cards are "
                                        "noticed through the mount table only")
                             .arg(service));
            return;
        }
    }
    // The &= does not short-circuit, so each subscription is attempted even after another failed.
    // watching_ becomes true only when all three succeeded, yet those that did succeed still
    // deliver their signals.
    bool heard = bus_.connect(service, kRoot, kObjectManager, QStringLiteral("InterfacesAdded"), this,
                              SLOT(onInterfacesChanged(QDBusMessage)));
    heard &= bus_.connect(service, kRoot, kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                          SLOT(onInterfacesChanged(QDBusMessage)));
    // Mounting changes a file system's MountPoints; any object path.
    heard &= bus_.connect(service, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                          SLOT(onPropertiesChanged(QDBusMessage)));
    watching_ = heard;
    if (!heard)
        LogToConsole(QStringLiteral("UDisksArrivalWatcher: the disk service's signals cannot be heard (%1); cards "
                                    "are noticed through the mount table only")
                         .arg(bus_.lastError().message()));
}

void UDisksArrivalWatcher::onInterfacesChanged(const QDBusMessage&)
{
    emit volumesChanged();
}

void UDisksArrivalWatcher::onPropertiesChanged(const QDBusMessage& message)
{
    // The first argument of PropertiesChanged names the interface whose properties changed. A
    // message without arguments gives an invalid variant here, whose text matches no interface, so
    // it is ignored.
    if (message.arguments().value(0).toString() == kFilesystem)
        emit volumesChanged();
}
