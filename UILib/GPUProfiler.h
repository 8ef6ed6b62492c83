#pragma once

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
class GPEngine;
class QLabel;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

// The modal "Detecting GPUs" dialog: lists each device's capabilities, times
// one end-to-end test render on the CPU and then on each device (a small
// warm-up pass, then a measured pass) and enables the fastest device that
// beats the CPU, or lets the user choose by hand. Main thread only.
class GPUProfiler : public QDialog, public RequestClient
{
public:
    // Submits the test render at the given size for the client; the result
    // comes back through RequestClient::requestFinished. The program
    // registers it where its render service exists.
    using TestRenderSubmitter = std::function<bool(RequestClient* client, QSize target)>;
    static void setTestRenderSubmitter(TestRenderSubmitter submitter);

    explicit GPUProfiler(GPEngine* engine);
    ~GPUProfiler() override;

    // The whole run; the record when the dialog was accepted, else empty.
    QJsonObject detect(QString& report);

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
};
