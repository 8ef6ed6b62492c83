/*
 * Supplies the behaviour that compute devices share: copying between host and device, kernel
 * builds, vendor recognition and a persistent id. The transfers rest on the create, map and unmap
 * operations of a derived class: they map the device object, copy through the mapped view and
 * unmap it, and an exception from an image copy becomes a false result. The vendor code and the id
 * are worked out on first use and then kept. Both start from the device's descriptive text, so
 * overriding deviceName() affects them.
 */
#include "GPDevice.h"

#include "BFImageBufferMetaType.h"
#include "ColorTableMetaType.h"
#include "GPOperation.h"
#include "GPVariant.h"

#include <QSettings>

#include <cstring>
#include <vector>

namespace
{
// Starts at 1, so the first device does not get serial 0. The atomic increment keeps serials
// distinct when several threads create devices at once.
std::atomic<uint64_t> nextDeviceSerial{1};
}

GPDevice::GPDevice() : serial_(nextDeviceSerial.fetch_add(1)) {}

GPDevice::~GPDevice() = default;

bool GPDevice::readBuffer(GPBufferPtr buffer, void* destination, uint64_t length)
{
    // A length below the used size is allowed and reads the front of the buffer; a longer one is
    // refused before anything is mapped.
    if (!destination || !buffer || buffer->size < length)
        return false;
    void* mapped = mapBuffer(buffer, 3);
    if (!mapped)
        return false;
    std::memcpy(destination, mapped, length);
    return unmapBuffer(buffer);
}

bool GPDevice::writeImage(GPImagePtr image, BFImageBufferPtr host)
{
    if (!host)
        return false;
    BFImageBufferPtr view = mapImage(image, 2);
    if (!view)
        return false;
    bool copied = true;
    try
    {
        view->CopyFrom(host->area, *host);
    }
    catch (std::exception const&)
    {
        // The failure is only noted here, because the image is still mapped and has to be unmapped
        // before returning.
        copied = false;
    }
    // unmapImage() stands first so that && cannot skip it after a failed copy.
    return unmapImage(image) && copied;
}

bool GPDevice::copyImage(BFImageBufferPtr host, GPImagePtr image, IntRect const& area)
{
    if (!host)
        return false;
    BFImageBufferPtr view = mapImage(image, 3);
    if (!view)
        return false;
    bool copied = true;
    // An image over the host's own memory maps onto it: nothing to copy.
    bool const same = view->Values(0) == host->Values(0) && view->area == host->area &&
                      view->rowStride == host->rowStride && view->pixelStride == host->pixelStride;
    try
    {
        // An empty area selects the whole mapped view. Even when the copy is skipped, the image
        // was mapped and is unmapped below.
        if (!same)
            host->CopyFrom(area.IsEmpty() ? view->area : area, *view);
    }
    catch (std::exception const&)
    {
        copied = false;
    }
    return unmapImage(image) && copied;
}

GPImagePtr GPDevice::uploadImage(BFImageBufferPtr host, int kind)
{
    GPImagePtr image = createImageFor(1, host, kind);
    if (!image || !image->buffer())
        return GPImagePtr();
    // Kind 2 works on the host's memory in place, so the pixels are already there. The other kinds
    // start without them and need the copy.
    if (kind == 2)
        return image;
    return writeImage(image, host) ? image : GPImagePtr();
}

GPTablePtr GPDevice::uploadTable(std::shared_ptr<ColorTable> table, int)
{
    GPTablePtr deviceTable = createTable(1, table);
    if (!deviceTable)
        return GPTablePtr();
    std::shared_ptr<ColorTable> view = mapTable(deviceTable, 2);
    if (!view)
        return GPTablePtr();
    view->copyFrom(*table);
    unmapTable(deviceTable);
    return deviceTable;
}

QString GPDevice::deviceName()
{
    return QStringLiteral("GP_NONAME");
}

QString GPDevice::deviceInfo()
{
    return QStringLiteral("GP_NOINFO");
}

QString GPDevice::deviceIdentifier()
{
    return QString();
}

QString GPDevice::detailedDeviceInfo()
{
    return QStringLiteral("GP_NODetailedINFO");
}

std::shared_ptr<GPDeviceInfo> GPDevice::capabilities()
{
    return capabilities_;
}

