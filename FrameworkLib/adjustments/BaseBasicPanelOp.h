#pragma once

#include "GPOperation.h"
#include "SharedDefinitions.h"
#include "BasicPanel.cl"

// One step kernel of ":kernels/BasicPanel.cl" with its argument record, which
// the owner writes directly before each launch. Work groups are rows of the
// kernel's thread limit unless the kernel prefers another size.
template <typename Struct>
class BaseBasicPanelOp : public GPOperation
{
public:
    explicit BaseBasicPanelOp(QString kernelName)
        : GPOperation(QStringLiteral(":kernels/BasicPanel.cl"), std::move(kernelName), 0, 1)
    {
    }

    int dimensionFlags() const override { return 10; }
    size_t argumentSize() const override { return sizeof(Struct); }
    void* argumentData() const override { return const_cast<Struct*>(&record); }

    Struct record{};
};
