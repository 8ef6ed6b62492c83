#pragma once

#include "FakeComputeDevice.h"
#include "GPEngine.h"

// An engine that offers the fake devices it is given.
class FakeComputeEngine : public GPEngine
{
public:
    QList<std::shared_ptr<GPDevice>> list;
    QList<std::shared_ptr<GPDevice>> devices() override { return list; }
};
