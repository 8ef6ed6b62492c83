/*
 * Drives one OpenCL device: completes the handles it is given with a context and a queue, hands
 * out memory, builds kernels and launches them. Images and tables are descriptors over an
 * OpenCLBuffer, so mapping, unmapping and argument passing all work on that buffer's memory
 * object. A mapped buffer is refused by launches and writes until it is unmapped. buildProgram
 * puts the device handles, program and kernel into one bundle per operation, and enqueueKernel
 * gets such a bundle back from the operation. Failures come back as null, false or an empty
 * result.
 */
#include "OpenCLDevice.h"

#include "ColorTableMetaType.h"
#include "GPOperation.h"
#include "GPVariant.h"
#include "ImgDescFromBuffer.h"
#include "LogToConsole.h"
#include "OpenCLBuffer.h"
#include "OpenCLTable.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Asks twice, for the length and then for the bytes. The buffer has one zero byte more than the
// answer, so the text is terminated whatever the driver writes.
QString deviceText(cl_device_id device, cl_device_info what)
{
    size_t size = 0;
    if (clGetDeviceInfo(device, what, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return QString();
    std::vector<char> text(size + 1, 0);
    clGetDeviceInfo(device, what, size, text.data(), nullptr);
    return QString::fromLocal8Bit(text.data());
}

// T must be the type OpenCL defines for the query, such as size_t for the work-group limit and
// cl_ulong for memory sizes. A failed query gives zero.
template <typename T>
T deviceValue(cl_device_id device, cl_device_info what)
{
    T value{};
    if (clGetDeviceInfo(device, what, sizeof value, &value, nullptr) != CL_SUCCESS)
        return T{};
    return value;
}

// The whole resource as local 8-bit text up to its first NUL byte; null when
// it cannot be opened.
QString resourceText(QString const& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    if (!ok)
        return QString();
    QByteArray const bytes = file.readAll();
    int const end = bytes.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? bytes : bytes.left(end));
}

// Mode 2 writes, mode 3 reads, and every other mode does both. CL_MAP_WRITE, unlike the
// invalidating flag, keeps the bytes the host does not touch.
cl_map_flags mapFlags(int mode)
{
    switch (mode)
    {
    case 2:
        return CL_MAP_WRITE;
    case 3:
        return CL_MAP_READ;
    default:
        return CL_MAP_READ | CL_MAP_WRITE;
    }
}

// The runtime calls this when the memory object is destroyed, possibly on a thread of its own.
// Deleting the heap-held pointer drops one reference to the owner of the host memory.
void CL_CALLBACK releaseKeepAlive(cl_mem, void* holder)
{
    delete static_cast<std::shared_ptr<void>*>(holder);
}

// Null for a null buffer and for a buffer of another class alike, so callers need a single test.
std::shared_ptr<OpenCLBuffer> openCLStorage(GPBufferPtr const& buffer)
{
    return std::dynamic_pointer_cast<OpenCLBuffer>(buffer);
}

}  // namespace

// Works on a copy of the handles and creates only what is missing. When a step fails its handle
// stays null and the device still exists; later calls test for the handle and refuse.
OpenCLDevice::OpenCLDevice(OpenCLUtil const& handles) : util_(std::make_shared<OpenCLUtil>(handles))
{
    if (util_->device)
    {
        name_ = deviceText(util_->device, CL_DEVICE_NAME);
        type_ = deviceValue<cl_device_type>(util_->device, CL_DEVICE_TYPE);
        if (!util_->context)
        {
            cl_int error = CL_SUCCESS;
            // Name and value pairs ended by 0; they bind the context to the device's own platform.
            cl_context_properties const properties[] = {CL_CONTEXT_PLATFORM,
                                                        cl_context_properties(util_->platform), 0};
            util_->context = clCreateContext(properties, 1, &util_->device, nullptr, nullptr, &error);
            if (error != CL_SUCCESS)
                util_->context = nullptr;
        }
        if (util_->context && !util_->queue)
        {
            cl_int error = CL_SUCCESS;
            // Properties of 0 make an in-order queue: a blocking map or write then waits for the
            // launches queued before it. A queue passed in by the caller keeps its own properties.
            util_->queue = clCreateCommandQueue(util_->context, util_->device, 0, &error);
            if (error != CL_SUCCESS)
                util_->queue = nullptr;
        }
    }
    readCapabilities();
}

