#pragma once

#include <QDBusConnection>
#include <QString>

// Asks the desktop's disk service (UDisks2 on the system bus) whether a
// block device sits on a drive that can be taken away: a card reader, a USB
// stick, an SD slot. Without the service (no system bus, a container) the
// answer is Unknown and callers look at /sys instead.
class UDisksDriveQuery
{
public:
    enum class Answer
    {
        Removable,
        Fixed,
        Unknown,
    };

    static constexpr int kTimeoutMs = 1000;

    // `device` is "/dev/sdb1" or "sdb1". The first form asks on the system
    // bus (Unknown before the application object exists).
    static Answer ask(const QString& device);
    static Answer ask(const QString& device, const QDBusConnection& bus);
};
