#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;

// Hears the desktop's disk service (UDisks2 on the system bus) tell of
// drives and file systems that come, go, or get mounted or unmounted, and
// says so with volumesChanged. Without a system bus or without the service
// it says so once in the log and stays silent; the mount table is then the
// only source of arrivals. Main thread.
class UDisksArrivalWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kService = "org.freedesktop.UDisks2";

    explicit UDisksArrivalWatcher(QObject* parent = nullptr);
    // Another bus (tests run a session bus of their own).
    UDisksArrivalWatcher(const QDBusConnection& bus, QObject* parent = nullptr);
    ~UDisksArrivalWatcher() override;

    // Whether the signals are heard.
    bool isWatching() const { return watching_; }

signals:
    void volumesChanged();

private slots:
    void onInterfacesChanged(const QDBusMessage& message);
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void watch();

    QDBusConnection bus_;
    bool watching_ = false;
};