OpenCLDevice::~OpenCLDevice()
{
    // Waits for queued commands while the handles are still held.
    finish();
}

void OpenCLDevice::readCapabilities()
{
    if (!util_ || !util_->device)
    {
        capabilities_.reset();
        return;
    }
    auto info = std::make_shared<GPDeviceInfo>();
    info->workGroupLimit = deviceValue<size_t>(util_->device, CL_DEVICE_MAX_WORK_GROUP_SIZE);
    info->localMemorySize = deviceValue<cl_ulong>(util_->device, CL_DEVICE_LOCAL_MEM_SIZE);
    info->vRAM = deviceValue<cl_ulong>(util_->device, CL_DEVICE_GLOBAL_MEM_SIZE);
    // Stays 0 when the query fails, which createBufferKeeping takes as no known limit.
    info->maxBufferLength = deviceValue<cl_ulong>(util_->device, CL_DEVICE_MAX_MEM_ALLOC_SIZE);
    info->family = deviceText(util_->device, CL_DEVICE_VERSION);
    capabilities_ = info;
}

bool OpenCLDevice::finish()
{
    return hasQueue() && clFinish(util_->queue) == CL_SUCCESS;
}

// ---- Memory

GPBufferPtr OpenCLDevice::createBuffer(int access, uint64_t size, int kind, void* hostMemory)
{
    // Without an owner to keep alive, a caller using kind 2 must itself keep hostMemory valid
    // until the device has finished with it.
    return createBufferKeeping(access, size, kind, hostMemory, nullptr);
}

// Settles work-group local sizes first, then asks the pool, and only then allocates. For kind 2,
// keepAlive is handed to the memory object, so the host memory lives as long as the device may use
// it.
GPBufferPtr OpenCLDevice::createBufferKeeping(int access, uint64_t size, int kind, void* hostMemory,
                                              std::shared_ptr<void> keepAlive)
{
    if (kind == 5)
    {
        // No memory is made: enqueueKernel turns the size into a local argument. The limit itself
        // is excluded, so of 32768 bytes a request for 32767 passes and one for 32768 does not.
        // Without capabilities the request is refused.
        if (capabilities_ && size < capabilities_->localMemorySize)
            return std::make_shared<OpenCLBuffer>(5, access, size, nullptr, nullptr);
        return nullptr;
    }
    if (!util_ || !util_->context || size == 0)
        return nullptr;
    // A pooled buffer ends the call, so the checks and the allocation below concern new memory
    // only.
    if (GPBufferPtr pooled = findPooledBuffer(size, kind))
        return pooled;
    cl_mem_flags flags = CL_MEM_READ_WRITE;
    void* host = nullptr;
    switch (kind)
    {
    case 2:
        if (!hostMemory)
            return nullptr;
        // The device works in the caller's memory, which must hold at least size bytes.
        flags |= CL_MEM_USE_HOST_PTR;
        host = hostMemory;
        break;
    case 3:
        flags |= CL_MEM_ALLOC_HOST_PTR;
        break;
    case 4:
        break;
    default:
        return nullptr;
    }
    // Refused before OpenCL is asked, so that the log can name the limit; a size equal to it
    // passes.
    if (capabilities_ && capabilities_->maxBufferLength && size > capabilities_->maxBufferLength)
    {
        LogToConsole(QStringLiteral("OpenCL buffer of %1 bytes refused on %2: the device allocates at most %3 bytes")
                         .arg(size)
                         .arg(deviceName())
                         .arg(capabilities_->maxBufferLength));
        return nullptr;
    }
    cl_int error = CL_SUCCESS;
    cl_mem memory = clCreateBuffer(util_->context, flags, size_t(size), host, &error);
    if (error != CL_SUCCESS || !memory)
    {
        LogToConsole(QStringLiteral("OpenCL buffer of %1 bytes could not be allocated on %2 (error %3)")
                         .arg(size)
                         .arg(deviceName())
                         .arg(error));
        return nullptr;
    }
    if (kind == 2 && keepAlive)
    {
        // The host memory must outlive every queued command that uses it,
        // not only this handle.
        auto* holder = new std::shared_ptr<void>(std::move(keepAlive));
        // Once registered, the callback owns the holder. If registering fails it never runs, so
        // the holder is deleted here, and the memory object is released because no OpenCLBuffer
        // owns it yet.
        if (clSetMemObjectDestructorCallback(memory, releaseKeepAlive, holder) != CL_SUCCESS)
        {
            delete holder;
            clReleaseMemObject(memory);
            return nullptr;
        }
    }
    // The buffer takes over the memory reference; from here its destructor releases it.
    auto buffer = std::make_shared<OpenCLBuffer>(kind, access, size, memory, util_->queue);
    addPooledBuffer(buffer);
    return buffer;
}

