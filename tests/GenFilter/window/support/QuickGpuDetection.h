#pragma once

#include "BFImageBufferMetaType.h"
#include "GPEngine.h"
#include "GPUProfiler.h"
#include "GpuDetectionOff.h"

#include <QSettings>
#include <QSize>
#include <QThread>

#include <memory>

// The start-up's GPU detection switched on for a test of the window, quick
// and holdable: its test render answers at once with a small image, a little
// later on a device than on the processor (so none is chosen and the
// process's devices stay off), and while held its renders wait as they do
// behind the user's own. The program's test render and idle check, and the
// detection switched off, come back at the end.
class QuickGpuDetection
{
public:
    QuickGpuDetection()
        : submitter_(GPUProfiler::testRenderSubmitter())
        , idle_(GPUProfiler::idleCheck())
    {
        QSettings().remove(GpuDetectionOff::key());
        QSettings().remove(QStringLiteral("GPUManager/GPUAutoDetect6"));
        GPUProfiler::setIdleCheck([this] { return !held_; });
        GPUProfiler::setTestRenderSubmitter([this](RequestClient* client, QSize) {
            ++renders_;
            if (!GPEngine::instance()->enabledDevices().isEmpty())
                QThread::msleep(20);
            auto image = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 2, 2), 1);
            client->requestFinished(QVariant::fromValue(image), QVariant(), QVariant());
            return true;
        });
    }

    ~QuickGpuDetection()
    {
        GPUProfiler::setTestRenderSubmitter(submitter_);
        GPUProfiler::setIdleCheck(idle_);
        QSettings().remove(QStringLiteral("GPUManager"));
        GpuDetectionOff::here();
    }

    QuickGpuDetection(const QuickGpuDetection&) = delete;
    QuickGpuDetection& operator=(const QuickGpuDetection&) = delete;

    void hold(bool held) { held_ = held; }
    int renders() const { return renders_; }
    static bool done() { return QSettings().value(QStringLiteral("GPUManager/GPUAutoDetect6")).toBool(); }

private:
    GPUProfiler::TestRenderSubmitter submitter_;
    GPUProfiler::IdleCheck idle_;
    bool held_ = false;
    int renders_ = 0;
};
