// The "Detecting GPUs" dialog offscreen, driven through its buttons, and its
// tests run in the background, over fake devices and a test render that
// takes longer on the CPU than on a device.
#include "BFImageBufferMetaType.h"
#include "FakeComputeEngine.h"
#include "GPUProfiler.h"
#include "TemporaryHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

// Each test gets its own engine with no devices and adds the fakes it needs. The render submitter
// and the idle check are static members of GPUProfiler, so they are shared between tests and have
// to be reset.
class GPUProfilerDialog : public ::testing::Test
{
protected:
    // The submitters are lambdas that refer to locals of a test, so none may stay registered once
    // the test has ended. This also gives the next test a start without a submitter.
    ~GPUProfilerDialog() override { GPUProfiler::setTestRenderSubmitter(nullptr); }

    std::shared_ptr<FakeComputeDevice> addDevice(QString const& name)
    {
        auto device = std::make_shared<FakeComputeDevice>(name);
        // The engine's list and the caller share the device, so a test can still ask about it
        // after the profiler has run.
        engine.list.append(device);
        return device;
    }

    // Runs fn once the dialog is up (every pending event handled).
    static void whenShown(std::function<void()> fn) { QTimer::singleShot(50, qApp, std::move(fn)); }

    // Declared before the engine, so it is set up first and taken down last.
    TemporaryHome home;
    FakeComputeEngine engine;
};

TEST(GPUProfilerChoice, StrictlyFasterThanTheCPUAndTheFirstOfEquals)
{
    // The result is an index into the list, or -1 for the CPU. Both devices beat 100 and tie at
    // 50, so the first one wins.
    EXPECT_EQ(GPUProfiler::chooseDevice(100, {50, 50}), 0);
    // Equal to the CPU is not faster, so the CPU stays.
    EXPECT_EQ(GPUProfiler::chooseDevice(100, {100}), -1);
    EXPECT_EQ(GPUProfiler::chooseDevice(100, {90, 40, 60}), 1);
    EXPECT_EQ(GPUProfiler::chooseDevice(100, {}), -1);
    // A time of 0 is a measurement like any other and beats 100.
    EXPECT_EQ(GPUProfiler::chooseDevice(100, {0}), 0);
}

TEST_F(GPUProfilerDialog, NoDeviceExplainsAndCloses)
{
    GPUProfiler profiler(&engine);
    QString seen;
    // Has to be queued before detect(), which returns only when the dialog closes. The lambda runs
    // inside that call, from the dialog's event loop, and its last click is what lets detect()
    // return.
    whenShown([&] {
        profiler.actionButton()->click();  // start now instead of after the countdown
        seen = profiler.reportView()->toPlainText();
        EXPECT_EQ(profiler.actionButton()->text(), QStringLiteral("Close"));
        profiler.actionButton()->click();
    });
    QString report;
    // An empty record means that no choice was made.
    EXPECT_TRUE(profiler.detect(report).isEmpty());
    EXPECT_TRUE(seen.endsWith(QStringLiteral("\nNo valid GPU detected.")));
}

TEST_F(GPUProfilerDialog, ManualChoiceEnablesTheChosenDevice)
{
    auto intel = addDevice(QStringLiteral("Intel UHD Graphics 630"));
    auto other = addDevice(QStringLiteral("Radeon Pro 5500M"));
    GPUProfiler profiler(&engine);
    whenShown([&] {
        EXPECT_TRUE(profiler.actionButton()->text().startsWith(QStringLiteral("Auto...(")));
        profiler.manualButton()->click();
        QList<QRadioButton*> buttons = profiler.findChildren<QRadioButton*>();
        ASSERT_EQ(buttons.size(), 3);  // "No GPU", then every device, Intel included
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("No GPU"));
        EXPECT_TRUE(buttons[2]->isVisible());
        // Index 0 is "No GPU", so index 2 is the second device added.
        buttons[2]->setChecked(true);
        // Choosing by hand stops the "Auto...(" countdown text, and the same button now ends the
        // dialog.
        EXPECT_EQ(profiler.actionButton()->text(), QStringLiteral("Done"));
        profiler.actionButton()->click();
    });
    QString report;
    QJsonObject const record = profiler.detect(report);
    EXPECT_EQ(record.value(QStringLiteral("Device to Use")).toString(), other->deviceName());
    // The record describes each device found, not just the chosen one.
    EXPECT_TRUE(record.contains(intel->deviceName()));
    // No render was timed in manual mode, so there is no speed to report.
    EXPECT_FALSE(record.value(other->deviceName()).toObject().contains(QStringLiteral("EndToEnd:")));
    EXPECT_EQ(record.value(other->deviceName()).toObject().value(QStringLiteral("locMem")).toString(),
              QStringLiteral("64 KB"));
    EXPECT_TRUE(report.contains(QStringLiteral("\n      Local Memory: 64 KB\n")));
    EXPECT_TRUE(GPEngine::isDeviceEnabled(other));
    EXPECT_FALSE(GPEngine::isDeviceEnabled(intel));
}