bool OpenCLDevice::writeBuffer(GPBufferPtr buffer, void const* source, uint64_t length, uint64_t offset)
{
    std::shared_ptr<OpenCLBuffer> storage = openCLStorage(buffer);
    // Takes only unmapped kind 3 memory and writes from its start. A length below the buffer's
    // size leaves the remaining bytes as they were.
    if (!source || length == 0 || offset != 0 || !storage || !storage->isValid() || storage->kind != 3 ||
        storage->size < length || storage->mappedAddress || !hasQueue())
        return false;
    // CL_TRUE waits until source has been read, so the caller may reuse it on return.
    return clEnqueueWriteBuffer(util_->queue, storage->memory, CL_TRUE, 0, size_t(length), source, 0, nullptr,
                                nullptr) == CL_SUCCESS;
}

// Shared by the buffer, image and table mappings. The address and mode are recorded in the buffer,
// where writeBuffer, enqueueKernel and the destructor see them.
void* OpenCLDevice::mapStorage(OpenCLBuffer& buffer, int mode)
{
    // One mapping at a time: the buffer remembers a single address, and a second mapping would
    // lose the one the first unmap needs.
    if (!buffer.memory || buffer.mappedAddress || !hasQueue())
        return nullptr;
    cl_int error = CL_SUCCESS;
    // Maps the whole buffer and blocks until its bytes can be used at the returned address.
    void* address = clEnqueueMapBuffer(util_->queue, buffer.memory, CL_TRUE, mapFlags(mode), 0, size_t(buffer.size),
                                       0, nullptr, nullptr, &error);
    if (error != CL_SUCCESS || !address)
    {
        LogToConsole(QStringLiteral("OpenCL buffer of %1 bytes could not be mapped on %2 (error %3)")
                         .arg(buffer.size)
                         .arg(deviceName())
                         .arg(error));
        return nullptr;
    }
    buffer.mappedAddress = address;
    buffer.mapMode = mode;
    return address;
}

void* OpenCLDevice::mapBuffer(GPBufferPtr buffer, int mode)
{
    std::shared_ptr<OpenCLBuffer> storage = openCLStorage(buffer);
    return storage ? mapStorage(*storage, mode) : nullptr;
}

bool OpenCLDevice::unmapBuffer(GPBufferPtr buffer)
{
    std::shared_ptr<OpenCLBuffer> storage = openCLStorage(buffer);
    if (!storage || !storage->memory)
        return false;
    // Unmapping a buffer that is not mapped counts as success.
    if (!storage->mappedAddress)
        return true;
    // The unmap is queued, not waited for; on an in-order queue a later launch still comes after
    // it.
    cl_int const error =
        clEnqueueUnmapMemObject(util_->queue, storage->memory, storage->mappedAddress, 0, nullptr, nullptr);
    // Forgotten even when the call fails, so the destructor does not unmap the same address again.
    storage->mappedAddress = nullptr;
    storage->mapMode = 0;
    return error == CL_SUCCESS;
}

