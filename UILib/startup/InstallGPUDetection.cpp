// Compiled into every program that links the user interface: the compute
// engine's GPU detection runs the "Detecting GPUs" dialog, whose test render
// goes through the process's media cache once there is one.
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
    GPUProfiler::setTestRenderSubmitter([](RequestClient* client, QSize target) {
        MediaCache* const cache = MediaCache::existingInstance();
        return cache && ProfilerTestRender::submit(*cache, client, target);
    });
    return true;
}();

}  // namespace
