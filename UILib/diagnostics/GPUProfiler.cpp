/*
 * A test render is timed on the CPU and on each GPU device, and the fastest device that beats the
 * CPU is enabled. There are two passes, a small warm-up and a large measured one, each starting
 * with the CPU at index -1. runNextTest submits a render, requestFinished takes its result and
 * moves the index on, and finishMeasuredPass makes the choice. The run is either a modal dialog
 * with a countdown, through detect(), or has no widgets and ends in a callback, through
 * startInBackground(). The devices enabled beforehand are remembered, so that a run that is
 * cancelled or fails in the background can put them back.
 */
#include "GPUProfiler.h"

#include "BFImageBufferMetaType.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "LogToConsole.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>

namespace
{

GPUProfiler::TestRenderSubmitter& submitter()
{
    static GPUProfiler::TestRenderSubmitter instance;
    return instance;
}

GPUProfiler::IdleCheck& installedIdleCheck()
{
    static GPUProfiler::IdleCheck instance;
    return instance;
}

// Test render of the built-in raw image: its full size in the measured pass.
QSize const kWarmUpSize(200, 200);
QSize const kTestImageSize(3648, 2736);

// Pads the label on the left to 20 columns so the values line up: "Local Memory: " has 14
// characters and gets six spaces in front.
QString capabilityLine(QString const& label, QString const& value)
{
    return label.rightJustified(20, QLatin1Char(' ')) + value + QLatin1Char('\n');
}

}  // namespace

// Shared by all profilers. The function gets the profiler and the image size, and returns false if
// it cannot take the render; the result is delivered through requestFinished.
void GPUProfiler::setTestRenderSubmitter(TestRenderSubmitter value)
{
    submitter() = std::move(value);
}

GPUProfiler::GPUProfiler(GPEngine* engine) : QDialog(nullptr), engine_(engine)
{
    setObjectName(QStringLiteral("GPUProfiler"));
    // Single shot, since countdownTick restarts the timer itself for each further second.
    countdownTimer_.setSingleShot(true);
    connect(&countdownTimer_, &QTimer::timeout, this, [this] { countdownTick(); });
}

void GPUProfiler::setIdleCheck(IdleCheck check)
{
    installedIdleCheck() = std::move(check);
}

GPUProfiler::IdleCheck GPUProfiler::idleCheck()
{
    return installedIdleCheck();
}

GPUProfiler::TestRenderSubmitter GPUProfiler::testRenderSubmitter()
{
    return submitter();
}

GPUProfiler::~GPUProfiler()
{
    // Covers a profiler destroyed in the middle of a run. After a completed choice testing_ is
    // false, so the chosen device stays enabled.
    if (testing_)
        restoreTestedDevices();
}

// The profiler deletes itself once the run ends, so the returned pointer must not be used after
// the callback. No widgets are built on this path, which is why shared methods test the buttons
// for null.
GPUProfiler* GPUProfiler::startInBackground(GPEngine* engine, GPEngine::DetectionDone done)
{
    auto* profiler = new GPUProfiler(engine);
    profiler->background_ = true;
    profiler->done_ = std::move(done);
    profiler->prepareRun(profiler->backgroundReport_);
    // From the event loop: the caller has the run in hand before any end.
    QTimer::singleShot(0, profiler, [profiler] { profiler->startTests(); });
    return profiler;
}

void GPUProfiler::finishInBackground(QJsonObject const& record)
{
    testing_ = false;
    // Moved out first, so that the callback can be called only once.
    GPEngine::DetectionDone done = std::move(done_);
    done_ = nullptr;
    // The deletion waits for the event loop, so the report member is still valid while the
    // callback below reads it.
    deleteLater();
    if (done)
        done(record, backgroundReport_);
}

