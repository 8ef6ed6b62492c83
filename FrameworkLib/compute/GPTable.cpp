/*
 * Turns the layout of a host colour table into a tableDesc, and keeps such a descriptor together
 * with its device buffer; without a buffer the descriptor is all zero.
 */
#include "GPTable.h"

#include "ColorTableMetaType.h"

#include <cstring>

GPTable::GPTable()
{
    std::memset(&desc_, 0, sizeof desc_);
}

GPTable::GPTable(std::shared_ptr<GPBuffer> storage, tableDesc const& desc) : storage_(std::move(storage)), desc_(desc)
{
    // Tests the member, because the parameter has already been moved from.
    if (!storage_)
        std::memset(&desc_, 0, sizeof desc_);
}

GPTable::~GPTable() = default;

tableDesc GPTable::describe(ColorTable const& table)
{
    tableDesc d;
    std::memset(&d, 0, sizeof d);
    int const b = table.bytesPerChannel;
    if (b != 1 && b != 2 && b != 4)
        return d;
    // dataType carries the sample size itself: 2-byte samples give 2 in both fields.
    d.dataType = b;
    d.bytesPerChannel = b;
    d.length = table.length;
    d.dimension = table.dimension;
    d.channels = table.channels;
    d.pixelStride = table.pixelStride;
    d.rowStride = table.rowStride;
    d.planeStride = table.planeStride;
    d.increment = table.increment;
    table.getMinimums(d.minX, d.minY, d.minZ);
    table.getMaximums(d.maxX, d.maxY, d.maxZ);
    d.blend = table.blend;
    d.bufferSize = int(ColorTable::dataSize(b, table.dimension, table.length, table.channels));
    return d;
}
