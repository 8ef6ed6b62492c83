// Whole renders of the enlargement: a RenderJob with the default parameters
// over a 24-megapixel 8-bit image 2x and a 12-megapixel 16-bit image 4x, on
// 1 and 8 tasks, beside OpenCV's Lanczos (cv::resize INTER_LANCZOS4) on the
// same images in the same run. Reports seconds per output megapixel, peak
// resident memory, the longest time the calling thread went without turning
// its event loop, and, in a run cancelled after 400 ms, the time from the
// cancel to the render's return. Beside them, the preview pyramid of a
// 50-megapixel image.
//
// Goals: 4x on 8 threads within 2.5 times OpenCV's Lanczos time; event gaps
// under 50 ms; a cancelled render returns within 250 ms.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

#include "Amplon.h"
#include "CreateFilter.h"
#include "ImagePyramid.h"
#include "ParameterKeys.h"
#include "PeakMemory.h"
#include "ProgressAbortDelegate.h"
#include "RenderJob.h"

namespace
{

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Photograph-like content in 0 .. full: smooth shading, fine noise and a few
// straight edges at odd angles.
template <typename T>
std::shared_ptr<Image<T>> Source(int width, int height)
{
    double const full = amplon::SampleTraits<T>::kFullScale;
    auto img = std::make_shared<Image<T>>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, width, height));
    // The fixed seed gives the same noise at each call, so repeated runs work on the same picture.
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, 0.01);
    for (int y = 0; y < height; ++y)
    {
        // The pointer is fetched anew for each row, since rows may lie further apart than their
        // samples need; within a row it runs on through three samples a pixel.
        T* p = img->PixelAt(0, y);
        for (int x = 0; x < width; ++x)
        {
            // Whole-number division makes the stripes: along y = 0 the quotient is 0 up to x = 133
            // (399 / 401) and becomes 1 at x = 134 (402 / 401), where 0.25 is added.
            double edge = ((x * 3 + y * 5) / 401) % 2 ? 0.25 : 0.0;
            // A negative odd quotient leaves the remainder -1, which still counts as true: at x =
            // 0, y = 500, -1000 / 997 gives -1 and 0.15 is added. Division rounds towards zero, so
            // the stripe around x = 2 * y is about twice as wide as the others.
            edge += (x - 2 * y) / 997 % 2 ? 0.15 : 0.0;
            for (int c = 0; c < 3; ++c)
            {
                // Shading gives 0.1 to 0.5 and the edges add at most 0.4, so the sum stays within
                // 0.1 to 0.9 before the noise and clamping is rarely needed. Adding c shifts the
                // waves, so the three channels differ.
                double const v = 0.3 + 0.2 * std::sin(0.002 * x + c) * std::cos(0.0015 * y - c) + edge + noise(random);
                *p++ = static_cast<T>(std::clamp(v, 0.0, 1.0) * full + 0.5);
            }
        }
    }
    return img;
}

// 24 MP for 8 bits (2x), 12 MP for 16 bits (4x).
template <typename T>
std::shared_ptr<Image<T>> const& BenchImage()
{
    // Made at the first call for each sample type and kept until the program ends. The benchmarks
    // fetch it before their loops, so making it is not timed.
    static auto const image = sizeof(T) == 1 ? Source<T>(6000, 4000) : Source<T>(4000, 3000);
    return image;
}

// Goes with the sizes in BenchImage: 6000 x 4000 becomes 12000 x 8000 (96 MP), and 4000 x 3000
// becomes 16000 x 12000 (192 MP).
template <typename T>
constexpr int Factor()
{
    return sizeof(T) == 1 ? 2 : 4;
}

// The longest time between two turns of the calling thread's event loop: a
// timer that fires at every turn.
class EventGapMeter
{
public:
    // Needs the application object to exist, as the timer works through the thread's event loop.
    // The connection holds this object's address, so the meter must stay where it was made; the
    // connection ends with the timer.
    EventGapMeter() : last(Clock::now())
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { Turned(); });
        timer.start();
    }
    void Turned()
    {
        auto const now = Clock::now();
        longest = std::max(longest, Seconds(now - last));
        last = now;
    }

    QTimer timer;
    Clock::time_point last;
    double longest = 0.0;
};