TEST_F(GPUProfilerDialog, MeasuredPassSelectsTheDeviceFasterThanTheCPU)
{
    auto intel = addDevice(QStringLiteral("Intel Iris Graphics"));
    auto fast = addDevice(QStringLiteral("Fast Device"));
    int renders = 0;
    GPUProfiler::setTestRenderSubmitter([&](RequestClient* client, QSize) {
        ++renders;
        // The profiler enables the device under test and no other, so an empty list means that it
        // is the CPU's turn. The submitter has no other way to tell the runs apart.
        bool const onDevice = !engine.enabledDevices().isEmpty();
        // 5 ms against 60 ms leaves a wide gap, so that delays of a loaded machine do not change
        // the winner.
        std::this_thread::sleep_for(std::chrono::milliseconds(onDevice ? 5 : 60));
        auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 2, 2), 1);
        // The result is handed over before the submitter returns. The whole pass therefore fits
        // into the button click below, and the button already reads "Continue" on the next line.
        client->requestFinished(QVariant::fromValue(image), QVariant(), QVariant());
        return true;
    });
    GPUProfiler profiler(&engine);
    whenShown([&] {
        profiler.actionButton()->click();
        EXPECT_EQ(profiler.actionButton()->text(), QStringLiteral("Continue"));
        profiler.actionButton()->click();
    });
    QString report;
    QJsonObject const record = profiler.detect(report);
    // 2 runs x 2 renders = 4. The Intel device is listed but gets no render in the automatic pass,
    // which is also why "Devices Tested" is 1.
    EXPECT_EQ(renders, 4);  // CPU and the one device, warm-up and measured
    EXPECT_EQ(record.value(QStringLiteral("Devices Tested")).toString(), QStringLiteral("1"));
    EXPECT_EQ(record.value(QStringLiteral("Device to Use")).toString(), fast->deviceName());
    EXPECT_TRUE(record.value(fast->deviceName()).toObject().value(QStringLiteral("EndToEnd:")).toString().endsWith(
        QLatin1Char('x')));
    EXPECT_TRUE(report.contains(QStringLiteral("EndToEnd Fast Device:  ")));
    EXPECT_TRUE(GPEngine::isDeviceEnabled(fast));
    EXPECT_TRUE(profiler.reportView()->toPlainText().contains(QStringLiteral("Selecting device Fast Device")));
}

TEST_F(GPUProfilerDialog, AFailedRenderOffersManualChoice)
{
    addDevice(QStringLiteral("Some Device"));
    GPUProfiler profiler(&engine);  // no test render registered: it fails loudly
    whenShown([&] {
        profiler.actionButton()->click();
        EXPECT_EQ(profiler.reportView()->toPlainText(),
                  QStringLiteral("There has been an error.\n Changing to Manual mode"));
        // Closes the dialog without a choice, which lets detect() return its empty record. Without
        // this the test would wait in the dialog for ever.
        profiler.reject();
    });
    QString report;
    EXPECT_TRUE(profiler.detect(report).isEmpty());
}

}  // namespace

namespace
{

TEST_F(GPUProfilerDialog, CancellingTheTestsGivesTheDevicesBackTheirStates)
{
    auto first = addDevice(QStringLiteral("First Device"));
    auto second = addDevice(QStringLiteral("Second Device"));
    // Enabled before the profiler starts, so that restoring can be told from simply switching
    // everything off.
    engine.enableDevice(second);
    // The submitter is registered before the profiler exists, so it reaches it through this
    // pointer, which is set before detect() starts.
    GPUProfiler* running = nullptr;
    // The CPU warm-up finishes; the first device's never does, and the user
    // cancels while it runs.
    GPUProfiler::setTestRenderSubmitter([&](RequestClient* client, QSize) {
        // True during the CPU's run although the second device was enabled above: the tests switch
        // all devices off first.
        if (engine.enabledDevices().isEmpty())
        {
            auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 2, 2), 1);
            client->requestFinished(QVariant::fromValue(image), QVariant(), QVariant());
        }
        else
        {
            // The click waits for the event loop because the profiler is still inside its call to
            // the submitter here; cancelling at once would re-enter it.
            QTimer::singleShot(0, qApp, [&] { running->actionButton()->click(); });
        }
        // Says that the render was accepted, even though for a device no result will follow.
        return true;
    });
    GPUProfiler profiler(&engine);
    running = &profiler;
    whenShown([&] { profiler.actionButton()->click(); });
    QString report;
    EXPECT_TRUE(profiler.detect(report).isEmpty());
    // The first device was switched on only for its test, so going back to its earlier state means
    // off.
    EXPECT_FALSE(engine.enabledDevices().contains(first)) << "the device under test when cancelled";
    EXPECT_TRUE(engine.enabledDevices().contains(second)) << "enabled before the tests";
}

}  // namespace