// Expects lower-case text. Keys that agree confirm each other, while keys of two vendors make the
// result 1: for "intel radeon x", " radeon " sets 4, then "intel" asks for 3 and the search ends
// with 1. No match gives 1 as well, so 0 is never returned.
int GPDevice::vendorFromText(QString const& text)
{
    // Ascending key order; the spaces belong to the keys.
    static std::vector<std::pair<QString, int>> const keys = {
        {QStringLiteral(" amd "), 4},     {QStringLiteral(" amd-app "), 4}, {QStringLiteral(" apple "), 5},
        {QStringLiteral(" cuda "), 2},    {QStringLiteral(" geforce "), 2}, {QStringLiteral(" iris "), 3},
        {QStringLiteral(" m1 "), 5},      {QStringLiteral(" quadro "), 2},  {QStringLiteral(" radeon "), 4},
        {QStringLiteral(" titan "), 2},   {QStringLiteral("hd graphics"), 3}, {QStringLiteral("intel"), 3},
        {QStringLiteral("nvidia"), 2}};
    int code = 0;
    for (auto const& key : keys)
    {
        if (!text.contains(key.first))
            continue;
        if (code == 0)
            code = key.second;
        else if (code != key.second)
            return 1;
    }
    return code == 0 ? 1 : code;
}

QString GPDevice::vendorNameOf(int code)
{
    switch (code)
    {
    case 2:
        return QStringLiteral("NVidia");
    case 3:
        return QStringLiteral("Intel");
    case 4:
        return QStringLiteral("AMD");
    case 5:
        return QStringLiteral("Apple");
    default:
        return QStringLiteral("unknown");
    }
}

// 0 marks a vendor not yet determined. Since vendorFromText() never returns 0, an unknown vendor
// is cached like a known one.
int GPDevice::vendor()
{
    if (vendorCode_ != 0)
        return vendorCode_;
    std::shared_ptr<GPDeviceInfo> info = capabilities();
    // The joining space also ends the last word of the name, which keys with a trailing space
    // need: "Apple M1" with no family becomes "apple m1 ", where " m1 " matches and gives 5.
    QString const text = deviceName().toLower() + QLatin1Char(' ') + (info ? info->family.toLower() : QString());
    vendorCode_ = vendorFromText(text);
    return vendorCode_;
}

QString GPDevice::vendorName()
{
    return vendorNameOf(vendor());
}

// self must be the shared pointer that owns this very device, because the operation records its
// kernel together with that pointer.
bool GPDevice::buildOperation(std::shared_ptr<GPDevice> self, GPOperation* operation)
{
    if (self.get() != this || !operation)
        return false;
    std::shared_ptr<GPUtil> kernel = buildKernel(operation);
    if (!kernel)
        return false;
    operation->setKernelForDevice(self, kernel);
    return true;
}

bool GPDevice::buildOperations(std::shared_ptr<GPDevice> self, QList<GPOperation*> operations)
{
    if (self.get() != this || operations.isEmpty())
        return false;
    // The operations are built together as one program, so they must all name the same kernel
    // file; a null entry or a different file refuses the whole list before any build.
    for (GPOperation* operation : operations)
        if (!operation || operation->kernelFileName() != operations.first()->kernelFileName())
            return false;
    QList<std::shared_ptr<GPUtil>> kernels = buildProgram(operations);
    if (kernels.size() != operations.size())
        return false;
    // Kernels belong to operations by position. A null kernel ends the loop with false, and
    // operations before it keep the kernels they were just given.
    for (int i = 0; i < operations.size(); ++i)
    {
        if (!kernels[i])
            return false;
        operations[i]->setKernelForDevice(self, kernels[i]);
    }
    return true;
}

