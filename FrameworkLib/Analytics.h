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

signals:
    // A usage event was recorded.
    void eventTracked(const QString &category, const QString &name);

private:
    explicit Analytics(QObject *parent = nullptr);

    bool m_allowed = false;
};
