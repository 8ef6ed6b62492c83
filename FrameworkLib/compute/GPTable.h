#pragma once

#include "GPBuffer.h"
#include "SharedDefinitions.h"

#include <QMetaType>

#include <memory>

class ColorTable;

// A device colour table: storage and its descriptor.
class GPTable
{
public:
    GPTable();
    GPTable(std::shared_ptr<GPBuffer> storage, tableDesc const& desc);
    virtual ~GPTable();

    virtual int tableKind() const = 0;

    std::shared_ptr<GPBuffer> buffer() const { return storage_; }
    tableDesc descriptor() const { return desc_; }

    // The descriptor of a host table; all zero for a sample size other than 1, 2 or 4.
    static tableDesc describe(ColorTable const& table);

private:
    std::shared_ptr<GPBuffer> storage_;
    tableDesc desc_;
};

using GPTablePtr = std::shared_ptr<GPTable>;
Q_DECLARE_METATYPE(GPTablePtr)