namespace
{

// The tests without the dialog, as the first start runs them while the
// window is in use: each render waits for the render service to be idle, the
// choice is made as the dialog's automatic run makes it, and the end comes
// to the caller, once.
TEST_F(GPUProfilerDialog, InTheBackgroundTheTestsWaitForTheRenderServiceAndChooseWithoutADialog)
{
    auto slow = addDevice(QStringLiteral("Slow Device"));
    auto fast = addDevice(QStringLiteral("Fast Device"));
    bool idle = false;
    int renders = 0;
    // Refers to the local "idle", so it is reset at the end of the test; the fixture's destructor
    // clears only the submitter.
    GPUProfiler::setIdleCheck([&] { return idle; });
    GPUProfiler::setTestRenderSubmitter([&](RequestClient* client, QSize) {
        ++renders;
        QList<std::shared_ptr<GPDevice>> const on = engine.enabledDevices();
        // The fast device takes 5 ms, the CPU 60 and the slow device 90. The slow one loses to the
        // CPU as well, so it could not be chosen even without the fast one.
        std::this_thread::sleep_for(std::chrono::milliseconds(on.contains(fast) ? 5 : on.contains(slow) ? 90 : 60));
        auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 2, 2), 1);
        client->requestFinished(QVariant::fromValue(image), QVariant(), QVariant());
        return true;
    });
    int ends = 0;
    QJsonObject record;
    QString report;
    // The run deletes itself after its end, so it is held in a QPointer, which turns null at that
    // moment instead of dangling.
    QPointer<GPUProfiler> run = GPUProfiler::startInBackground(&engine, [&](QJsonObject const& r, QString const& t) {
        ++ends;
        record = r;
        report = t;
    });
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->isInBackground());
    // Held while the service is busy: no render yet, and nothing on screen.
    QElapsedTimer held;
    held.start();
    // Three polling intervals give the run several chances to ask whether the service is idle and
    // be told no.
    while (held.elapsed() < 3 * GPUProfiler::kIdlePollMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(run->isVisible());
    idle = true;
    QElapsedTimer clock;
    clock.start();
    // The limit of 10 seconds turns a run that hangs into a failed check instead of a test that
    // does not end.
    while (ends == 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(ends, 1);
    // 3 runs x 2 renders = 6.
    EXPECT_EQ(renders, 6);  // the CPU and both devices, warm-up and measured
    EXPECT_EQ(record.value(QStringLiteral("Device to Use")).toString(), fast->deviceName());
    EXPECT_TRUE(report.contains(QStringLiteral("Selecting device Fast Device"))) << report.toStdString();
    EXPECT_TRUE(GPEngine::isDeviceEnabled(fast));
    EXPECT_FALSE(GPEngine::isDeviceEnabled(slow));
    // It goes by itself once it has told its end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Null only because the deferred delete was sent just before: processEvents() called outside
    // an event loop leaves such events waiting.
    EXPECT_TRUE(run.isNull());
    GPUProfiler::setIdleCheck(nullptr);
}

TEST_F(GPUProfilerDialog, ABackgroundRunDeletedWhileItTestsGivesTheDevicesBackAndTellsNoEnd)
{
    auto first = addDevice(QStringLiteral("First Device"));
    auto second = addDevice(QStringLiteral("Second Device"));
    engine.enableDevice(second);
    bool deviceRenderAsked = false;
    // The CPU's renders finish; the first device's never does.
    GPUProfiler::setTestRenderSubmitter([&](RequestClient* client, QSize) {
        // Finishes the render when no device is on, as for the CPU, or when just the second one
        // is. Any other set means that the first device is under test, and that render stays open.
        if (!engine.enabledDevices().isEmpty() && engine.enabledDevices() != QList<std::shared_ptr<GPDevice>>{second})
        {
            deviceRenderAsked = true;
            return true;
        }
        auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 2, 2), 1);
        client->requestFinished(QVariant::fromValue(image), QVariant(), QVariant());
        return true;
    });
    int ends = 0;
    GPUProfiler* run = GPUProfiler::startInBackground(&engine, [&](QJsonObject const&, QString const&) { ++ends; });
    QElapsedTimer clock;
    clock.start();
    while (!deviceRenderAsked && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Without an open device render the delete below would not hit the run in the middle of a
    // test, and the checks after it would show nothing.
    ASSERT_TRUE(deviceRenderAsked);
    delete run;
    // Gives an end that was still queued the chance to arrive and be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 0);
    // The destructor restores the states, just as cancelling in the dialog does.
    EXPECT_FALSE(engine.enabledDevices().contains(first)) << "the device under test when deleted";
    EXPECT_TRUE(engine.enabledDevices().contains(second)) << "enabled before the tests";
}

}  // namespace
