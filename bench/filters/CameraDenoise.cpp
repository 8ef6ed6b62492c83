// The camera denoise on the processor, eight threads. Quality: a synthetic
// linear scene (slanted edge, zone plate, grey ramp, saturated patches, fine
// stripes) with noise drawn from the camera's linear noise law at ISO 800,
// 3200 and 12800, scored by PSNR and SSIM against the clean scene after a
// display gamma, beside OpenCV's non-local means (colour) and bilateral
// filter on the same inputs in the same run, timed by the clock and by the
// processor time of all the process's threads. Speed: a 24 MP raster at full
// size, a 2048- and a 1024-pixel preview, with peak memory, on the
// processor and on the first compute device.

#include <benchmark/benchmark.h>

#include "CameraDenoise.h"
#include "CameraProfile.h"
#include "CameraProfileManager.h"
#include "ColorManager.h"
#include "DngCameraProfile.h"
#include "EditParameterTable.h"
#include "ElectronicNoiseModel.h"
#include "FourCharCode.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "PeakMemory.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <QUuid>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

namespace
{

constexpr int kThreads = 8;
constexpr int kQualityWide = 1024;
constexpr int kQualityHigh = 768;

CameraNoiseRecord camera()
{
    CameraNoiseRecord r;
    r.xPixels = 6000;
    r.yPixels = 4000;
    r.sensorWidth = 23.5f;
    r.sensorHeight = 15.6f;
    r.baseISO = 100.0f;
    r.baseDR = 11.5f;
    r.highISO = 6400.0f;
    r.highDR = 7.5f;
    r.pixelDeadDim = 0.25f;
    return r;
}

struct Environment
{
    Environment()
    {
        registerEditParameters();
        auto data = std::make_unique<CameraProfileData>();
        data->supported = true;
        data->cameraIdentities.push_back({"Bench", "Camera"});
        data->dngCameraProfile.uniqueCameraModel = "Bench Camera";
        CameraNoiseRecord const r = camera();
        data->noiseModel = NoiseModel{r.xPixels,      r.yPixels, r.sensorWidth, r.sensorHeight, r.baseISO,
                                      r.baseDR,       r.highISO, r.highDR,      r.pixelDeadDim};
        manager.addProfile(std::make_shared<CameraProfile>(std::move(data), nullptr));
        CameraProfileManager* m = &manager;
        CameraProfileManager::setApplicationManagerAccessor([m] { return m; });
        edit.setValue(fourCharCode("NPlm"), 1.0);
        edit.setValue(fourCharCode("NPch"), 1.0);
    }
    CameraProfileManager manager;
    MediaParams edit;
};

Environment& environment()
{
    static Environment e;
    return e;
}

// Linear camera values of the clean scene, channel c, at (x, y) of w x h.
float scene(int x, int y, int c, int w, int h)
{
    float const u = float(x) / float(w), v = float(y) / float(h);
    float grey;
    if (u < 0.33f)
        grey = (u * 0.8f + 0.1f * v > 0.15f) ? 20000.0f : 2500.0f; // slanted edge
    else if (u < 0.66f)
    {
        float const r2 = (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f);
        grey = 9000.0f + 6000.0f * std::cos(900.0f * r2); // zone plate
    }
    else if (v < 0.5f)
        grey = 300.0f + 40000.0f * (u - 0.66f) / 0.34f; // ramp
    else
        grey = (x / 3) % 2 ? 14000.0f : 7000.0f; // fine stripes
    float const tint[3][3] = {{1.0f, 1.0f, 1.0f}, {1.6f, 0.5f, 0.3f}, {0.3f, 0.6f, 1.5f}};
    int const patch = (v > 0.8f && u > 0.1f && u < 0.6f) ? 1 + (x / 64) % 2 : 0;
    return std::min(60000.0f, grey * tint[patch][c] * (c == 1 ? 1.0f : 0.7f));
}

BFImageBufferPtr raster(int w, int h, float iso, bool noisy)
{
    ElectronicNoiseModel model;
    model.setCameraData(camera());
    model.setIso(65535, iso);
    std::mt19937 random(11);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, w, h), 2);
    b->maxValue = 65535;
    b->organization.SetColorSpace(ColorManager::kCameraNative);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const clean = scene(x, y, c, w, h);
                float const v = noisy ? clean + std::sqrt(model.varianceAt(int(clean))) * normal(random) : clean;
                *TypedSample<uint16_t>(*b, x, y, c) = uint16_t(std::min(65535.0f, std::max(0.0f, v)));
            }
    return b;
}

