// A played-back filter call of a 48 MP 16-bit RGB layer through the filter
// plug-in, against the scripted application over the real channel: it reads
// the layer in blocks, inverts them and writes them back. Reported as MB/s of
// layer bytes each way, by block height, beside the reference: the same
// bytes copied in and out within one process.
//
// Then the time of a whole call on a 64 x 64 layer, from the start selector
// to the finish: against the main program in server mode (its start-up,
// offscreen, in a home of its own), beside the scripted application's.

#include "HostABI.h"
#include "PluginEntryPoints.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Width = 8000, Height = 6000, Planes = 3, Bytes = 2;

struct Layer
{
    Layer(int w, int h) : width(w), height(h), RowBytes(std::size_t(w) * Planes * Bytes) {}
    int width;
    int height;
    std::size_t RowBytes;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(RowBytes * std::size_t(height), 0x40);
    std::vector<uint8_t> out;
    LvRect32 pending{};
    LvFilterRecord record{};
};

int16_t advance(void* host)
{
    auto& l = *static_cast<Layer*>(host);
    LvFilterRecord& r = l.record;
    const std::size_t RowBytes = l.RowBytes;
    if (l.pending.right > l.pending.left)
        for (int y = l.pending.top; y < l.pending.bottom; ++y)
            std::memcpy(&l.pixels[std::size_t(y) * RowBytes], &l.out[std::size_t(y - l.pending.top) * RowBytes], RowBytes);
    l.pending = LvRect32{};
    if (r.inRect.right > r.inRect.left)
    {
        r.inData = &l.pixels[std::size_t(r.inRect.top) * RowBytes];
        r.inRowBytes = int32_t(RowBytes);
    }
    if (r.outRect.right > r.outRect.left)
    {
        l.out.assign(&l.pixels[std::size_t(r.outRect.top) * RowBytes], &l.pixels[std::size_t(r.outRect.bottom) * RowBytes]);
        r.outData = l.out.data();
        r.outRowBytes = int32_t(RowBytes);
        l.pending = r.outRect;
    }
    return 0;
}

void filterCall(Layer& layer)
{
    LvFilterRecord& r = layer.record;
    r = LvFilterRecord{};
    r.abiVersion = LV_HOST_ABI_VERSION;
    r.recordSize = sizeof(LvFilterRecord);
    r.bigDocument = 1;
    r.host = &layer;
    r.imageMode = lvModeRGB;
    r.depth = 16;
    r.planes = r.outPlanes = Planes;
    r.filterCase = lvCaseFlatImage;
    r.filterRect = r.documentRect = LvRect32{0, 0, layer.width, layer.height};
    r.maxSpace = 100000000;
    r.advanceState = &advance;
    r.abortProc = [](void*) { return int32_t(0); };
    // The procedures every host offers; this one keeps no parameters and
    // converts no colours.
    r.progressProc = [](void*, int32_t, int32_t) {};
    r.parameters.store = [](void*, const void*, size_t) { return int16_t(0); };
    r.parameters.load = [](void*, size_t* size) -> const void* {
        *size = 0;
        return nullptr;
    };
    r.colorServices = [](void*, LvColorServicesInfo*) { return int16_t(-1); };
    r.displayPixels = [](void*, const LvPixelMap*, uint8_t*, int32_t) { return int16_t(-1); };
    int16_t result = 0;
    for (int16_t selector : {1, 2, 3, 4, 5})
    {
        LumivaneEntryPoint(selector, &r, nullptr, &result);
        if (result != 0)
            std::abort();
    }
}

void PlayedBackCall(benchmark::State& state)
{
    setenv("LV_LUMIVANE_PLUGIN_APPLICATION", LV_SCRIPTED_APPLICATION, 1);
    setenv("LV_SCRIPTED_MODE", "good", 1);
    setenv("LV_SCRIPTED_ROWS", std::to_string(state.range(0)).c_str(), 1);
    Layer layer(Width, Height);
    for (auto _ : state)
        filterCall(layer);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(layer.RowBytes) * Height);
}

// The same bytes copied in and out in blocks of the same height.
void CopiesInProcess(benchmark::State& state)
{
    Layer layer(Width, Height);
    const std::size_t RowBytes = layer.RowBytes;
    std::vector<uint8_t> block(RowBytes * std::size_t(state.range(0)));
    for (auto _ : state)
        for (int top = 0; top < Height; top += int(state.range(0)))
        {
            const int rows = std::min<int>(int(state.range(0)), Height - top);
            std::memcpy(block.data(), &layer.pixels[std::size_t(top) * RowBytes], RowBytes * rows);
            benchmark::DoNotOptimize(block.data());
            std::memcpy(&layer.pixels[std::size_t(top) * RowBytes], block.data(), RowBytes * rows);
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(RowBytes) * Height);
}

void SmallCall(benchmark::State& state, const char* application)
{
    char home[] = "/tmp/plugin-bench-XXXXXX";
    if (!mkdtemp(home))
        std::abort();
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (std::string(home) + "/cache").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LV_LUMIVANE_PLUGIN_APPLICATION", application, 1);
    setenv("LV_SCRIPTED_MODE", "good", 1);
    Layer layer(64, 64);
    for (auto _ : state)
        filterCall(layer);
    std::filesystem::remove_all(home);
}

void CallThroughTheMainProgram(benchmark::State& state)
{
    SmallCall(state, LV_MAIN_PROGRAM);
}

void CallThroughTheScriptedApplication(benchmark::State& state)
{
    SmallCall(state, LV_SCRIPTED_APPLICATION);
}

} // namespace

BENCHMARK(CallThroughTheMainProgram)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CallThroughTheScriptedApplication)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlayedBackCall)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CopiesInProcess)->Arg(256)->Arg(2048)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
