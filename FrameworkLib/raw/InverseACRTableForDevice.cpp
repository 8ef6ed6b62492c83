/*
 * One mutex guards two process-wide maps keyed by device serial, one of finished tables and one of
 * fill operations. A call returns the stored table or runs the fill into a new image, which is
 * stored only after the run succeeds.
 */
#include "InverseACRTableForDevice.h"

#include "BFImageBuffer.h"
#include "BFImageBufferMetaType.h"
#include "FillInverseACROp.h"
#include "GPDevice.h"

#include <QMap>

#include <mutex>

GPImagePtr InverseACRTableForDevice(std::shared_ptr<GPDevice> const& device)
{
    if (!device)
        return nullptr;
    static std::mutex mutex;
    // Keyed by device serial; the values keep their devices alive for the process.
    static QMap<uint64_t, std::pair<std::shared_ptr<GPDevice>, GPImagePtr>> tables;
    // Kept apart from the tables so that a retry after a failed fill reuses the operation.
    static QMap<uint64_t, std::pair<std::shared_ptr<GPDevice>, std::shared_ptr<GPOperation>>> operations;
    // Held through the fill too, so a second thread asking meanwhile waits and then finds the
    // table stored.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = tables.find(device->serial());
    if (found != tables.end())
        return found->second;

    // An unknown serial yields a default pair, hence a null operation.
    auto op = operations.value(device->serial()).second;
    if (!op)
    {
        op = std::make_shared<FillInverseACROp>();
        operations.insert(device->serial(), {device, op});
    }
    try
    {
        auto host = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelSingleChannel, 1, false),
                                                    IntRect(0, 0, 65536, 1), 2);
        GPImagePtr table = device->createImageFor(1, host, 3);
        if (!table || !table->buffer())
            return nullptr;
        std::shared_ptr<GPDevice> target = device;
        QList<QVariant> arguments{QVariant::fromValue(table)};
        if (!op->run(target, arguments, 4, nullptr, nullptr))
            return nullptr;
        tables.insert(device->serial(), {device, table});
        return table;
    }
    catch (std::exception const&)
    {
        return nullptr;
    }
}
