// Compiled into every program that links the user interface: the compute
// engine's GPU detection runs the "Detecting GPUs" dialog, or its tests in
// the background, whose test render goes through the process's media cache
// once there is one.
#include "GPEngine.h"
#include "GPUProfiler.h"
#include "MediaCache.h"
#include "ProfilerTestRender.h"

namespace {

const bool installed = [] {
    GPEngine::installDetector([](GPEngine* engine, QString& report) {
        GPUProfiler profiler(engine);
        return profiler.detect(report);
    });
    GPEngine::installBackgroundDetector([](GPEngine* engine, GPEngine::DetectionDone done) -> QObject* {
        return GPUProfiler::startInBackground(engine, std::move(done));
    });
    GPUProfiler::setTestRenderSubmitter([](RequestClient* client, QSize target) {
        MediaCache* const cache = MediaCache::existingInstance();
        return cache && ProfilerTestRender::submit(*cache, client, target);
    });
    // The user's renders (thumbnails, the preview) go first.
    GPUProfiler::setIdleCheck([] {
        MediaCache* const cache = MediaCache::existingInstance();
        return !cache || !cache->hasRenderJobs();
    });
    return true;
}();

}  // namespace
