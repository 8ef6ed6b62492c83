#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class LocalUsageRecorder;

// The program's one gateway to its usage-event recorder. One object exists
// while the main window does; callers ask instance() and skip the event when
// it is null. Events reach the recorder only after startInstance, and the
// recorder keeps them only when the user agreed ("AnalyticsEnabled"): an
// opted-out run hands them over and nothing is kept. Nothing is ever sent.
class Analytics : public QObject
{
    Q_OBJECT

public:
    // Makes the object when none exists and returns it; null when one does.
    static Analytics *create();
    static Analytics *instance();
    static bool isStarted();
    // Starts the recorder, then folds in the metadata reports that came
    // before the object. context is the GPU manager, kept and never read;
    // systemDiagnostics is its diagnostic text, which the run's summary holds.
    static void startInstance(QObject *context, bool optOut, const QString &systemDiagnostics = {});
    // Safe mode: nothing started, so nothing is tracked either.
    static void disableIfNotStarted();
    static void stopInstance();
    // Deletes the object, which writes the run's summary when it may.
    static void destroyInstance();

    // The metadata reader's report of one file, from any thread: the file
    // name's extension in lower case, the camera make and model and the lens.
    // A thread's report equal to its last one to the same object (or, before
    // the object, to the pending reports) is not posted again.
    static void postMetadataParsed(const QString &extension, const QString &cameraMake,
                                   const QString &cameraModel, const QString &lensName);
    // The texts of reports waiting for startInstance, each distinct
    // non-empty value once.
    static int pendingTextCount();

    // An event for the object when there is one: the usual call of the
    // program's many event sites.
    static void track(const QString &category, const QString &name);
    void trackEvent(const QString &category, const QString &name);
    void trackEventNumeric(const QString &category, const QString &name, double value);
    void trackEventText(const QString &category, const QString &name, const QString &text);
    void setCustomProperty(int index, const QString &value);
    bool isOptedOut() const { return m_optedOut; }
    void stateDescription(QString &description) const;
    bool sync(QString &message);
    bool checkForReachOut(int &count, QString &message);

    static QString stateText(int state);
    static bool goodStatus(const QString &function, int status, const QString &detail);
    // The run's summary file: "Analytics.json" in the product data folder.
    static QString summaryFilePath();

    // What the reports of this run named, each value once.
    const QSet<QString> &extensions() const { return m_extensions; }
    const QSet<QString> &cameraMakes() const { return m_cameraMakes; }
    const QSet<QString> &cameraModels() const { return m_cameraModels; }
    const QSet<QString> &lensNames() const { return m_lensNames; }

public slots:
    // Adds each non-empty text to its set.
    void reportMetadataParsed(const QString &extension, const QString &cameraMake, const QString &cameraModel,
                              const QString &lensName);
    // Hands the previous run's summary to the recorder and removes its file.
    void uploadMetadata();

signals:
    // An event was handed to the recorder.
    void eventTracked(const QString &category, const QString &name);

private:
    Analytics();
    ~Analytics() override;
    bool startup(QObject *context, bool optOut, const QString &systemDiagnostics);
    void writeSummary() const;

    LocalUsageRecorder *m_recorder = nullptr;
    bool m_started = false;
    bool m_trackingEnabled = true;
    bool m_optedOut = true;
    QObject *m_context = nullptr;
    QString m_systemDiagnostics;
    QSet<QString> m_extensions;
    QSet<QString> m_cameraMakes;
    QSet<QString> m_cameraModels;
    QSet<QString> m_lensNames;
};