GPImagePtr OpenCLDevice::createImage(int access, imgDesc const& desc)
{
    if (desc.bufferSize <= 0)
        return nullptr;
    // Kind 3 is the host-accessible kind, and the only one writeBuffer accepts.
    GPBufferPtr storage = createBuffer(access, uint64_t(desc.bufferSize), 3, nullptr);
    if (!storage)
        return nullptr;
    return std::make_shared<GPImage>(storage, desc);
}

// Tells two failures apart: null when there is no host image or no storage, and an empty GPImage
// when the descriptor covers no bytes or the storage is too small for it. The host buffer is also
// passed as keepAlive, which matters for kind 2.
GPImagePtr OpenCLDevice::createImageFor(int access, BFImageBufferPtr host, int kind)
{
    if (!host)
        return nullptr;
    imgDesc desc;
    imgDescFromBuffer(&desc, host);
    if (desc.bufferSize <= 0)
        return std::make_shared<GPImage>();
    // Only the bytes the host image addresses are wrapped or allocated, so a
    // view never lends memory beyond its own area.
    GPBufferPtr storage = createBufferKeeping(access, uint64_t(desc.bufferSize), kind, host->Values(0), host);
    if (!storage)
        return nullptr;
    // The storage may come from the pool, so its size is checked before a descriptor is laid over
    // it.
    if (storage->size < uint64_t(desc.bufferSize))
        return std::make_shared<GPImage>();
    return std::make_shared<GPImage>(storage, desc);
}

// Builds an image buffer on the mapped address from the image's descriptor. Each success must be
// paired with unmapImage, or launches with this image are refused.
BFImageBufferPtr OpenCLDevice::mapImage(GPImagePtr image, int mode)
{
    if (!image)
        return nullptr;
    std::shared_ptr<OpenCLBuffer> storage = openCLStorage(image->buffer());
    if (!storage)
        return nullptr;
    imgDesc const d = image->descriptor();
    void* address = mapStorage(*storage, mode);
    if (!address)
        return nullptr;
    // The colour count leaves alpha out: a four-channel RGBA layout gives three colour channels
    // plus alpha, while totalChannels below stays four.
    bool const alpha = d.layout == gpRGBA_planar || d.layout == gpRGBA_interleaved;
    PixelOrganization org(d.layout == gpSingleChannel ? ColorModel(4) : ColorModel(0), d.channels - (alpha ? 1 : 0),
                          alpha);
    org.totalChannels = d.channels;
    try
    {
        // Edges, not sizes: offsets 10 and 20 with a size of 100 x 50 give 10, 20, 110, 70.
        IntRect const area(d.columnOffset, d.rowOffset, d.columnOffset + d.width, d.rowOffset + d.height);
        // The row stride counts channel values and is turned into bytes here: 400 values of 2
        // bytes make rows of 800 bytes.
        auto view = std::make_shared<BFImageBuffer>(address, storage->size, area, d.rowStride * d.bytesPerChannel,
                                                    d.bytesPerChannel, org);
        view->maxValue = int(d.maxChannelValue);
        return view;
    }
    catch (std::exception const&)
    {
        // The mapping was already made; left in place, it would block every later map and launch
        // of this image.
        unmapBuffer(storage);
        return nullptr;
    }
}

bool OpenCLDevice::unmapImage(GPImagePtr image)
{
    return image && unmapBuffer(image->buffer());
}

GPTablePtr OpenCLDevice::createTable(int access, std::shared_ptr<ColorTable> table)
{
    if (!table)
        return nullptr;
    // A size of zero or less skips the allocation and ends in null, as a failed allocation does.
    int64_t const bytes = ColorTable::dataSize(table->bytesPerChannel, table->dimension, table->length, table->channels);
    GPBufferPtr storage = bytes > 0 ? createBuffer(access, uint64_t(bytes), 3, nullptr) : nullptr;
    if (!storage)
        return nullptr;
    if (storage->size < uint64_t(bytes))
        return std::make_shared<OpenCLTable>();
    return std::make_shared<OpenCLTable>(storage, GPTable::describe(*table));
}