// The result has one entry per argument in the same order, or is empty if the device is disabled
// or an argument cannot be converted. Device images, device tables and built-in values pass
// through unchanged.
QList<QVariant> GPDevice::uploadArguments(QList<QVariant> const& arguments, bool uploadInputs)
{
    QList<QVariant> converted;
    if (!enabled)
        return converted;
    int const n = arguments.size();
    for (int i = 0; i < n; ++i)
    {
        QVariant const& argument = arguments[i];
        // The last argument is the output: it gets device storage, but its host contents are not
        // uploaded. Without uploadInputs the same holds for the inputs.
        bool const input = i < n - 1 && uploadInputs;
        if (holdsPointer<BFImageBufferPtr>(argument))
        {
            BFImageBufferPtr host = variantPointer<BFImageBufferPtr>(argument);
            GPImagePtr image = input ? uploadImage(host, 3) : createImageFor(1, host, 3);
            if (!image)
                return QList<QVariant>();
            converted.append(QVariant::fromValue(image));
        }
        else if (holdsPointer<ColorTablePtr>(argument))
        {
            ColorTablePtr host = variantPointer<ColorTablePtr>(argument);
            GPTablePtr table = input ? uploadTable(host, 0) : createTable(1, host);
            if (!table)
                return QList<QVariant>();
            converted.append(QVariant::fromValue(table));
        }
        else if (holdsPointer<GPImagePtr>(argument) || holdsPointer<GPTablePtr>(argument) || isBuiltInValue(argument))
        {
            converted.append(argument);
        }
        else
        {
            return QList<QVariant>();
        }
    }
    return converted;
}

// NVidia and AMD devices get shared memory (3), as does device type 2 whatever its vendor. Other
// devices use host memory in place (2).
int GPDevice::defaultBufferKind()
{
    int const v = vendor();
    if (v == 2 || v == 4)
        return 3;
    return deviceType() == 2 ? 3 : 2;
}

uint32_t GPDevice::identityHash()
{
    // The seed is fixed at 0 because the hash becomes part of a settings key that a later run has
    // to find again.
    return qHash(identityText(), 0);
}

QString GPDevice::identityText()
{
    return deviceName() + deviceInfo() + deviceIdentifier();
}

QString GPDevice::idSettingsKey()
{
    return QStringLiteral("GPGPU/Hash-%1/GUID").arg(identityHash());
}

// The id belongs to the identity text, not to this object: a later device with the same name, info
// and identifier reads the same settings key and gets the stored id back.
QUuid GPDevice::id()
{
    // Held through the settings access, so two threads asking first cannot create two different
    // ids.
    std::lock_guard<std::mutex> lock(idMutex_);
    if (!id_.isNull())
        return id_;
    QSettings settings;
    QString const key = idSettingsKey();
    id_ = settings.value(key).value<QUuid>();
    // Still null when the settings hold no usable id under the key; a new one is then created and
    // stored.
    if (id_.isNull())
    {
        id_ = QUuid::createUuid();
        settings.setValue(key, id_);
    }
    return id_;
}

GPBufferPtr GPDevice::findPooledBuffer(uint64_t size, int kind)
{
    // Kind 2 wraps memory owned by the host, so such a buffer cannot be handed to another request.
    if (kind == 2)
        return GPBufferPtr();
    std::lock_guard<std::mutex> lock(poolMutex_);
    ++poolRequests_;
    QMultiMap<uint64_t, quint64> freeByCapacity;
    uint64_t freeBytes = 0;
    for (auto it = pool_.begin(); it != pool_.end(); ++it)
    {
        GPBufferPtr const& buffer = it.value();
        // A count above 1 means someone besides the map still holds the buffer, so it is neither
        // reused nor counted as free.
        if (buffer.use_count() != 1)
            continue;
        freeByCapacity.insert(buffer->capacity, it.key());
        freeBytes += buffer->capacity;
        // More than 0.8 of the capacity must be used: 900 bytes fit a buffer of 1000, while 500
        // bytes do not and would tie up twice the memory needed.
        if (buffer->kind == kind && buffer->capacity >= size && double(size) / double(buffer->capacity) > double(0.8f))
        {
            ++poolHits_;
            buffer->size = size;
            return buffer;
        }
    }
    uint64_t const limit = capabilities_ ? capabilities_->vRAM / 4 : 0;
    // Free buffers may hold up to a quarter of vRAM. Beyond that the largest go first, which
    // reaches the limit with the fewest removals; without capabilities the limit is 0 and every
    // free buffer goes.
    while (freeBytes > limit && !freeByCapacity.isEmpty())
    {
        auto largest = std::prev(freeByCapacity.end());
        freeBytes -= largest.key();
        pool_.remove(largest.value());
        freeByCapacity.erase(largest);
    }
    return GPBufferPtr();
}
