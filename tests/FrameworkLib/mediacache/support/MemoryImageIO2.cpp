/*
 * Stands in for a decoder: a read is counted, held at the gate if there is one, and then ends as
 * the chosen behaviour says, with a uniform grey raster on success. No file content is touched.
 */
#include "MemoryImageIO2.h"

#include "ProgressAbortDelegate.h"
#include "ReadImageOptions.h"

#include <cstring>
#include <new>
#include <stdexcept>

// Shared by all readers in the process and not reset here, so a test should compare against the
// count it started from.
std::atomic<int> MemoryImageIO2::reads{0};
std::atomic<uint64_t> MemoryImageIO2::lastBudget{0};

MemoryImageIO2::MemoryImageIO2(const QString& path, int width, int height, Behaviour behaviour,
                               std::shared_ptr<Gate> gate)
    : ImageIO2(path), width_(width), height_(height), behaviour_(behaviour), gate_(std::move(gate))
{
}

ReadImageResult MemoryImageIO2::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    ++reads;
    lastBudget = options.memoryBudget;
    if (gate_) {
        ++gate_->waiting;
        QMutexLocker locker(&gate_->mutex);
        // Wakes every 5 ms to look at the abort request, which does not signal the gate's
        // condition itself.
        while (!gate_->open && !(options.progress && options.progress->AbortRequested()))
            gate_->opened.wait(&gate_->mutex, 5);
        --gate_->waiting;
    }
    ReadImageResult result;
    // An aborted read leaves the output as it was, whatever the behaviour.
    if (options.progress && options.progress->AbortRequested())
        return result;
    switch (behaviour_) {
    case Fail:
        result.fail(ReadImageFailReason::Reason(0), ReadImageFailInfo::Info(5));
        return result;
    case ThrowBadAlloc:
        throw std::bad_alloc();
    case ThrowError:
        throw std::runtime_error("decoder broke");
    case SucceedWithoutPixels:
        output.reset();
        return result;
    case Succeed:
        break;
    }
    int width = width_;
    int height = height_;
    // A requested size replaces both sides as given, without keeping the file's proportions.
    if (options.hasRequestedSize()) {
        width = options.requestedWidth;
        height = options.requestedHeight;
    }
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(1000);
    output = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), 1, false);
    output->maxValue = 255;
    std::memset(output->data, 128, output->bufferSize);
    result.set(GenericResultCode::Succeeded, ReadImageSuccessInfo::Info(0), ReadImageFailReason::Reason(0),
               ReadImageFailInfo::Info(0));
    return result;
}