std::shared_ptr<ColorTable> OpenCLDevice::mapTable(GPTablePtr table, int mode)
{
    // Mode 1, which mapFlags would take as reading and writing, is refused for tables.
    if (mode == 1 || !table)
        return nullptr;
    std::shared_ptr<OpenCLBuffer> storage = openCLStorage(table->buffer());
    if (!storage)
        return nullptr;
    tableDesc const d = table->descriptor();
    void* address = mapStorage(*storage, mode);
    if (!address)
        return nullptr;
    // The view has the table's own channel count, so reading a one-channel
    // table stays inside it.
    auto view = std::make_shared<ColorTable>();
    // setup also gets the storage size next to the table's dimensions; when it refuses them, the
    // mapping is undone before returning.
    if (!view->setup(d.bytesPerChannel, d.dimension, d.length, address, d.channels, int64_t(storage->size)))
    {
        unmapBuffer(storage);
        return nullptr;
    }
    return view;
}

bool OpenCLDevice::unmapTable(GPTablePtr table)
{
    return table && unmapBuffer(table->buffer());
}

// ---- Description

QString OpenCLDevice::deviceName()
{
    if (!util_ || !util_->device)
        return QStringLiteral("Bad Device");
    return QStringLiteral("OpenCL: ") + name_;
}

QString OpenCLDevice::deviceInfo()
{
    return util_ && util_->device ? name_ : QString();
}

QString OpenCLDevice::deviceIdentifier()
{
    return util_ && util_->device ? QString::number(deviceNumber) : QString();
}

QString OpenCLDevice::detailedDeviceInfo()
{
    if (!capabilities_)
        return QString();
    // Bytes become larger units: 32768 bytes of local memory read as 32 Kb, 8589934592 bytes of
    // vRAM as 8192.00 MB.
    return QStringLiteral("LocalMemorySize=%1 Kb\n").arg(double(capabilities_->localMemorySize) / 1024.0) +
           QStringLiteral("MaxWorkGroupSize=%1\n").arg(capabilities_->workGroupLimit) +
           QStringLiteral("vRam=%1 MB\n").arg(double(capabilities_->vRAM) / 1048576.0, 0, 'f', 2);
}

bool OpenCLDevice::isGPU()
{
    // The device type is a bit field and may carry other bits, such as the default-device one, so
    // only the GPU bit is tested.
    return (type_ & CL_DEVICE_TYPE_GPU) != 0;
}

QString OpenCLDevice::compilerOptions()
{
    // Every option ends in a space because buildProgram appends the language version directly. The
    // device limits become constants in the kernel source, for example -D LOCAL_MEMORY_SIZE=32768.
    QString options = QStringLiteral("-D GPGPU_COMPILING_FOR_OPENCL ");
    if (capabilities_)
        options += QStringLiteral("-D LOCAL_MEMORY_SIZE=%1 ").arg(capabilities_->localMemorySize) +
                   QStringLiteral("-D MaxWorkGroupSize=%1 ").arg(capabilities_->workGroupLimit);
    return options;
}

// ---- Programs and launches

bool OpenCLDevice::runOperation(std::shared_ptr<GPOperation> operation, QList<QVariant> const& arguments)
{
    return operation && enqueueKernel(operation.get(), arguments);
}

bool OpenCLDevice::releaseKernel(std::shared_ptr<GPUtil> kernel)
{
    return std::dynamic_pointer_cast<OpenCLUtil>(kernel) != nullptr;
}

std::shared_ptr<GPUtil> OpenCLDevice::buildKernel(GPOperation* operation)
{
    // buildProgram gives one kernel per operation or none at all, so anything but a single entry
    // is a failure.
    QList<std::shared_ptr<GPUtil>> kernels = buildProgram({operation});
    return kernels.size() == 1 ? kernels.first() : nullptr;
}

