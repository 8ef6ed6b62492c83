#pragma once

#include "GPOperation.h"

// The kernel that fills a device's inverse table of the tone-compressed
// demosaic scale, one work item per entry in rows of work items.
class FillInverseACROp : public GPOperation
{
public:
    FillInverseACROp() : GPOperation(QStringLiteral(":kernels/Demosaic.cl"), QStringLiteral("FillInverseACR"), 16, 0) {}

    QString kernelFileName() const override { return QStringLiteral(":kernels/Demosaic.cl"); }
    QString kernelName() const override { return QStringLiteral("FillInverseACR"); }
    int dimensionFlags() const override { return 16; }
};
