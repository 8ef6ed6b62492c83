#pragma once

#include <QObject>
#include <QString>

// Usage events. Nothing is recorded unless the user allowed tracking.
class Analytics : public QObject
{
    Q_OBJECT

public:
    static Analytics *instance();

    bool trackingAllowed() const { return m_allowed; }
    void setTrackingAllowed(bool allowed) { m_allowed = allowed; }

    void trackEvent(const QString &category, const QString &name);

    // The analytics session: usage events are recorded by the program's own
    // local event log and never leave the machine.
    static bool isStarted();
    bool isOptedOut() const { return m_optedOut; }
    void setOptedOut(bool optedOut) { m_optedOut = optedOut; }
    // Records an event with a text value when tracking is allowed and the
    // user has not opted out; a failing record is logged.
    void trackEventText(const QString &category, const QString &name, const QString &text);

signals:
    // A usage event was recorded.
    void eventTracked(const QString &category, const QString &name);

private:
    explicit Analytics(QObject *parent = nullptr);

    bool m_allowed = false;
    bool m_optedOut = false;
};