// A copy with samples of its own: the copy constructor shares them, and the
// denoise works in place.
BFImageBufferPtr copyOf(BFImageBuffer const& image)
{
    auto copy = std::make_shared<BFImageBuffer>(image.organization, image.area, image.bytesPerSample, false);
    copy->maxValue = image.maxValue;
    copy->CopyFrom(image.area, image);
    return copy;
}

// The display form: linear / 65535 with a 1/2.2 gamma, 8-bit BGR.
cv::Mat display(BFImageBuffer const& b)
{
    cv::Mat m(b.Height(), b.Width(), CV_8UC3);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const v = float(*TypedSample<uint16_t>(b, x, y, c)) / 65535.0f;
                m.at<cv::Vec3b>(y, x)[2 - c] = cv::saturate_cast<uchar>(255.0f * std::pow(v, 1.0f / 2.2f));
            }
    return m;
}

double psnr(cv::Mat const& a, cv::Mat const& b)
{
    return cv::PSNR(a, b, 255.0);
}

// Mean SSIM over the three channels, 11 x 11 Gaussian windows of sigma 1.5.
double ssim(cv::Mat const& a, cv::Mat const& b)
{
    double const c1 = 6.5025, c2 = 58.5225;
    cv::Mat x, y;
    a.convertTo(x, CV_64F);
    b.convertTo(y, CV_64F);
    auto blur = [](cv::Mat const& m) {
        cv::Mat r;
        cv::GaussianBlur(m, r, cv::Size(11, 11), 1.5);
        return r;
    };
    cv::Mat const mx = blur(x), my = blur(y);
    cv::Mat const sxx = blur(x.mul(x)) - mx.mul(mx), syy = blur(y.mul(y)) - my.mul(my);
    cv::Mat const sxy = blur(x.mul(y)) - mx.mul(my);
    cv::Mat const num = (2 * mx.mul(my) + c1).mul(2 * sxy + c2);
    cv::Mat const den = (mx.mul(mx) + my.mul(my) + c1).mul(sxx + syy + c2);
    cv::Mat map;
    cv::divide(num, den, map);
    cv::Scalar const s = cv::mean(map);
    return (s[0] + s[1] + s[2]) / 3.0;
}

struct Inputs
{
    cv::Mat clean, noisy;
    BFImageBufferPtr noisyRaster;
    double sigma; // of the display-form noise
};

Inputs const& inputs(float iso)
{
    static std::map<int, Inputs> cache;
    auto found = cache.find(int(iso));
    if (found != cache.end())
        return found->second;
    Inputs in;
    in.clean = display(*raster(kQualityWide, kQualityHigh, iso, false));
    in.noisyRaster = raster(kQualityWide, kQualityHigh, iso, true);
    in.noisy = display(*in.noisyRaster);
    cv::Mat d;
    cv::absdiff(in.clean, in.noisy, d);
    cv::Mat d64;
    d.convertTo(d64, CV_64F);
    in.sigma = std::sqrt(cv::mean(d64.mul(d64))[0]);
    return cache.emplace(int(iso), in).first->second;
}

void report(benchmark::State& state, Inputs const& in, cv::Mat const& result)
{
    state.counters["PSNR_dB"] = psnr(in.clean, result);
    state.counters["SSIM"] = ssim(in.clean, result);
    state.counters["noisy_PSNR_dB"] = psnr(in.clean, in.noisy);
    // The same per part of the scene (the tinted patches lie over the edge
    // and the zone plate), to see where the error is.
    int const w = in.clean.cols, h = in.clean.rows;
    auto part = [&](char const* name, double u0, double u1, double v0, double v1) {
        cv::Rect const r(int(u0 * w), int(v0 * h), int((u1 - u0) * w), int((v1 - v0) * h));
        state.counters[name] = psnr(in.clean(r), result(r));
    };
    part("edge_dB", 0.0, 0.33, 0.0, 0.8);
    part("zone_dB", 0.34, 0.66, 0.0, 0.8);
    part("ramp_dB", 0.67, 1.0, 0.0, 0.5);
    part("stripes_dB", 0.67, 1.0, 0.5, 1.0);
    part("patches_dB", 0.1, 0.6, 0.81, 1.0);
}

