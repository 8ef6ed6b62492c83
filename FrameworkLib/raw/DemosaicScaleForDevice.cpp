/*
 * Puts the shared linear tables on a device, the forward one as a plain float buffer and the
 * inverse one as a 65536 by 1 image of 16-bit samples. Pairs are cached by device serial, and a
 * failure returns before the insert, so a partial pair is not kept.
 */
#include "DemosaicScaleForDevice.h"

#include "BFImageBuffer.h"
#include "DemosaicToneTables.h"
#include "GPDevice.h"

#include <QMap>

#include <cstring>
#include <mutex>

DemosaicScaleForDevice DemosaicScaleForDevice::forDevice(std::shared_ptr<GPDevice> const& device)
{
    if (!device)
        return {};
    static std::mutex mutex;
    static QMap<uint64_t, std::pair<std::shared_ptr<GPDevice>, DemosaicScaleForDevice>> cache;
    // Held during the upload as well as the lookup, so two threads asking for one device cannot
    // both build its pair.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.find(device->serial());
    if (found != cache.end())
        return found->second;
    try
    {
        DemosaicToneTables const& tables = DemosaicToneTables::shared();
        DemosaicScaleForDevice scale;
        uint64_t const bytes = uint64_t(DemosaicToneTables::kSize) * sizeof(float);
        scale.forward = device->createBuffer(1, bytes, 3, nullptr);
        if (!scale.forward || !device->writeBuffer(scale.forward, tables.linearForward.data(), bytes, 0))
            return {};
        auto host = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelSingleChannel, 1, false),
                                                    IntRect(0, 0, DemosaicToneTables::kSize, 1), 2);
        std::memcpy(host->Values(0), tables.linearInverse.data(), tables.linearInverse.size() * sizeof(uint16_t));
        scale.inverse = device->uploadImage(host, 3);
        if (!scale.isValid())
            return {};
        // The entry holds a shared pointer to the device too, which keeps it alive as long as its
        // tables.
        cache.insert(device->serial(), {device, scale});
        return scale;
    }
    catch (std::exception const&)
    {
        return {};
    }
}
