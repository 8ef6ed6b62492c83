#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

// Times named tasks for the performance diagnostics. Off by default, and
// then nothing is timed; callers ask isEnabled() before they build a name.
// Main thread only.
class TaskTracker : public QObject
{
    Q_OBJECT

public:
    static TaskTracker* instance();
    static void setEnabled(bool enabled);
    static bool isEnabled();

    // A second start of a running task keeps its first start.
    void startTask(const QString& task);
    // The task's milliseconds, -1 when timing is off or it does not run.
    qint64 finishTask(const QString& task);

signals:
    void taskFinished(const QString& task, qint64 elapsed);

private:
    TaskTracker() = default;

    std::map<QString, std::unique_ptr<QElapsedTimer>> running_;
};
