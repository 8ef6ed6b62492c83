#pragma once

#include "ExportRunProgress.h"
#include "ProgressNotification.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <atomic>

class NotificationManager;
class QAction;

// The main window's view of an export run: a progress notification that
// follows the run file by file and never moves back, whose Cancel aborts
// the run, and the "Time Exports" choice, which ends a run with its time
// and leaves the notification open to read it.
class ExportProgress : public QObject, public ExportRunProgress
{
    Q_OBJECT

public:
    explicit ExportProgress(NotificationManager* manager);
    ~ExportProgress() override;

    QAction* timeExportsAction() const { return timeExports_; }
    bool isActive() const { return active_; }
    ProgressNotification* notification() const { return notification_; }

    void reset(quint64 files) override;
    void setStatus(const QString& text) override;
    void showFailure(const QString& text) override;
    void advance() override;
    void finish() override;
    bool callWhenNoticeClosed(std::function<void()> handler) override;
    // The rendering progress of the current file; any thread.
    void UpdateProgress(double fraction) override;

    // The status that ends a timed run: "Time elapsed: m:ss.zzz".
    static QString elapsedStatus(qint64 milliseconds);

signals:
    void SetProgressValueOffThread(qreal value);
    void cancelled();
    void exportStarted();
    void exportFinished();

public slots:
    void SetProgressValueMainThread(qreal value);
    void on_cancelButton_clicked();
    void nullProgress();

private:
    void showNotification();

    QAction* timeExports_;
    QElapsedTimer timer_;
    NotificationManager* manager_;
    QPointer<ProgressNotification> notification_;
    bool active_ = false;
    // Read by the render threads' progress reports.
    std::atomic<quint64> total_{0};
    std::atomic<quint64> completed_{0};
    std::atomic<double> lastReported_{0};
};