// True means that the next test was put off and runNextTest will be called again, so the caller
// must return at once. Applies only to background runs with an idle check installed.
bool GPUProfiler::waitsForIdle()
{
    IdleCheck const& isIdle = installedIdleCheck();
    if (!background_ || !isIdle)
        return false;
    // The clock starts at the first poll of a test and is invalidated when the test may go ahead,
    // so each test has its own longest wait.
    if (!idleWait_.isValid())
        idleWait_.start();
    if (isIdle() || idleWait_.elapsed() > kLongestIdleWaitMs)
    {
        idleWait_.invalidate();
        return false;
    }
    QTimer::singleShot(kIdlePollMs, this, [this] { runNextTest(); });
    return true;
}

// Gives the index of the shortest time below the CPU's, or -1 if there is none. With a CPU time of
// 900 and device times 1200, 400 and 400 the answer is 1: the first is slower than the CPU, and on
// a tie the earlier device wins.
int GPUProfiler::chooseDevice(int cpuTime, QList<int> const& deviceTimes)
{
    int best = 1000000;
    int chosen = -1;
    for (int i = 0; i < deviceTimes.size(); ++i)
    {
        if (deviceTimes[i] < best && deviceTimes[i] < cpuTime)
        {
            chosen = i;
            best = deviceTimes[i];
        }
    }
    return chosen;
}

QJsonObject GPUProfiler::detect(QString& report)
{
    // The dialog needs a QApplication and its thread; anywhere else the record is empty and the
    // report untouched.
    if (!qApp || QThread::currentThread() != qApp->thread() || !qobject_cast<QApplication*>(qApp))
        return QJsonObject();
    // A rejected dialog gives an empty record, even though result_ already holds the capabilities.
    QJsonObject const record = runDialog(report) == QDialog::Accepted ? result_ : QJsonObject();
    report += QLatin1Char('\n');
    for (auto it = record.begin(); it != record.end(); ++it)
    {
        // The record mixes one object per device with plain strings such as "Device to Use"; only
        // the objects hold timings.
        if (!it.value().isObject())
            continue;
        QJsonObject const device = it.value().toObject();
        for (auto entry = device.begin(); entry != device.end(); ++entry)
            if (entry.key().startsWith(QLatin1String("EndToEnd")))
                report += QStringLiteral("EndToEnd %1:  ").arg(it.key()) + entry.value().toString() + QLatin1Char('\n');
    }
    return record;
}

void GPUProfiler::setAction(QString const& text, std::function<void()> action)
{
    if (!actionButton_)
        return;
    actionButton_->setText(text);
    // Drops the previous action, so that a click runs only the latest one, however often the
    // button changes its role.
    disconnect(action_);
    action_ = connect(actionButton_, &QPushButton::clicked, this, std::move(action));
}

void GPUProfiler::prepareRun(QString& report)
{
    result_ = QJsonObject();
    // A copy of the list: the removals below do not change the engine's own.
    devices_ = engine_->devices();
    testIndex_ = -1;
    warmUp_ = true;

    // Every device's capabilities, OpenCL devices included (this system has
    // no other kind of compute device).
    for (auto const& device : devices_)
    {
        std::shared_ptr<GPDeviceInfo> info = device->capabilities();
        // A device without capabilities gets no entry here, but it stays in the list and is
        // tested.
        if (!info)
            continue;
        QJsonObject values;
        report += QLatin1Char('\n') + device->deviceName().toUpper() + QStringLiteral("\n\n");
        struct Line
        {
            char const* label;
            // Bytes are shifted down to KB, so 65536 reads 64 KB.
            QString value;
            char const* key;
        } const lines[] = {
            {"Local Memory: ", QStringLiteral("%1 KB").arg(info->localMemorySize >> 10), "locMem"},
            {"MaxWorkgroupSize: ", QString::number(info->workGroupLimit), "maxWGSize"},
            {"MaxBufferSize: ", QStringLiteral("%1 MB").arg(double(info->maxBufferLength) / 1048576.0, 0, 'f', 2),
             "maxAlloc"},
            {"vRam: ", QStringLiteral("%1 GB").arg(double(info->vRAM) / 1073741824.0, 0, 'f', 2), "vRam"},
            {"Vendor: ", device->vendorName(), "vendor"},
            {"API version: ", info->family, "APIVersion"},
        };
        for (Line const& line : lines)
        {
            report += capabilityLine(QString::fromLatin1(line.label), line.value);
            values.insert(QString::fromLatin1(line.key), line.value);
        }
        result_.insert(device->deviceName(), values);
    }

    // Devices whose vendor() is 3 are left out of the tests while another device remains, so this
    // loop cannot empty the list. Their capabilities are already in the report. The index stays
    // put after a removal because the next device moves into that place.
    for (int i = 0; i < devices_.size();)
    {
        if (devices_[i]->vendor() == 3 && devices_.size() > 1)
            devices_.removeAt(i);
        else
            ++i;
    }
}

