#pragma once

#include "GPDevice.h"
#include "GPImage.h"

#include <QList>
#include <QVariant>

#include <initializer_list>
#include <memory>

// One launch of a kernel operation over device images, the output last, on
// the device (the engine's choice for the operation when empty), with the
// work groups the built kernel allows. False for a missing image.
template <typename Operation>
bool launchOnDevice(std::shared_ptr<GPDevice> device, std::initializer_list<GPImagePtr> images)
{
    QList<QVariant> list;
    for (GPImagePtr const& image : images)
    {
        if (!image)
            return false;
        list.append(QVariant::fromValue(image));
    }
    return Operation().runWithArguments(list, false, {}, device);
}
