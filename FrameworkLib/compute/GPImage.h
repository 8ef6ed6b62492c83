#pragma once

#include "GPBuffer.h"
#include "IntRect.h"
#include "SharedDefinitions.h"

#include <QMetaType>

#include <memory>

// A device image: storage and its descriptor. An image without storage has an
// all-zero descriptor and an empty area.
class GPImage
{
public:
    GPImage();
    GPImage(std::shared_ptr<GPBuffer> storage, imgDesc const& desc);
    virtual ~GPImage();

    virtual IntRect area() const;
    virtual std::shared_ptr<GPBuffer> buffer() const { return storage_; }
    virtual imgDesc descriptor() const { return desc_; }
    virtual void setMaxChannelValue(float value) { desc_.maxChannelValue = value; }

private:
    std::shared_ptr<GPBuffer> storage_;
    imgDesc desc_;
};

using GPImagePtr = std::shared_ptr<GPImage>;
Q_DECLARE_METATYPE(GPImagePtr)