void BM_CameraDenoiseQuality(benchmark::State& state)
{
    Environment& e = environment();
    float const iso = float(state.range(0));
    Inputs const& in = inputs(iso);
    ImageMediaItem item(QUuid::createUuid(), 1, 1, QSize(kQualityWide, kQualityHigh));
    item.setFileName("bench.NEF");
    ImageMediaItemMetadata m;
    m.iso = int(iso);
    m.cameraMake = "Bench";
    m.cameraModel = "Camera";
    item.setMetadata(m);
    // One run outside the timing: what only a process's first denoise does
    // (starting the compute engine, building tables) is not the denoise.
    BFImageBufferPtr work = copyOf(*in.noisyRaster);
    if (!CameraDenoise().denoise_image(item, e.edit, 0, work->area, work->area, work, kThreads, false))
    {
        state.SkipWithError("the denoise failed");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        work = copyOf(*in.noisyRaster);
        state.ResumeTiming();
        CameraDenoise d;
        if (!d.denoise_image(item, e.edit, 0, work->area, work->area, work, kThreads, false))
            state.SkipWithError("the denoise failed");
    }
    report(state, in, display(*work));
}

void BM_OpenCvNonLocalMeans(benchmark::State& state)
{
    Inputs const& in = inputs(float(state.range(0)));
    cv::setNumThreads(kThreads);
    cv::Mat out;
    // Outside the timing, as for the camera denoise: OpenCV starts its pool
    // on the first call.
    cv::fastNlMeansDenoisingColored(in.noisy, out, float(in.sigma), float(in.sigma), 7, 21);
    for (auto _ : state)
        cv::fastNlMeansDenoisingColored(in.noisy, out, float(in.sigma), float(in.sigma), 7, 21);
    report(state, in, out);
}

void BM_OpenCvBilateral(benchmark::State& state)
{
    Inputs const& in = inputs(float(state.range(0)));
    cv::setNumThreads(kThreads);
    cv::Mat out;
    for (auto _ : state)
        cv::bilateralFilter(in.noisy, out, 9, 2.0 * in.sigma, 3.0);
    report(state, in, out);
}

// Speed: the raster is a fraction of a 6000 x 4000 image, denoised on the
// processor or on the first compute device (PoCL here). The device run also
// reports its largest difference from the processor's picture.
void speedRun(benchmark::State& state, bool onDevice)
{
    Environment& e = environment();
    int const w = int(state.range(0)), h = w * 2 / 3;
    BFImageBufferPtr const source = raster(w, h, 3200.0f, true);
    ImageMediaItem item(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
    item.setFileName("bench.NEF");
    ImageMediaItemMetadata m;
    m.iso = 3200;
    m.cameraMake = "Bench";
    m.cameraModel = "Camera";
    item.setMetadata(m);
    std::shared_ptr<GPDevice> device;
    if (onDevice)
    {
        QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
        if (devices.isEmpty())
        {
            state.SkipWithError("no compute device");
            return;
        }
        device = devices.first();
        GPEngine::instance()->enableDevice(device);
        state.SetLabel(device->deviceName().toStdString());
    }
    resetPeakMemory();
    BFImageBufferPtr work;
    for (auto _ : state)
    {
        state.PauseTiming();
        work = copyOf(*source);
        state.ResumeTiming();
        CameraDenoise d;
        if (!d.denoise_image(item, e.edit, 0, work->area, work->area, work, kThreads, onDevice))
            state.SkipWithError(onDevice ? "the device run failed" : "the denoise failed");
    }
    state.counters["peak_MB"] = peakMemoryMB();
    if (!onDevice)
        return;
    GPEngine::instance()->disableDevice(device);
    device->enabled = true;
    BFImageBufferPtr const reference = copyOf(*source);
    CameraDenoise d;
    if (!d.denoise_image(item, e.edit, 0, reference->area, reference->area, reference, kThreads, false))
        return;
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(*TypedSample<uint16_t>(*work, x, y, c)) -
                                                 int(*TypedSample<uint16_t>(*reference, x, y, c))));
    state.counters["largest_difference_cv"] = worst;
}

void BM_CameraDenoiseSpeed(benchmark::State& state)
{
    speedRun(state, false);
}

void BM_CameraDenoiseOnDevice(benchmark::State& state)
{
    speedRun(state, true);
}

} // namespace

BENCHMARK(BM_CameraDenoiseQuality)->Arg(800)->Arg(3200)->Arg(12800)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_OpenCvNonLocalMeans)->Arg(800)->Arg(3200)->Arg(12800)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_OpenCvBilateral)->Arg(800)->Arg(3200)->Arg(12800)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CameraDenoiseSpeed)->Arg(1024)->Arg(2048)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CameraDenoiseOnDevice)->Arg(1024)->Arg(2048)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
