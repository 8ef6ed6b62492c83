#pragma once

#include <QObject>
#include <QPointer>

// Sends the GPU detection record the GPU manager stored to the usage
// analytics once, as one text event, and remembers across runs that it did.
// Settings group "GPUAnalytics": "completed" and "reportLevel". Main thread.
class GPUAnalytics : public QObject
{
    Q_OBJECT

public:
    GPUAnalytics(QObject* manager, QObject* parent = nullptr);
    ~GPUAnalytics() override;

    void report();
    void reportIfNeeded();
    bool isCompleted() const { return completed_; }

    // The main window's entry: nothing without an analytics session, nor,
    // unless forced, when the user opted out.
    static void reportGPU(QObject* manager, bool force);
    // Forgets that a report was sent, in the settings and in a live instance,
    // so the next detection is reported again.
    static void resetReport();

private:
    void loadSettings();
    void saveSettings();
    static GPUAnalytics*& liveInstance();

    // The manager of the latest call: a window closed and another opened in
    // the same run must not leave it pointing at the first one's.
    QPointer<QObject> manager_;
    bool completed_ = false;
};
