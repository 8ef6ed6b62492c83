#pragma once

#include "GPImage.h"

#include <memory>

class BFImageBuffer;
class GPDevice;
class GPOperation;
class RenderParameters;

// The basic panel's clarity on a compute device, square by square like the
// processor's clarity tasks: the same squares, the same windows around them,
// the same decay table and the same single-precision steps, so that device and
// processor give the same picture.
class BasicPanelClaritySquares
{
public:
    // Builds the kernels of ":kernels/BasicPanelClarity.cl" for the device in
    // one program build; false when it failed.
    bool build(std::shared_ptr<GPDevice> const& device);
    bool isBuilt() const;

    // Adds the clarity of the render's edit to work, the device image of the
    // stage's float RGB output over the output's area, in place. layout is that
    // output (its area and layout; its pixels are not read). legacyRaw as for
    // ClarityRadius. False on any device failure, work then partly changed.
    bool run(std::shared_ptr<GPDevice> const& device, GPImagePtr const& work, RenderParameters const& parameters,
             BFImageBuffer& layout, bool legacyRaw);

private:
    std::shared_ptr<GPOperation> luma_;
    std::shared_ptr<GPOperation> rows_;
    std::shared_ptr<GPOperation> columns_;
};
