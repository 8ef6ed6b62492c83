#pragma once

#include "GPEngine.h"
#include "RequestClient.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>

class GPDevice;
class QLabel;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

// The modal "Detecting GPUs" dialog: lists each device's capabilities, times
// one end-to-end test render on the CPU and then on each device (a small
// warm-up pass, then a measured pass) and enables the fastest device that
// beats the CPU, or lets the user choose by hand. Main thread only.
//
// The same tests also run in the background, without showing the dialog
// (startInBackground): no countdown and no manual choice, each test render
// waits until the render service is idle (the user's thumbnails and
// previews first), and the end is told to the caller.
class GPUProfiler : public QDialog, public RequestClient
{
public:
    // Submits the test render at the given size for the client; the result
    // comes back through RequestClient::requestFinished. The program
    // registers it where its render service exists.
    using TestRenderSubmitter = std::function<bool(RequestClient* client, QSize target)>;
    static void setTestRenderSubmitter(TestRenderSubmitter submitter);
    static TestRenderSubmitter testRenderSubmitter();
    // True while the render service has no work of its own; a background
    // run asks before each test render (at most kLongestIdleWaitMs long).
    using IdleCheck = std::function<bool()>;
    static void setIdleCheck(IdleCheck check);
    static IdleCheck idleCheck();
    static constexpr int kIdlePollMs = 250;
    static constexpr int kLongestIdleWaitMs = 60000;

    explicit GPUProfiler(GPEngine* engine);
    // A run deleted while its tests go gives every tested device back the
    // enabled state it had when they started; it tells no end.
    ~GPUProfiler() override;

    // The whole run; the record when the dialog was accepted, else empty.
    QJsonObject detect(QString& report);
    // The run in the background: the profiler, which deletes itself after
    // calling done (the record when a device was chosen or none beat the
    // CPU, empty after an error or without devices; the report text).
    // Deleting it earlier cancels the run.
    static GPUProfiler* startInBackground(GPEngine* engine, GPEngine::DetectionDone done);
    bool isInBackground() const { return background_; }

    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information) override;

    // Index of the device to choose: the fastest that is strictly faster
    // than the CPU (the first of equals); -1 when none is.
    static int chooseDevice(int cpuTime, QList<int> const& deviceTimes);

    QPushButton* actionButton() const { return actionButton_; }
    QPushButton* manualButton() const { return manualButton_; }
    QTextEdit* reportView() const { return reportView_; }
    QLabel* infoLabel() const { return infoLabel_; }
    QVBoxLayout* deviceArea() const { return deviceArea_; }

    // A run rejected while its automatic tests are still going (cancelled,
    // closed, or given up) gives every tested device back the enabled state
    // it had when the tests started, instead of leaving the last one tested
    // enabled.
    void reject() override;

private:
    void prepareRun(QString& report);
    bool waitsForIdle();
    void finishInBackground(QJsonObject const& record);
    void restoreTestedDevices();
    int runDialog(QString& report);
    void countdownTick();
    void startTests();
    void manualMode();
    void runNextTest();
    void finishMeasuredPass();
    void appendReport(QString const& text);
    void setAction(QString const& text, std::function<void()> action);

    GPEngine* engine_;
    int testIndex_ = -1;
    QList<std::shared_ptr<GPDevice>> devices_;
    int cpuTime_ = 0;
    QList<int> deviceTimes_;
    QElapsedTimer stopwatch_;
    bool warmUp_ = true;
    QLabel* infoLabel_ = nullptr;
    QTextEdit* reportView_ = nullptr;
    QPushButton* actionButton_ = nullptr;
    QPushButton* manualButton_ = nullptr;
    QVBoxLayout* deviceArea_ = nullptr;
    QTimer countdownTimer_;
    std::shared_ptr<GPDevice> bestDevice_;
    QJsonObject result_;
    int countdown_ = 3;
    bool testsStarted_ = false;
    bool testing_ = false;
    QList<std::shared_ptr<GPDevice>> enabledBefore_;
    QMetaObject::Connection action_;
    bool background_ = false;
    GPEngine::DetectionDone done_;
    QString backgroundReport_;
    QElapsedTimer idleWait_;
};
