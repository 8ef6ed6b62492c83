/*
 * Runs one kernel on a chosen device and brings its result back to the host. run() makes sure a
 * kernel is built for the device, turns host images and tables into device objects, has the device
 * enqueue the kernel and, unless the caller wants the device objects, copies an output image back.
 * Built kernels are kept per device under its serial, so later runs on that device skip the build.
 * The work size methods translate an output area and a kernel's thread limit into a group size and
 * a number of groups.
 */
#include "GPOperation.h"

#include "BFImageBufferMetaType.h"
#include "ColorTableMetaType.h"
#include "GPDevice.h"
#include "GPVariant.h"
#include "ImgDescFromBuffer.h"

#include <cmath>
#include <iterator>
#include <mutex>

using WorkSize = unsigned long;

namespace
{

// Shared by all operations in the process, so builds started through buildForDevice() run one at a
// time, even for different devices.
std::mutex& buildMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Whether two host images share any byte.
bool overlaps(BFImageBuffer const& a, BFImageBuffer const& b)
{
    char const* const a0 = static_cast<char const*>(a.Values(0));
    char const* const b0 = static_cast<char const*>(b.Values(0));
    if (!a0 || !b0)
        return false;
    // The ranges exclude their ends, so images that merely touch do not overlap: with a at 1000
    // and b at 1100, each of 100 bytes, b0 < a0 + 100 is 1100 < 1100 and fails.
    return a0 < b0 + addressedBytes(b) && b0 < a0 + addressedBytes(a);
}

// Memory kind 2 lets the device use host memory in place; the output may do
// so too unless an input shares its memory, whose samples a kernel could then
// read after another work item wrote them.
int outputKind(QList<QVariant> const& arguments, int memoryKind)
{
    if (memoryKind != 2 || arguments.isEmpty())
        return 3;
    BFImageBufferPtr const output = variantPointer<BFImageBufferPtr>(arguments.last());
    if (!output)
        return 3;
    // The bound stops before the last argument, since the output would always overlap itself.
    for (int i = 0; i + 1 < arguments.size(); ++i)
        if (holdsPointer<BFImageBufferPtr>(arguments[i]))
            if (BFImageBufferPtr const input = variantPointer<BFImageBufferPtr>(arguments[i]))
                if (overlaps(*input, *output))
                    return 3;
    return 2;
}

// Rounds up so that the groups cover the whole range: 1000 items in groups of 64 need 16 groups,
// which span 1024 items. A local size of 0 gives 0 groups instead of a division by zero.
unsigned long groupsFor(unsigned long total, unsigned long local)
{
    return local == 0 ? 0 : (total + local - 1) / local;
}

}  // namespace

GPOperation::GPOperation(QString kernelFile, QString kernelName, int dimensionFlags, int workGroupShape)
    : workGroupShape_(workGroupShape),
      kernelName_(std::move(kernelName)),
      kernelFile_(std::move(kernelFile)),
      dimensionFlags_(dimensionFlags)
{
}

GPOperation::~GPOperation() = default;

size_t GPOperation::argumentSize() const
{
    // The block is the one given to the latest run() that got past the build. Its pointer is
    // stored rather than its contents, so the block must stay alive while it is in use.
    return block_ ? block_->size : 0;
}

void* GPOperation::argumentData() const
{
    return block_ ? block_->address : nullptr;
}

// Zeros are accepted and have a meaning when the output is an image: both global sizes 0 select
// the image area, and localX 0 selects an automatic group size. Without an image all four must be
// non-zero.
void GPOperation::setExplicitSizes(unsigned long localX, unsigned long localY, unsigned long globalX,
                                   unsigned long globalY)
{
    explicitSizes_ = true;
    localX_ = localX;
    localY_ = localY;
    globalX_ = globalX;
    globalY_ = globalY;
}

bool GPOperation::buildForDevice(std::shared_ptr<GPDevice> device)
{
    if (!device)
        return false;
    // Covers the lookup as well as the build, so a second thread asking for the same device waits
    // and then finds the finished kernel.
    std::lock_guard<std::mutex> lock(buildMutex());
    if (kernels_.contains(device->serial()))
        return true;
    // Serials are not reused, so entries of freed devices could never be found again and would
    // only pile up in the map.
    dropKernelsOfFreedDevices();
    std::shared_ptr<GPUtil> kernel = device->buildKernel(this);
    if (!kernel)
        return false;
    setKernelForDevice(device, kernel);
    return true;
}

