// One frequency-domain convolution of a 1024 x 1024 float plane with a kernel
// whose spectrum is ready (forward of the image, spectrum product, backward),
// as the creative stages run it per channel. Beside it, as the yardstick,
// OpenCV's cv::dft / cv::mulSpectrums / inverse cv::dft on the same data in
// its own packed layout.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "SpectrumConvolutionPlan.h"

#include <opencv2/core.hpp>

#include <cstring>

namespace {

constexpr int kSize = 1024;

void fillPattern(float* data, int n)
{
    for (int i = 0; i < n; ++i)
        data[i] = float((i * 37) % 101) / 101.0f;
}

void BM_SpectrumConvolutionPlan(benchmark::State& state)
{
    IntRect const area(0, 0, kSize, kSize);
    SpectrumConvolutionPlan plan;
    plan.init(area, area, nullptr);
    BFImageBuffer image(PixelOrganization::SingleChannel(), area, 4);
    BFImageBuffer kernel(PixelOrganization::SingleChannel(), area, 4);
    BFImageBuffer work(PixelOrganization::SingleChannel(), area, 4);
    fillPattern(static_cast<float*>(image.data), kSize * kSize);
    std::memset(kernel.data, 0, size_t(kSize) * kSize * sizeof(float));
    static_cast<float*>(kernel.data)[0] = 0.5f;
    static_cast<float*>(kernel.data)[1] = 0.5f;
    plan.forward(kernel);
    for (auto _ : state)
    {
        work.CopyFrom(area, image);
        plan.forward(work);
        plan.multiplySpectra(work, kernel, work);
        plan.backward(work);
        benchmark::DoNotOptimize(work.data);
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void BM_OpenCvDftReference(benchmark::State& state)
{
    cv::Mat image(kSize, kSize, CV_32F);
    fillPattern(image.ptr<float>(), kSize * kSize);
    cv::Mat kernel = cv::Mat::zeros(kSize, kSize, CV_32F);
    kernel.at<float>(0, 0) = 0.5f;
    kernel.at<float>(0, 1) = 0.5f;
    cv::Mat kernelSpectrum;
    cv::dft(kernel, kernelSpectrum);
    cv::Mat work;
    cv::Mat spectrum;
    for (auto _ : state)
    {
        image.copyTo(work);
        cv::dft(work, spectrum);
        cv::mulSpectrums(spectrum, kernelSpectrum, spectrum, 0);
        cv::dft(spectrum, work, cv::DFT_INVERSE | cv::DFT_SCALE);
        benchmark::DoNotOptimize(work.data);
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

}  // namespace

BENCHMARK(BM_SpectrumConvolutionPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvDftReference)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