// Asks to stop once cancelAfter has passed, and notes when.
class TimingDelegate : public ProgressAbortDelegate
{
public:
    // The member last is declared before start and so is set first, which lets start copy it.
    explicit TimingDelegate(double cancelAfterSeconds) : cancelAfter(cancelAfterSeconds), last(Clock::now()), start(last) {}

    // A limit of 0 or less never cancels. The limit is checked only when the render asks: with 0.4
    // s and questions at 0.39 s and 0.42 s, the second one cancels and cancelledAt is 0.42 s.
    // Later calls keep answering true and leave that time alone.
    bool AbortRequested() override
    {
        Turned();
        if (cancelAfter > 0 && !cancelled && Seconds(Clock::now() - start) >= cancelAfter)
        {
            cancelled = true;
            cancelledAt = Clock::now();
        }
        return cancelled;
    }
    void UpdateProgress(double) override { Turned(); }
    void Turned()
    {
        auto const now = Clock::now();
        longestGap = std::max(longestGap, Seconds(now - last));
        last = now;
    }

    double cancelAfter;
    bool cancelled = false;
    Clock::time_point cancelledAt;
    Clock::time_point last;
    Clock::time_point start;
    double longestGap = 0.0;
};

// The job keeps the bare delegate pointer, so the delegate must outlive the render; both callers
// declare it before the job.
template <typename T>
amplon::RenderJob Job(std::shared_ptr<Image<T>> const& source, int tasks, ProgressAbortDelegate* delegate)
{
    amplon::RenderJob job;
    job.filter = amplon::CreateFilter();
    job.filter->setDefaultParameters(job.parameters);
    IntRect const& a = source->area;
    // The sizes go in after the defaults, so that the defaults cannot replace them. They must
    // agree with the output buffer the callers make, which uses the same Factor.
    job.parameters.insert(amplon::keys::Width, double(a.Width() * Factor<T>()));
    job.parameters.insert(amplon::keys::Height, double(a.Height() * Factor<T>()));
    job.parameters.insert(amplon::keys::OriginalWidth, a.Width());
    job.parameters.insert(amplon::keys::OriginalHeight, a.Height());
    job.pixelOrganization = source->organization;
    // All three areas are the full image, so nothing is cropped.
    job.sourceArea = job.renderArea = job.wholeSourceArea = a;
    job.source = source;
    job.multiThreaded = tasks > 1;
    job.taskCount = tasks;
    job.delegate = delegate;
    job.randomSeed = 1;
    return job;
}

template <typename T>
void BM_RenderJob(benchmark::State& state)
{
    int const tasks = int(state.range(0));
    auto const& source = BenchImage<T>();
    IntRect const out(0, 0, source->area.Width() * Factor<T>(), source->area.Height() * Factor<T>());
    for (auto _ : state)
    {
        // Reset before the output buffer is made, so that the buffer counts towards the peak.
        resetPeakMemory();
        TimingDelegate delegate(0.0);
        amplon::RenderJob job = Job<T>(source, tasks, &delegate);
        job.outputBuffer = std::make_shared<Image<T>>(source->organization, out);
        EventGapMeter gaps;
        auto const begin = Clock::now();
        // The first gap starts with the render, leaving out the time since the meter was made.
        gaps.last = begin;
        int const result = job.Render().code;
        double const seconds = Seconds(Clock::now() - begin);
        // Closes the last gap by hand. Without this, a render that never turned the event loop
        // would report a gap of 0.
        gaps.Turned();
        if (result != 0)
        {
            state.SkipWithError("the render failed");
            return;
        }
        state.SetIterationTime(seconds);
        // For the 96 MP output, 4.8 s would give 0.05 s per megapixel.
        state.counters["s_per_out_MP"] = seconds / (double(out.Area()) / 1e6);
        state.counters["peak_MB"] = peakMemoryMB();
        state.counters["longest_event_gap_ms"] = gaps.longest * 1000.0;
    }
}