void GPOperation::dropKernelsOfFreedDevices()
{
    // erase() already returns the next entry, which is why the loop header does not advance the
    // iterator.
    for (auto it = kernels_.begin(); it != kernels_.end();)
        it = it.value().device.expired() ? kernels_.erase(it) : std::next(it);
}

// Takes no lock itself: buildForDevice() calls it while holding buildMutex(), and locking that
// mutex a second time on the same thread would deadlock.
void GPOperation::setKernelForDevice(std::shared_ptr<GPDevice> device, std::shared_ptr<GPUtil> kernel)
{
    if (!device || !kernel)
        return;
    auto it = kernels_.find(device->serial());
    // The device gives up the old kernel before the insert below replaces its entry.
    if (it != kernels_.end())
        device->releaseKernel(it.value().kernel);
    kernels_.insert(device->serial(), {device, kernel});
}

std::shared_ptr<GPUtil> GPOperation::kernelForDevice(GPDevice* device) const
{
    // A device without an entry yields a default entry, whose kernel is null.
    return device ? kernels_.value(device->serial()).kernel : nullptr;
}

// Afterwards the operation has no kernel for the device, and the next buildForDevice() builds a
// new one.
void GPOperation::releaseDevice(std::shared_ptr<GPDevice> device)
{
    if (!device)
        return;
    std::lock_guard<std::mutex> lock(buildMutex());
    auto it = kernels_.find(device->serial());
    if (it == kernels_.end())
        return;
    device->releaseKernel(it.value().kernel);
    kernels_.erase(it);
}

// Spreads the kernel's thread limit over x and y: shape 1 is a row, 3 a column and 2 a square.
// Without a kernel the limit is 0, so these shapes yield a zero size, which the caller refuses.
// Any other shape leaves x and y as they were.
void GPOperation::automaticLocalSize(GPDevice* device, size_t& x, size_t& y) const
{
    std::shared_ptr<GPUtil> kernel = kernelForDevice(device);
    size_t const limit = kernel ? size_t(kernel->threadLimit) : 0;
    int shape = workGroupShape_;
    // Shape 0 leaves the choice to the dimension flags: a square if the bit of value 2 is set,
    // else a row.
    if (shape == 0)
        shape = (dimensionFlags() & 2) ? 2 : 1;
    switch (shape)
    {
    case 1:
        x = limit;
        y = 1;
        break;
    case 3:
        x = 1;
        y = limit;
        break;
    case 2:
    {
        // Finds the largest square within the limit: 256 gives 16 by 16, and 200 gives 14 by 14,
        // using 196 threads. The two loops correct a root that floating-point rounding put too
        // high or too low.
        size_t s = size_t(std::sqrt(double(limit)));
        while (s * s > limit)
            --s;
        while ((s + 1) * (s + 1) <= limit)
            ++s;
        x = s;
        y = s;
        break;
    }
    default:
        break;
    }
}

// Sizes the launch from the output image if the last argument is one, otherwise from explicit
// sizes alone. numberOfGroups counts groups, not work items: a 1920 by 1080 image with 16 by 16
// groups gives 120 by 68. Without a built kernel, or on a disabled device, the result is false.
bool GPOperation::getLocalWorkDimensionsAndNumberOfGroups(GPDevice* device, QList<QVariant> const& arguments,
                                                          int& dimensions, std::vector<unsigned long>& localSize,
                                                          std::vector<unsigned long>& numberOfGroups)
{
    if (!device || !device->enabled)
        return false;
    std::shared_ptr<GPUtil> kernel = kernelForDevice(device);
    if (!kernel)
        return false;
    if (!arguments.isEmpty() && holdsPointer<GPImagePtr>(arguments.last()))
    {
        GPImagePtr image = variantPointer<GPImagePtr>(arguments.last());
        if (!image)
            return false;
        IntRect const area = image->area();
        dimensions = 2;
        size_t lx = size_t(kernel->threadLimit);
        size_t ly = 1;
        unsigned long gx = 0;
        unsigned long gy = 0;
        if (explicitSizes_)
        {
            lx = localX_;
            ly = localY_;
            gx = globalX_;
            gy = globalY_;
            // The image area steps in only when both global sizes are 0.
            if (gx == 0 && gy == 0)
            {
                gx = WorkSize(area.right - area.left);
                gy = WorkSize(area.bottom - area.top);
            }
            // An automatic size replaces both values, so an explicit localY_ counts only together
            // with a non-zero localX_.
            if (lx == 0)
                automaticLocalSize(device, lx, ly);
        }
        else
        {
            // A size preferred by the kernel itself takes precedence over one derived from the
            // work group shape.
            if (kernel->hasPreferredLocalSize)
            {
                lx = size_t(kernel->preferredLocalSizeX);
                ly = size_t(kernel->preferredLocalSizeY);
            }
            else
            {
                automaticLocalSize(device, lx, ly);
            }
            gx = WorkSize(area.right - area.left);
            gy = WorkSize(area.bottom - area.top);
        }
        // Reached with a zero when, for instance, the thread limit is 0; a group without threads
        // cannot be launched.
        if (lx == 0 || ly == 0)
            return false;
        localSize = {lx, ly, 1};
        numberOfGroups = {groupsFor(gx, lx), groupsFor(gy, ly), 1};
        return true;
    }
    if (explicitSizes_ && localX_ && localY_ && globalX_ && globalY_)
    {
        dimensions = 2;
        localSize = {localX_, localY_, 1};
        numberOfGroups = {groupsFor(globalX_, localX_), groupsFor(globalY_, localY_), 1};
        return true;
    }
    return false;
}