// Compiles one program and takes a kernel from it for each operation, in the order given. The
// source file is that of the first operation, so all of them must have their kernels in it. One
// failing kernel empties the whole result.
QList<std::shared_ptr<GPUtil>> OpenCLDevice::buildProgram(QList<GPOperation*> const& operations)
{
    if (operations.isEmpty() || operations.contains(nullptr) || !util_ || !util_->context)
        return {};
    bool ok = false;
    // The shared definitions are placed before the kernel text, making one source.
    QString const header = resourceText(QStringLiteral(":kernels/SharedDefinitions.h"), ok);
    if (!ok)
        return {};
    QString const fileName = operations.first()->kernelFileName();
    QString const body = resourceText(fileName, ok);
    if (!ok)
        return {};
    QByteArray const source = (header + body).toLocal8Bit();
    char const* text = source.constData();
    size_t const length = size_t(source.size());

    cl_int error = CL_SUCCESS;
    QByteArray const options = (compilerOptions() + QStringLiteral("-cl-std=CL1.2")).toLocal8Bit();
    cl_program program = nullptr;
    // While other processes build into the same kernel cache, the runtime
    // has failed a build with no fault in the source and an empty log: it is
    // built once more. A fault in the source fails both times.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // The retry needs a new program object, so the failed one is released first.
        if (program)
            clReleaseProgram(program);
        program = clCreateProgramWithSource(util_->context, 1, &text, &length, &error);
        if (error != CL_SUCCESS || !program)
            return {};
        error = clBuildProgram(program, 1, &util_->device, options.constData(), nullptr, nullptr);
        if (error == CL_SUCCESS)
            break;
    }
    if (error != CL_SUCCESS)
    {
        // The log belongs to the program and must be read before the release below. An empty log
        // leaves only the zero byte and prints as nothing.
        size_t logSize = 0;
        clGetProgramBuildInfo(program, util_->device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &logSize);
        std::vector<char> log(logSize + 1, 0);
        if (logSize)
            clGetProgramBuildInfo(program, util_->device, CL_PROGRAM_BUILD_LOG, logSize, log.data(), nullptr);
        LogToConsole(QStringLiteral("\n\nErrors building program from:\n file = %1\n device = %2\n%3")
                         .arg(fileName, deviceName(), QString::fromLocal8Bit(log.data())));
        clReleaseProgram(program);
        return {};
    }

    QList<std::shared_ptr<GPUtil>> kernels;
    for (GPOperation* operation : operations)
    {
        QByteArray const name = operation->kernelName().toLatin1();
        cl_kernel kernel = clCreateKernel(program, name.constData(), &error);
        if (error != CL_SUCCESS || !kernel)
        {
            LogToConsole(QStringLiteral("Failed to find function %1 in file %2").arg(operation->kernelName(), fileName));
            // Gives back only this function's reference; bundles already made hold one each.
            clReleaseProgram(program);
            return {};
        }
        // The kernel's own group limit, which can be lower than the device's, the preferred
        // multiple of its group size, and the size fixed in its source, if it has one.
        size_t groupLimit = 0;
        size_t multiple = 0;
        size_t compiled[3] = {0, 0, 0};
        if (clGetKernelWorkGroupInfo(kernel, util_->device, CL_KERNEL_WORK_GROUP_SIZE, sizeof groupLimit, &groupLimit,
                                     nullptr) != CL_SUCCESS ||
            clGetKernelWorkGroupInfo(kernel, util_->device, CL_KERNEL_PREFERRED_WORK_GROUP_SIZE_MULTIPLE,
                                     sizeof multiple, &multiple, nullptr) != CL_SUCCESS ||
            clGetKernelWorkGroupInfo(kernel, util_->device, CL_KERNEL_COMPILE_WORK_GROUP_SIZE, sizeof compiled,
                                     compiled, nullptr) != CL_SUCCESS)
        {
            LogToConsole(
                QStringLiteral("Failed to create kernelPSO for function %1 in file %2").arg(operation->kernelName(), fileName));
            clReleaseKernel(kernel);
            clReleaseProgram(program);
            return {};
        }
        auto bundle = std::make_shared<OpenCLUtil>(*util_);
        bundle->program = program;
        // One reference per bundle, so that the release after the loop leaves the program alive.
        // The kernel's reference from clCreateKernel passes to the bundle without a retain.
        clRetainProgram(program);
        bundle->kernel = kernel;
        int32_t const deviceLimit = capabilities_ ? int32_t(capabilities_->workGroupLimit) : int32_t(groupLimit);
        // The smaller limit wins: a kernel limit of 256 on a device allowing 1024 gives 256.
        // Without capabilities the kernel's limit stands alone.
        bundle->threadLimit = uint64_t(std::min(int32_t(groupLimit), deviceLimit));
        bundle->threadExecutionWidth = multiple;
        // Zeros mean the source fixes no group size. The third size is not looked at, since
        // launches have two dimensions.
        if (compiled[0] && compiled[1])
        {
            bundle->hasPreferredLocalSize = true;
            bundle->preferredLocalSizeX = compiled[0];
            bundle->preferredLocalSizeY = compiled[1];
        }
        kernels.append(bundle);
    }
    clReleaseProgram(program);
    return kernels;
}