int GPUProfiler::runDialog(QString& report)
{
    setWindowTitle(QStringLiteral("Detecting GPUs"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    infoLabel_ = new QLabel(QDialog::tr("Please wait while your GPUs are tested"), this);
    infoLabel_->setProperty("Information", true);
    layout->addWidget(infoLabel_);
    reportView_ = new QTextEdit(this);
    reportView_->setReadOnly(true);
    reportView_->setMinimumSize(400, 200);
    layout->addWidget(reportView_);
    deviceArea_ = new QVBoxLayout;
    layout->addLayout(deviceArea_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    manualButton_ = new QPushButton(QDialog::tr("Manual"), this);
    row->addWidget(manualButton_);
    row->addSpacing(10);
    actionButton_ = new QPushButton(QDialog::tr("Cancel"), this);
    row->addWidget(actionButton_);
    layout->addLayout(row);
    connect(manualButton_, &QPushButton::clicked, this, [this] { manualMode(); });
    // A click during the countdown starts the tests at once; startTests then turns the button into
    // a real Cancel.
    setAction(actionButton_->text(), [this] { startTests(); });
    resize(minimumSizeHint());

    prepareRun(report);
    // Called before exec() to label the button and arm the timer; later ticks come from the
    // dialog's event loop.
    countdownTick();
    return exec();
}

void GPUProfiler::countdownTick()
{
    // Ignores a tick that arrives after the tests or manual mode have begun.
    if (testsStarted_)
        return;
    actionButton_->setText(QStringLiteral("Auto...(%1)").arg(countdown_));
    // From 2, the button shows 2, 1 and 0 a second apart, and the tests start together with the 0.
    --countdown_;
    if (countdown_ < 0)
        startTests();
    else
        countdownTimer_.start(1000);
}

void GPUProfiler::startTests()
{
    testsStarted_ = true;
    testing_ = true;
    // This snapshot has to be taken before runNextTest disables the first device, or there would
    // be nothing right to restore.
    enabledBefore_.clear();
    for (auto const& device : engine_->devices())
        if (engine_->enabledDevices().contains(device))
            enabledBefore_.append(device);
    countdownTimer_.stop();
    if (manualButton_)
        manualButton_->hide();
    setAction(QStringLiteral("Cancel"), [this] { reject(); });
    if (actionButton_)
        actionButton_->setFocus();
    runNextTest();
}

void GPUProfiler::appendReport(QString const& text)
{
    // Background text joins the capabilities in the report for the callback. In the dialog it goes
    // only to the view, not to the string given to detect().
    if (background_)
    {
        backgroundReport_ += text;
        return;
    }
    reportView_->setPlainText(reportView_->toPlainText() + text);
    reportView_->moveCursor(QTextCursor::End);
    reportView_->ensureCursorVisible();
}

void GPUProfiler::runNextTest()
{
    if (devices_.isEmpty())
    {
        bool const none = engine_->devices().isEmpty();
        appendReport(none ? QStringLiteral("\nNo valid GPU detected.")
                          : QStringLiteral("\nNone of the GPUs passed the test to be automatically enabled.\n\n"
                                           "You could try to enable it manually in Edit->Preferences->GPU."));
        if (background_)
        {
            restoreTestedDevices();
            finishInBackground(QJsonObject());
            return;
        }
        setAction(QStringLiteral("Close"), [this] { close(); });
        actionButton_->setFocus();
        QTimer::singleShot(none ? 5000 : 8000, this, [this] { reject(); });
        return;
    }
    // Comes before any device is switched and before the stopwatch starts, so that waiting does
    // not count as render time.
    if (waitsForIdle())
        return;
    // The CPU step at the head of each pass disables all tested devices; the later steps enable
    // the device whose turn it is.
    if (testIndex_ < 0)
        for (auto const& device : devices_)
            engine_->disableDevice(device);
    else
        engine_->enableDevice(devices_[testIndex_]);
    QString const where = testIndex_ < 0 ? QStringLiteral("CPU") : devices_[testIndex_]->deviceName();
    appendReport(QStringLiteral("Testing %1 image in %2...\n").arg(warmUp_ ? QStringLiteral("small") : QStringLiteral("large"), where));
    stopwatch_.start();
    // With no submitter, or a refused render, the test ends as a failed one: the empty result
    // takes the same path as a render without an image.
    if (!submitter() || !submitter()(this, warmUp_ ? kWarmUpSize : kTestImageSize))
    {
        LogToConsole(QStringLiteral("GPU detection could not submit its test render: no render service accepted it"));
        requestFinished(QVariant(), QVariant(), QVariant());
    }
}

// An empty image means failure. A background run then restores the devices and reports an empty
// record, while the dialog changes to manual selection after five seconds.
void GPUProfiler::requestFinished(const QVariant& result, const QVariant&, const QVariant&)
{
    if (!result.value<BFImageBufferPtr>())
    {
        if (background_)
        {
            appendReport(QStringLiteral("\nThere has been an error: no device was chosen."));
            restoreTestedDevices();
            finishInBackground(QJsonObject());
            return;
        }
        reportView_->setPlainText(QStringLiteral("There has been an error.\n Changing to Manual mode"));
        QTimer::singleShot(5000, this, [this] { manualMode(); });
        return;
    }
    appendReport(QStringLiteral("Done\n"));
    // Warm-up times are thrown away; only the large image is measured.
    if (!warmUp_)
    {
        int const elapsed = int(stopwatch_.elapsed());
        if (testIndex_ < 0)
        {
            cpuTime_ = elapsed;
        }
        else
        {
            // Appended in the order of devices_, so the same index finds a device and its time.
            deviceTimes_.append(elapsed);
            engine_->disableDevice(devices_[testIndex_]);
        }
    }
    // With two devices the index runs -1, 0, 1 and reaches 2, which ends the pass. After the
    // warm-up it goes back to -1 for the measured pass.
    ++testIndex_;
    if (testIndex_ < devices_.size())
    {
        runNextTest();
        return;
    }
    if (warmUp_)
    {
        warmUp_ = false;
        testIndex_ = -1;
        runNextTest();
        return;
    }
    finishMeasuredPass();
}

void GPUProfiler::finishMeasuredPass()
{
    if (deviceTimes_.size() != devices_.size())
    {
        QTimer::singleShot(1000, this, [this] { reject(); });
        return;
    }
    QString summary = QStringLiteral("\n%1: %2\n").arg(QStringLiteral("CPU"), QStringLiteral("%1 ms").arg(cpuTime_));
    for (int i = 0; i < devices_.size(); ++i)
    {
        QString const name = devices_[i]->deviceName();
        int const time = deviceTimes_[i];
        result_.insert(QStringLiteral("Devices Tested"), QString::number(devices_.size()));
        // toObject() gives a copy, so the object is changed and inserted again; the capabilities
        // gathered by prepareRun are kept.
        QJsonObject values = result_.value(name).toObject();
        // A CPU time of 1200 and a device time of 400 give 3.00x. A time of 0 is written as ERROR
        // instead of being divided by.
        values.insert(QStringLiteral("EndToEnd:"), time == 0 ? QStringLiteral("ERROR")
                                                             : QStringLiteral("%1x").arg(float(cpuTime_) / float(time), 0, 'f', 2));
        result_.insert(name, values);
        summary += QStringLiteral("%1 : %2\n").arg(name, QStringLiteral("%1 ms").arg(time));
    }
    appendReport(summary);
    int const chosen = chooseDevice(cpuTime_, deviceTimes_);
    if (chosen >= 0)
    {
        bestDevice_ = devices_[chosen];
        float const speed = float(cpuTime_) / float(deviceTimes_[chosen]);
        appendReport(QStringLiteral("\nSpeed multipler of x%2\nSelecting device %1")
                         .arg(bestDevice_->deviceName(), QString::number(speed, 'f', 2)));
        // Each tested device was disabled after its measured render, so this is the only one of
        // them left on. If none beat the CPU, all of them stay off.
        engine_->enableDevice(bestDevice_);
        result_.insert(QStringLiteral("Device to Use"), bestDevice_->deviceName());
    }
    else
    {
        appendReport(QStringLiteral("\nNo GPU device was faster than the CPU\nNone selected."));
        result_.insert(QStringLiteral("Device to Use"), QStringLiteral("NONE"));
    }
    // Cleared before the run ends, since reject() and the destructor would otherwise undo the
    // choice.
    testing_ = false;
    if (background_)
    {
        finishInBackground(result_);
        return;
    }
    setAction(QStringLiteral("Continue"), [this] { accept(); });
    // The dialog accepts by itself after ten seconds if nobody presses Continue.
    QTimer::singleShot(10000, this, [this] { accept(); });
}

// Returns the tested devices to the state noted by startTests; devices left out of the tests are
// not touched. Clearing testing_ keeps a later reject() or the destructor from doing it again.
void GPUProfiler::restoreTestedDevices()
{
    testing_ = false;
    for (auto const& device : devices_)
    {
        if (enabledBefore_.contains(device))
            engine_->enableDevice(device);
        else
            engine_->disableDevice(device);
    }
}

// Cancel, the Escape key and closing the window all come through here, so each of them restores
// the devices during a run.
void GPUProfiler::reject()
{
    if (testing_)
        restoreTestedDevices();
    QDialog::reject();
}

void GPUProfiler::manualMode()
{
    // From here the user's selection counts, so a later reject() must not bring back the earlier
    // state.
    testing_ = false;
    reportView_->hide();
    infoLabel_->setText(QStringLiteral("Manually select your desired GPU"));
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    auto* none = new QRadioButton(QStringLiteral("No GPU"), box);
    layout->addWidget(none);
    connect(none, &QRadioButton::toggled, this, [this](bool checked) {
        if (!checked)
            return;
        for (auto const& device : devices_)
            engine_->disableDevice(device);
        result_.remove(QStringLiteral("Device to Use"));
    });
    // Lists the engine's devices, including those left out of the tests, and disables each one to
    // match the initial "No GPU".
    for (auto const& device : engine_->devices())
    {
        auto* button = new QRadioButton(device->deviceName(), box);
        engine_->disableDevice(device);
        layout->addWidget(button);
        connect(button, &QRadioButton::toggled, this, [this, device](bool checked) {
            if (!checked)
                return;
            engine_->enableDevice(device);
            result_.insert(QStringLiteral("Device to Use"), device->deviceName());
        });
    }
    layout->addStretch();
    // Set after the connection, so its handler runs now and removes a device name from the result.
    none->setChecked(true);
    deviceArea_->addWidget(box);
    box->show();  // added to a dialog already on screen
    countdownTimer_.stop();
    // Together with the stopped timer this keeps the countdown from starting the tests during
    // manual selection.
    testsStarted_ = true;
    manualButton_->hide();
    // Accepting makes detect() return the record with the device selected here, or without "Device
    // to Use" for "No GPU".
    setAction(QStringLiteral("Done"), [this] { accept(); });
}
