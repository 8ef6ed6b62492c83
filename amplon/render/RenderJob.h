#pragma once

#include <cstdint>
#include <memory>

#include "BFImageBuffer.h"
#include "BFResult.h"
#include "EventTurns.h"
#include "Filter.h"
#include "Image.h"
#include "IntRect.h"
#include "OutputRowSink.h"
#include "FilterParameters.h"
#include "PixelOrganization.h"
#include "ProgressAbortDelegate.h"
#include "RenderHost.h"

namespace amplon {

// One render: where the pixels come from and go to (a host, or the job's
// own buffers), the filter and its parameters, the areas, the scale and the
// mode. Render runs the filter's 8- or 16-bit pipeline block by block on the
// calling thread, its tasks on Qt's global thread pool, turning the calling
// thread's event loop while they run.
class RenderJob
{
public:
    // The longest output side a render accepts.
    static constexpr int kLargestOutputSide = 300000;

    BFResult Render();

    BFResult ReadSourcePixels(BFImageBuffer& buffer, Vector2<int> const& wholeSize);
    // The job's own source over area, shared rather than read, when it is
    // asked for at its own size and holds samples of T in the render's pixel
    // layout (stages only read their input); empty otherwise.
    template <typename T>
    std::shared_ptr<Image<T>> SharedSource(IntRect const& area, Vector2<int> const& wholeSize) const;
    // The render no longer uses rendered after this call.
    BFResult WriteOutputPixels(BFImageBuffer& rendered);
    BFResult ReadMaskPixels(IntRect const& area, BFImageBuffer& buffer);
    bool HasMask();
    int BytesPerChannel();
    bool AbortRequested();
    void UpdateProgress(double fraction);

    RenderHost* host = nullptr;
    ProgressAbortDelegate* delegate = nullptr;
    std::shared_ptr<Filter> filter;
    double scale = 1.0;
    // Split every stage into as many tasks as threads (taskCount), else one.
    bool multiThreaded = false;
    // The host's word that the selection mask comes from the layer's
    // transparency, and that the launch renders batches: every stage gets
    // them as given.
    bool maskFromTransparency = false;
    bool batchCapable = false;
    FilterParameters parameters;
    PixelOrganization pixelOrganization;
    IntRect sourceArea;
    IntRect renderArea;
    IntRect wholeSourceArea;
    int randomSeed = 0;
    int mode = 0;
    std::shared_ptr<BFImageBuffer> source;
    // Without a host, the output's pixels go here; a render that did not
    // succeed may have left part of a block in it.
    std::shared_ptr<BFImageBuffer> outputBuffer;
    // Without a host or an output buffer, the output's rows go here, top to
    // bottom: band by band as their strips are finished when the pipeline
    // delivers rows, else all at the end from an image of the whole output.
    // Nothing is handed over after a failure or abort.
    std::shared_ptr<OutputRowSink> rowSink;
    std::shared_ptr<BFImageBuffer> scaledMaskSource;
    std::shared_ptr<BFImageBuffer> maskSource;
    // Tasks per stage when multi-threaded; 0: QThread::idealThreadCount().
    int taskCount = 0;
    // The memory a render may take; 0: what is available (the cgroup's and
    // the address space's room included).
    uint64_t memoryBytes = 0;

private:
    // Turns the calling thread's event loop during the render's own copies.
    EventTurns turns;

    template <typename T>
    BFResult RenderWith(RenderPipeline<T>& pipeline);
    // Whether the blocks go straight into outputBuffer (no host, the same
    // sample size and pixel layout), and what such a block's delivery
    // answers: aborted once the user asked to stop.
    template <typename T>
    bool RendersInPlace(IntRect const& block) const;
    // Whether buffer holds samples of T in the render's pixel layout: one
    // plane, as many channels, the same pixel stride.
    template <typename T>
    bool InRenderLayout(BFImageBuffer const& buffer) const;
    static BFResult Delivered();
};

} // namespace amplon