// Sets the arguments in order, asks the operation for its group sizes and queues the launch. True
// means queued, not finished: results are there after finish() or a blocking map on an in-order
// queue.
bool OpenCLDevice::enqueueKernel(GPOperation* operation, QList<QVariant> const& arguments)
{
    if (!operation)
        return false;
    auto bundle = std::dynamic_pointer_cast<OpenCLUtil>(operation->kernelForDevice(this));
    if (!bundle || !bundle->kernel || !bundle->queue)
    {
        LogToConsole(QStringLiteral("OpenCL launch of %1 abandoned: the kernel is not built on %2")
                         .arg(operation->kernelName(), deviceName()));
        return false;
    }
    // Arguments are state of the kernel object, and clSetKernelArg must not run on one kernel from
    // two threads. The lock covers everything from the first argument to the enqueue, which
    // captures the values; otherwise two launches could mix theirs.
    std::lock_guard<std::mutex> lock(*bundle->launchMutex);
    cl_kernel const kernel = bundle->kernel;

    // Moves on only after an accepted argument, so a failure message names the refused one. With
    // an operation block at 0, a first image takes 1 for its memory and 2 for its descriptor, and
    // the next argument starts at 3.
    cl_uint index = 0;
    auto fail = [&](QString const& what, cl_int error) {
        LogToConsole(QStringLiteral("OpenCL launch of %1 abandoned: %2 (error %3)")
                         .arg(operation->kernelName(), what)
                         .arg(error));
        return false;
    };
    auto setArgument = [&](size_t size, void const* value) {
        // OpenCL copies the value during the call, so pointers to locals are enough.
        cl_int const error = clSetKernelArg(kernel, index, size, value);
        if (error != CL_SUCCESS)
            return fail(QStringLiteral("argument %1 not accepted").arg(index), error);
        ++index;
        return true;
    };
    auto setMemory = [&](GPBufferPtr const& buffer) {
        std::shared_ptr<OpenCLBuffer> storage = openCLStorage(buffer);
        // A kernel must not use memory the host has mapped for writing; any mapping is refused
        // here, whatever its mode.
        if (!storage || !storage->memory || storage->mappedAddress)
            return fail(QStringLiteral("argument %1 has no unmapped device memory").arg(index), CL_INVALID_MEM_OBJECT);
        return setArgument(sizeof(cl_mem), &storage->memory);
    };

    // The operation's own parameter block, when it has one, takes index 0 and shifts all arguments
    // after it by one.
    if (operation->argumentSize() != 0 && operation->argumentData())
        if (!setArgument(operation->argumentSize(), operation->argumentData()))
            return false;

    for (QVariant const& argument : arguments)
    {
        if (holdsPointer<GPImagePtr>(argument))
        {
            GPImagePtr image = variantPointer<GPImagePtr>(argument);
            if (!image)
                return fail(QStringLiteral("empty image"), CL_INVALID_MEM_OBJECT);
            // The descriptor follows the memory as raw bytes, so the struct in the kernel source
            // must match imgDesc field for field. Tables do the same with tableDesc.
            imgDesc const desc = image->descriptor();
            if (!setMemory(image->buffer()) || !setArgument(sizeof desc, &desc))
                return false;
        }
        else if (holdsPointer<GPTablePtr>(argument))
        {
            GPTablePtr table = variantPointer<GPTablePtr>(argument);
            if (!table)
                return fail(QStringLiteral("empty table"), CL_INVALID_MEM_OBJECT);
            tableDesc const desc = table->descriptor();
            if (!setMemory(table->buffer()) || !setArgument(sizeof desc, &desc))
                return false;
        }
        else if (holdsPointer<GPBufferPtr>(argument))
        {
            GPBufferPtr buffer = variantPointer<GPBufferPtr>(argument);
            if (!buffer)
                return fail(QStringLiteral("empty buffer"), CL_INVALID_MEM_OBJECT);
            cl_uint const size = cl_uint(buffer->size);
            if (buffer->kind == 5)
            {
                // A size with a null value is how OpenCL reserves local memory for each
                // work-group.
                if (!setArgument(size_t(buffer->size), nullptr))
                    return false;
            }
            else if (!setMemory(buffer))
            {
                return false;
            }
            if (!setArgument(sizeof size, &size))
                return false;
        }
        else
        {
            bool ok = true;
            switch (argument.userType())
            {
            case QMetaType::Int:
            {
                cl_int const value = argument.toInt();
                ok = setArgument(sizeof value, &value);
                break;
            }
            case QMetaType::UInt:
            {
                cl_uint const value = argument.toUInt();
                ok = setArgument(sizeof value, &value);
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float:
            {
                // Doubles are narrowed as well, so the kernel parameter must be a float.
                cl_float const value = argument.toFloat();
                ok = setArgument(sizeof value, &value);
                break;
            }
            case QMetaType::Bool:
            {
                // OpenCL allows no bool as a kernel parameter; the kernel has to declare a uchar.
                cl_uchar const value = argument.toBool() ? 1 : 0;
                ok = setArgument(sizeof value, &value);
                break;
            }
            default:
                return fail(QStringLiteral("argument %1 has a type kernels cannot take").arg(index), CL_INVALID_ARG_VALUE);
            }
            if (!ok)
                return false;
        }
    }

    int dimensions = 0;
    std::vector<unsigned long> local;
    std::vector<unsigned long> groups;
    // Two entries of each are required because the launch below is two-dimensional, whatever
    // dimensions says.
    if (!operation->getLocalWorkDimensionsAndNumberOfGroups(this, arguments, dimensions, local, groups) ||
        local.size() < 2 || groups.size() < 2)
        return fail(QStringLiteral("no work-group size fits the device"), CL_INVALID_WORK_GROUP_SIZE);
    size_t const localSize[2] = {size_t(local[0]), size_t(local[1])};
    // OpenCL counts work items, not groups: groups of 16 x 16, 10 across and 5 down, give a range
    // of 160 x 80.
    size_t const globalSize[2] = {size_t(local[0] * groups[0]), size_t(local[1] * groups[1])};
    if (globalSize[0] == 0 || globalSize[1] == 0)
        return fail(QStringLiteral("an empty range"), CL_INVALID_GLOBAL_WORK_SIZE);
    cl_int const error =
        clEnqueueNDRangeKernel(bundle->queue, kernel, 2, nullptr, globalSize, localSize, 0, nullptr, nullptr);
    if (error != CL_SUCCESS)
        return fail(QStringLiteral("the device refused %1 x %2 groups of %3 x %4")
                        .arg(groups[0])
                        .arg(groups[1])
                        .arg(local[0])
                        .arg(local[1]),
                    error);
    return true;
}
