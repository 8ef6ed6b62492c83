#pragma once

#include "BFImageBuffer.h"

#include <memory>

class ProgressAbortDelegate;

// How the readers turn a decoded image upright: the render framework, above
// this library, installs its orientation run at start. A program without it
// orients with the plain copy of orientImageBuffer (same pixels).
class IImageOrientation
{
public:
    virtual ~IImageOrientation() = default;

    // An upright copy of source (orientation 1); source itself when it is
    // upright already; empty on abort or for an empty source.
    virtual BFImageBufferPtr orient(const BFImageBufferPtr& source,
                                    const std::shared_ptr<ProgressAbortDelegate>& progress) const = 0;

    static std::shared_ptr<const IImageOrientation> installed();
    static void install(std::shared_ptr<const IImageOrientation> orientation);
};