// Uses the caller's group size instead of deriving one from the kernel. The output parameters are
// written only when the result is true.
bool GPOperation::fixedLocalWorkSizes(int x, int y, QList<QVariant> const& arguments, int& dimensions,
                                      std::vector<unsigned long>& localSize, std::vector<unsigned long>& numberOfGroups)
{
    if (arguments.isEmpty() || x <= 0 || y <= 0)
        return false;
    GPImagePtr image = variantPointer<GPImagePtr>(arguments.last());
    if (!image)
        return false;
    IntRect const area = image->area();
    dimensions = 2;
    localSize = {WorkSize(x), WorkSize(y), 1};
    numberOfGroups = {groupsFor(WorkSize(area.right - area.left), WorkSize(x)),
                      groupsFor(WorkSize(area.bottom - area.top), WorkSize(y)), 1};
    return true;
}

// The last argument is the output and the others are inputs. Argument order is kept, because
// kernel parameters are bound by position. Any failure ends the run with false, and the host
// output is written only in the final copy unless the device works on its memory in place.
bool GPOperation::run(std::shared_ptr<GPDevice>& device, QList<QVariant>& arguments, int memoryKind,
                      QList<QVariant>* deviceArguments, GPArgumentBlock* block)
{
    if (!device || !device->enabled || !buildForDevice(device))
        return false;
    if (memoryKind == 0)
        memoryKind = device->defaultBufferKind();
    block_ = block;

    int const n = arguments.size();
    QList<QVariant> converted;
    for (int i = 0; i < n; ++i)
    {
        QVariant const& argument = arguments[i];
        bool const last = i == n - 1;
        if (holdsPointer<BFImageBufferPtr>(argument))
        {
            BFImageBufferPtr host = variantPointer<BFImageBufferPtr>(argument);
            // The output only gets storage, while inputs are uploaded with their contents.
            // outputKind() decides whether the output may use the host's memory directly.
            GPImagePtr image = last ? device->createImageFor(1, host, outputKind(arguments, memoryKind))
                                    : device->uploadImage(host, memoryKind);
            if (!image || !image->buffer())
                return false;
            converted.append(QVariant::fromValue(image));
        }
        else if (holdsPointer<ColorTablePtr>(argument))
        {
            ColorTablePtr host = variantPointer<ColorTablePtr>(argument);
            GPTablePtr table = last ? device->createTable(1, host) : device->uploadTable(host, 0);
            if (!table || !table->buffer())
                return false;
            converted.append(QVariant::fromValue(table));
        }
        else if (isBuiltInValue(argument) || holdsPointer<GPImagePtr>(argument) || holdsPointer<GPTablePtr>(argument) ||
                 holdsPointer<GPBufferPtr>(argument))
        {
            converted.append(argument);
        }
        else
        {
            // Dropping it would shift every later binding.
            return false;
        }
    }

    if (!device->enqueueKernel(this, converted))
        return false;

    // A caller that passes deviceArguments goes on working with the device objects, so nothing is
    // copied back to the host.
    if (deviceArguments)
    {
        if (deviceArguments != &arguments)
            *deviceArguments = converted;
        return true;
    }
    if (n == 0 || !holdsPointer<BFImageBufferPtr>(arguments.last()))
        return true;
    BFImageBufferPtr host = variantPointer<BFImageBufferPtr>(arguments.last());
    GPImagePtr output = variantPointer<GPImagePtr>(converted.last());
    // The empty rectangle asks copyImage() for the whole image; if the device image already lies
    // over the host's memory, no pixels are moved.
    return device->copyImage(host, output, IntRect());
}
