#include "IImageOrientation.h"

#include "ImageOrientation.h"
#include "InstalledAccessor.h"

namespace {

class PlainImageOrientation : public IImageOrientation
{
public:
    BFImageBufferPtr orient(const BFImageBufferPtr& source,
                            const std::shared_ptr<ProgressAbortDelegate>& progress) const override
    {
        return orientImageBuffer(source, progress);
    }
};

// A function-local static: the install runs while static objects are made.
InstalledAccessor<std::shared_ptr<const IImageOrientation>>& installedOrientation()
{
    static InstalledAccessor<std::shared_ptr<const IImageOrientation>> accessor;
    return accessor;
}

}  // namespace

std::shared_ptr<const IImageOrientation> IImageOrientation::installed()
{
    if (std::shared_ptr<const IImageOrientation> orientation = installedOrientation().get())
        return orientation;
    static const auto plain = std::make_shared<PlainImageOrientation>();
    return plain;
}

void IImageOrientation::install(std::shared_ptr<const IImageOrientation> orientation)
{
    installedOrientation().install([orientation] { return orientation; });
}
