#pragma once

#include "GPOperation.h"
#include "SharedDefinitions.h"
#include "BasicPanel.cl"

// A hue/saturation/value map of ":kernels/BasicPanel.cl" with its parameter
// record: table buffer, the value encoding's encode and decode tables (4097
// floats each; a shorter buffer means a linear encoding), image. Automatic
// work groups are square.
class BasicPanelHSVMapOp : public GPOperation
{
public:
    explicit BasicPanelHSVMapOp(QString kernelName) : GPOperation(QString(), QString(), 0, 0), name_(std::move(kernelName))
    {
    }

    QString kernelFileName() const override { return QStringLiteral(":kernels/BasicPanel.cl"); }
    QString kernelName() const override { return name_; }
    int dimensionFlags() const override { return 10; }
    size_t argumentSize() const override { return sizeof(BasicPanel_HSVParameters); }
    void* argumentData() const override { return const_cast<BasicPanel_HSVParameters*>(&record); }

    BasicPanel_HSVParameters record{};

private:
    QString name_;
};
