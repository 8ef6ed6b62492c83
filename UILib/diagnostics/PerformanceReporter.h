#pragma once

#include <QObject>
#include <QString>

// Turns the busy state of the thumbnail renderer into activityStarted and
// activityFinished for the diagnostic views. Off unless the shared setting
// "PerformanceReporter/ReportingType" is 0 (or not a number), read once.
class PerformanceReporter : public QObject
{
    Q_OBJECT

public:
    // source: an object with the signal busyChanged(bool) and the property
    // or method isBusy(), the thumbnail renderer.
    PerformanceReporter(QObject* source, QObject* parent);

    bool isEnabled() const { return reportingType_ != -1; }
    int reportingType() const { return reportingType_; }
    bool isActive() const;
    QString activityName() const;

signals:
    void activityStarted();
    void activityFinished();

private slots:
    void onBusyChanged(bool busy);

private:
    int reportingType_ = -1;
    QObject* source_;
};
