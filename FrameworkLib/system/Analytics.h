#pragma once

#include <QObject>
#include <QSet>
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

    // The metadata reader's report of one file it read: the file name's
    // extension in lower case, the camera make and model and the lens name.
    // Callable from any thread. With the object made, the report reaches its
    // reportMetadataParsed slot by a queued call; before that it is folded
    // into sets of its own, which the object takes over when it is made.
    static void postMetadataParsed(const QString &extension, const QString &cameraMake,
                                   const QString &cameraModel, const QString &lensName);

    // What the reports of this run named, each value once.
    const QSet<QString> &extensions() const { return m_extensions; }
    const QSet<QString> &cameraMakes() const { return m_cameraMakes; }
    const QSet<QString> &cameraModels() const { return m_cameraModels; }
    const QSet<QString> &lensNames() const { return m_lensNames; }

public slots:
    // Adds each non-empty text to its set.
    void reportMetadataParsed(const QString &extension, const QString &cameraMake, const QString &cameraModel,
                              const QString &lensName);

signals:
    // A usage event was recorded.
    void eventTracked(const QString &category, const QString &name);

private:
    explicit Analytics(QObject *parent = nullptr);

    bool m_allowed = false;
    bool m_optedOut = false;
    QSet<QString> m_extensions;
    QSet<QString> m_cameraMakes;
    QSet<QString> m_cameraModels;
    QSet<QString> m_lensNames;
};
