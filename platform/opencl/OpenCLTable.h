#pragma once

#include "GPTable.h"

// A colour table in an OpenCL buffer.
class OpenCLTable : public GPTable
{
public:
    using GPTable::GPTable;
    int tableKind() const override { return 0; }
};