template <typename T>
void BM_RenderJobCancel(benchmark::State& state)
{
    int const tasks = int(state.range(0));
    auto const& source = BenchImage<T>();
    IntRect const out(0, 0, source->area.Width() * Factor<T>(), source->area.Height() * Factor<T>());
    for (auto _ : state)
    {
        TimingDelegate delegate(0.4);
        amplon::RenderJob job = Job<T>(source, tasks, &delegate);
        job.outputBuffer = std::make_shared<Image<T>>(source->organization, out);
        // Both clocks start again here, so that making the job and its buffer does not use up part
        // of the 400 ms.
        delegate.start = delegate.last = Clock::now();
        int const result = job.Render().code;
        auto const returned = Clock::now();
        // Code 1 is taken as cancelled. The delegate is checked too, because cancelledAt holds a
        // real time only once it has cancelled; a render that ends before the limit is reported as
        // an error.
        if (result != 1 || !delegate.cancelled)
        {
            state.SkipWithError("the render was not cancelled");
            return;
        }
        double const cancelToReturn = Seconds(returned - delegate.cancelledAt);
        state.SetIterationTime(cancelToReturn);
        state.counters["cancel_to_return_ms"] = cancelToReturn * 1000.0;
    }
}

template <typename T>
void BM_OpenCVLanczos4(benchmark::State& state)
{
    int const threads = int(state.range(0));
    auto const& source = BenchImage<T>();
    int const type = sizeof(T) == 1 ? CV_8UC3 : CV_16UC3;
    // Wraps the shared image without copying it, with the row stride as OpenCV's step in bytes.
    cv::Mat const src(source->area.Height(), source->area.Width(), type, source->Values(0), size_t(source->rowStride));
    cv::setNumThreads(threads);
    cv::Size const size(source->area.Width() * Factor<T>(), source->area.Height() * Factor<T>());
    for (auto _ : state)
    {
        resetPeakMemory();
        // Empty at each pass, so cv::resize allocates the output itself, within the measured time.
        cv::Mat dst;
        auto const begin = Clock::now();
        cv::resize(src, dst, size, 0, 0, cv::INTER_LANCZOS4);
        double const seconds = Seconds(Clock::now() - begin);
        state.SetIterationTime(seconds);
        state.counters["s_per_out_MP"] = seconds / (double(size.area()) / 1e6);
        state.counters["peak_MB"] = peakMemoryMB();
    }
}

void BM_PyramidBuild50MP(benchmark::State& state)
{
    // 8660 x 5774 is 50.0 MP, made once before the loop and so not timed.
    auto const source = Source<unsigned char>(8660, 5774);
    for (auto _ : state)
    {
        amplon::ImagePyramid pyramid;
        bool done = false;
        // Connected before the build starts, so that the completion signal cannot be missed.
        QObject::connect(&pyramid, &amplon::ImagePyramid::PyramidCompleted, [&done] { done = true; });
        auto const begin = Clock::now();
        if (pyramid.buildPyramid(source).code != 0)
        {
            state.SkipWithError("the pyramid was not built");
            return;
        }
        // A zero code from buildPyramid does not end the measurement: events are processed until
        // the signal sets done, and that wait is part of the time.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        double const seconds = Seconds(Clock::now() - begin);
        state.SetIterationTime(seconds);
        state.counters["levels"] = pyramid.readyLevels;
    }
}

// The argument reaches the benchmarks as state.range(0). UseManualTime makes the times given to
// SetIterationTime the reported ones, so setup inside the loop is left out.
void Tasks(benchmark::internal::Benchmark* b)
{
    b->Arg(1)->Arg(8)->ArgName("threads")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

// Each render is registered next to OpenCV's run on the same image, so that the two are measured
// close together.
BENCHMARK_TEMPLATE(BM_RenderJob, unsigned char)->Apply(Tasks);
BENCHMARK_TEMPLATE(BM_OpenCVLanczos4, unsigned char)->Apply(Tasks);
BENCHMARK_TEMPLATE(BM_RenderJob, unsigned short)->Apply(Tasks);
BENCHMARK_TEMPLATE(BM_OpenCVLanczos4, unsigned short)->Apply(Tasks);
BENCHMARK_TEMPLATE(BM_RenderJobCancel, unsigned char)->Arg(8)->ArgName("threads")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RenderJobCancel, unsigned short)->Arg(8)->ArgName("threads")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PyramidBuild50MP)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Made before any benchmark runs, because the event timers and processEvents depend on it.
    QCoreApplication app(argc, argv);
    // The render's tasks, at most eight at a time as the figures say.
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
