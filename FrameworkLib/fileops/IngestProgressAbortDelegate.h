#pragma once

#include "ProgressAbortDelegate.h"

#include <QObject>
#include <QString>

// Carries a card copy's progress and messages from its workers' threads to
// the main thread as signals, and the user's cancel back to the workers.
class IngestProgressAbortDelegate : public QObject, public ProgressAbortDelegate
{
    Q_OBJECT

public:
    explicit IngestProgressAbortDelegate(QObject* parent = nullptr);

    void UpdateProgress(double d) override;
    void AbortRequestedChanged(bool aborted) override;

signals:
    void updateRequested(double d);
    void fatalErrorRequested(QString msg);
    void statusChangedRequested(QString status);
    void setAutoCloseRequested(bool autoClose);
    void abortRequested();
};
